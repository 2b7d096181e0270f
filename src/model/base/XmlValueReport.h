// The report of an XML attribute value a reader of the base cannot take: kept with the base, so that
// the model's own XML readers (a template's export options) tell such a value as the interface's do,
// and read an on/off value as they do.
#pragma once

namespace vek {

class Base;

// A value the reader cannot take for the attribute (3902, value and name), reported through the
// base's ShowErrorAlert while the base's XML-error flag is on (Base::ReportsXmlErrors) and passed
// over silently while it is off.
void ReportBadXmlValue(Base& base, const char* value, const char* name);
// An attribute or word the reader does not know (3901), reported and passed over alike.
void ReportUnknownXmlWord(Base& base, const char* word);
// "on" sets the flag and "off" clears it (either case); any other value leaves it and is reported
// as a bad value. True when the value was one of the two.
bool ReadOnOffAttribute(Base& base, const char* name, const char* value, bool& flag);

}  // namespace vek
