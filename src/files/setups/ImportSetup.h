// ImportSetup and ImportSetupList: named import setups of a base and their "##ImportSetup" sections.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "files/setups/ImportSetupSettings.h"
#include "foundation/strings/HeapText.h"
#include "model/named/NamedList.h"

namespace vek {

class Base;
class ImportSetupList;
class TextReader;
class TextWriter;

// What a section reader knows of the file it reads setups from.
struct SetupReadContext {
    // Field definitions in the old form of three numbers and a text (files before 19961213).
    bool oldFieldForm = false;
    // Files of 20000109 and before were written without "PX": drop control characters starts off.
    bool oldDropControl = false;
};

// The keyed lines of a "##ImportSetup" section (the marker line excluded), in the stated order:
// "FX", "A", "CB"/"CC", "PX"/"PI", "PS", "T", "S", "D", "RC", "RL", "RX", "CF", "CT", "CS", "CR", "CN",
// "M", "LX" "LC" "LL" "LI" "LT" "LN" "Lc" "Lm" "Le" "La", then the line-field records that are not
// empty, separated by "-": "L" n per dimension (n the dimension's number), "LZ" (always), "LV" and
// the column letter (always for each of the base's value columns, beyond them only what a record
// holds there), "V" with the factors, "ZK", "ZC", "ZF" n, "ZN" n, "ZS" n, the record's kept lines;
// last the setup's kept lines, as they were read (without them, a record that keeps lines is still
// written).
void WriteImportSetupLines(TextWriter& writer, const ImportSetupSettings& settings, const Base* base,
                           bool withKeptLines = true);
// Reads keyed lines into the settings (reset first) up to the next section marker ("##" other than
// "## Linefields", or "•••"; left as the reader's current line) or the end of input. A "## Linefields"
// line starts a line-field record as "-" does (and is noted: the writer writes "-"). Every spelling
// the keys allow is taken to its value (a default stated, "LZ" and "LV" lines without a definition,
// the items of a part in any order, an old encoding letter, "Lt", "H"); any other line (an unknown
// key, a value out of range or not as written, a field beyond the key's own, a setting given twice
// in the setup or in one record) is noted on the reader with why, changes nothing and is kept in the
// settings (keptLines of the setup or of its record). At the end every definition is normalised,
// empty line-field records are dropped (the "-" that started one is noted and kept), and an "H" line
// turns every not-found action to "H".
void ReadImportSetupLines(TextReader& reader, ImportSetupSettings& settings, const SetupReadContext& context);

// One line-field record as the clipboard carries it: the "## Linefields" line, then the record's
// keyed lines as a setup section writes them.
void WriteLineFieldsBlock(TextWriter& writer, const LineFields& record, const Base* base);
// Every line-field record of a text of such blocks, in order; empty records are dropped, and reading
// stops at a pending error (the cancel flag).
std::vector<LineFields> ReadLineFieldsBlocks(TextReader& reader);

// A named import setup of a base. The list owns every setup: constructing one inserts it in name
// order (change 48), destroying one takes it out (change 49).
class ImportSetup {
public:
    // The name as CleanObjectName makes it ("Import setup" when nothing is left).
    ImportSetup(ImportSetupList& list, const char* name);
    ~ImportSetup();
    ImportSetup(const ImportSetup&) = delete;
    ImportSetup& operator=(const ImportSetup&) = delete;

    ImportSetupList& List() const { return list; }
    ConstHeapText GetName() const { return name; }
    // Re-sorts the setup under the cleaned name; change 46. Nothing for an empty or unchanged name.
    void Rename(const char* newName);

    ImportSetupSettings& Settings() { return settings; }
    const ImportSetupSettings& Settings() const { return settings; }

    ImportSetup* Next() const { return next; }
    bool KeepMark() const { return keepMark; }
    void SetKeepMark(bool on) { keepMark = on; }

    // The lines after the marker (ReadImportSetupLines); change 47. A setup that keeps lines it
    // could not read (ImportSetupSettings::HoldsKeptLines) is not run: the import refuses it.
    void Read(TextReader& reader, const SetupReadContext& context);
    void Read(TextReader& reader) { Read(reader, SetupReadContext{}); }
    // The marker line with the name, then the keyed lines.
    void Write(TextWriter& writer) const;

private:
    friend class ImportSetupList;
    template <typename T>
    friend void InsertInNamedChain(T*& first, T* item);
    template <typename T>
    friend bool RemoveFromNamedChain(T*& first, T* item);
    template <typename T>
    friend T* FindInNamedChain(T* first, const char* name, int32_t length);

    void SetName(const char* text);
    void Post(int32_t code);

    ImportSetupList& list;
    ImportSetup* next = nullptr;
    HeapText name = nullptr;
    ImportSetupSettings settings;
    bool keepMark = false;
};

// The import setups of one base, singly linked in ascending name order.
class ImportSetupList : public NamedList<ImportSetupList, ImportSetup> {
public:
    explicit ImportSetupList(Base* base);
    // Deletes every setup without posting changes.
    ~ImportSetupList();

    // A "##ImportSetup" section whose marker line is the reader's current line, the field cursor
    // after the marker: the name is the next field (empty: "Import setup 1"); a setup of that name is
    // read again in place, else a new one is made.
    ImportSetup* ReadSection(TextReader& reader, const SetupReadContext& context);
    // Every setup in list order, each followed by an empty line.
    void WriteSections(TextWriter& writer) const;

private:
    friend class ImportSetup;

    void Add(ImportSetup* setup);
    void Remove(ImportSetup* setup);
};

}  // namespace vek
