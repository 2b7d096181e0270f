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
// An attribute or word the reader does not know (3901).
void ReportUnknownXmlWord(Base& base, const char* word);
// A value the reader cannot take for the attribute: ReportBadXmlValue (3902), kept with the base.

// An on/off attribute: ReadOnOffAttribute, kept with the base.
// A number attribute: a whole number (ParseXmlInteger) within low..high sets `number`; any other
// value leaves it and is reported as a bad value. True when the value was taken.
bool ReadXmlNumberAttribute(Base& base, const char* name, const char* value, int32_t low, int32_t high,
                            int32_t& number);

}  // namespace vek
