// RecordSyntax: where the records and fields of an import file begin and end, as bytes.
#pragma once

#include <cstdint>

namespace vek {

struct ImportReaderSettings;

// How an import file is cut into records, over bytes in the file's encoding: the terminator and the
// separator as they are written in that encoding, the width of a code unit (2 for UTF-16, else 1),
// and the quoting of separated fields. TextImportReader cuts its records with it, and so does the
// import preview's record counter on its own thread, so both find the same records. It holds no
// file and reports nothing: every operation is a pure function of the bytes it is given.
//
// A record ends at the terminator (which is not part of it); a terminator CR or LF stands for any
// line end (CR, LF or CR LF). In a separated layout a field that begins with a double quote runs to
// its closing quote: terminators and separators inside are its text, and a doubled quote is one
// quote; a quote that is never closed, or whose field would not fit in the window, is an ordinary
// character.
class RecordSyntax {
public:
    // What Cut found at the start of the window.
    enum class CutKind {
        record,    // [start, recordEnd) is a record; the next one begins at next
        needMore,  // only more bytes behind the window can tell: read on and cut again
        tooLong,   // the window is full and holds no whole record
        end,       // the window is empty and the input has ended
    };
    struct Cut {
        CutKind kind = CutKind::end;
        const char* recordEnd = nullptr;
        const char* next = nullptr;
        // The record ended at a CR that closes a full window: a LF right behind the window belongs
        // to that terminator and is skipped before the next record.
        bool skipLineFeed = false;
    };

    RecordSyntax() = default;
    explicit RecordSyntax(const ImportReaderSettings& settings);

    int32_t UnitSize() const { return unitSize; }
    int32_t SeparatorLength() const { return separatorLength; }
    const char* SeparatorBytes() const { return separator; }
    bool IsQuoting() const { return quoting; }

    // The record that begins at `start`, in a window of the input that ends at `dataEnd`.
    // `atEnd`: the input ends at dataEnd. `full`: the window holds as much as a record may take, so
    // no more bytes can come for this record (a full window never has atEnd).
    Cut CutRecord(const char* start, const char* dataEnd, bool atEnd, bool full) const;

    // True when the record's bytes are text in the encoding: UTF-8 well formed and without NUL, a
    // code page without NUL, UTF-16 of whole units.
    bool IsWellFormed(const char* start, const char* end) const;

    // The code unit at p (2 bytes in the file's byte order for UTF-16).
    uint32_t UnitAt(const char* p) const;
    // The length of the separator at p, 0 when none is there.
    int32_t SeparatorAt(const char* p, const char* end) const;
    bool IsQuoteAt(const char* p, const char* end) const { return quoting && p < end && UnitAt(p) == '"'; }
    // The closing quote of the quoted field that opens at `open`, a doubled quote being one quote of
    // the text; false when none comes before `end` (or when a quote at `end` might be doubled by data
    // not read yet, with `more`).
    bool FindClosingQuote(const char* open, const char* end, bool more, const char*& close) const;
    // The separator that ends the field beginning at p, or `end`.
    const char* FieldEnd(const char* p, const char* end) const;
    // One more than the separators of the record (quoted separators are text).
    int32_t CountFields(const char* start, const char* end) const;

private:
    enum class Scan { found, notFound, openQuote };

    // The end of the record that begins at `from`: its terminator's place and length. With `quotes`,
    // terminators inside a quoted field are text; openQuote when the data ends inside one.
    // `final`: no more data can come behind dataEnd for this record.
    Scan ScanRecord(const char* from, const char* dataEnd, bool atEnd, const char*& at, int32_t& length, bool quotes,
                    bool final) const;
    // The length of the terminator at p, 0 when none is there, -1 when only more data can tell.
    int32_t TerminatorAt(const char* p, const char* dataEnd, bool atEnd, bool final) const;
    // The plain case of a one-byte unit and terminator: the record's end found with memchr, when no
    // quote in it can change what ScanRecord finds. False when the slow scan must decide.
    bool FastScan(const char* from, const char* dataEnd, const char*& at, int32_t& length) const;

    int32_t encoding = 0;
    int32_t unitSize = 1;
    char terminator[4] = {};
    int32_t terminatorLength = 1;
    char separator[4] = {};
    int32_t separatorLength = 1;
    bool lineEnds = false;
    bool quoting = false;
};

// The bytes of a character in an encoding's file form: up to 3 for UTF-8, 2 for UTF-16, 1 for a code
// page (0 when the page has no byte for it).
int32_t EncodeInFile(char* out, uint32_t character, int32_t encoding);

}  // namespace vek
