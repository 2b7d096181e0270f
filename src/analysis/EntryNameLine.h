// EntryNameLine: the reader of the first line of a row or column of the function kinds.
#pragma once

#include <functional>

#include "foundation/streams/TextReader.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/String.h"

namespace vek {

// The fields after the key of a name line ("VN", "FN"): the name, then the label (a long text that
// may hold links). The owner's entry of that name (`find`) or a new one (`append`) takes the label
// and is returned. The name is taken as stored: a NUL byte read from the file ends it.
template <typename Owner, typename Find, typename Append>
auto& ReadEntryNameLine(TextReader& reader, Owner& owner, Find find, Append append)
{
    String name;
    (void)reader.NextFieldRawToString(name);
    auto* entry = std::invoke(find, owner, name.CStr());
    if (entry == nullptr)
        entry = &std::invoke(append, owner, name.CStr());
    HeapText label = nullptr;
    (void)reader.NextLongTextField(label);
    entry->SetLabel(label);
    SetHeapText(label, nullptr);
    return *entry;
}

}  // namespace vek
