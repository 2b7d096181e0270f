// EntryNameLine: the reader of the first line of a row or column of the function kinds.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/streams/TextReader.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/String.h"

namespace vek {

// The fields after the key of a name line ("VN", "FN"): the name, then the label (a long text that
// may hold links). The owner's entry of that name (`find`) or a new one (`append`) takes the label
// and is returned. A name that holds a NUL byte (it would end the name), and a name an entry read
// before already has (the two would be merged into one), are not as written: the line is noted on
// the reader (TextReader::NoteFieldNotAsWritten).
template <typename Owner, typename Find, typename Append>
auto& ReadEntryNameLine(TextReader& reader, Owner& owner, Find find, Append append)
{
    (void)reader.NextFieldRaw();
    const std::string_view field(reader.Token(), size_t(reader.TokenLength()));
    if (field.find('\0') != std::string_view::npos)
        reader.NoteFieldNotAsWritten();
    String name;
    name.AssignCStr(std::string(field).c_str());
    auto* entry = std::invoke(find, owner, name.CStr());
    if (entry == nullptr)
        entry = &std::invoke(append, owner, name.CStr());
    else
        reader.NoteFieldNotAsWritten();
    HeapText label = nullptr;
    (void)reader.NextLongTextField(label);
    entry->SetLabel(label);
    SetHeapText(label, nullptr);
    return *entry;
}

}  // namespace vek
