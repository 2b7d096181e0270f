// What the XML readers of a base report about input they do not know.
#pragma once

#include <cstdint>

#include "model/base/XmlValueReport.h"

namespace vek {

class Base;
class TextReader;

// Each reports through the base's ShowErrorAlert while the base's XML-error flag is on
// (Base::ReportsXmlErrors, switched on for one file by ScopedXmlErrorReports) and passes over
// silently while it is off.

// An element the reader does not know: a tag is reported (3900, with the tag) and the element is
// skipped up to its end tag; a text run is passed over.
void SkipUnknownXmlElement(Base& base, TextReader& reader);
// An attribute or word the reader does not know (ReportUnknownXmlWord, 3901), a value the reader
// cannot take for the attribute (ReportBadXmlValue, 3902) and an on/off attribute
// (ReadOnOffAttribute) are kept with the base: model/base/XmlValueReport.h.

// XML allows no NUL byte, and the reader reads one as a blank (TextReader::MarkupNulBytes): a name
// or value that held one would be taken changed in silence, so the element is refused instead. The
// message (8731: the element and the line) is set as the pending error, for the road to tell it in
// its way; true when the element held one. An element that held none leaves nothing pending.
// For a start tag just read (its attributes):
bool RefuseTagHoldingNul(TextReader& reader);
// For an element's content read since the reader's count stood at `nulBytesBefore`:
bool RefuseContentHoldingNul(TextReader& reader, int64_t nulBytesBefore, const char* element);
// A top-level element whose start tag held a NUL byte: told now (through the base when there is one,
// whatever its XML-error flag: what the element asks is not done) and skipped up to its end tag.
// True when it was refused.
bool SkipElementHoldingNul(Base* base, TextReader& reader);

// A number attribute: a whole number (ParseXmlInteger) within low..high sets `number`; any other
// value leaves it and is reported as a bad value. True when the value was taken.
bool ReadXmlNumberAttribute(Base& base, const char* name, const char* value, int32_t low, int32_t high,
                            int32_t& number);

}  // namespace vek
