// The report of an XML attribute value a reader of the base cannot take.
#include "model/base/XmlValueReport.h"

#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/CString.h"
#include "model/base/Base.h"

namespace vek {

// Turns XML attribute values the base's readers cannot take into error alerts, each built as a
// Message with a text code and its words and shown only while the base reports XML errors.
// ReadOnOffAttribute reports through ReportBadXmlValue whatever is neither on nor off.
void ReportBadXmlValue(Base& base, const char* value, const char* name)
{
    if (!base.ReportsXmlErrors())
        return;
    Message message;
    message.code = message::kXmlBadValue;
    message.AddText(value);
    message.AddText(name);
    base.ShowErrorAlert(message);
}

void ReportUnknownXmlWord(Base& base, const char* word)
{
    if (!base.ReportsXmlErrors())
        return;
    Message message;
    message.code = message::kXmlUnknownWord;
    message.AddText(word);
    base.ShowErrorAlert(message);
}

bool ReadOnOffAttribute(Base& base, const char* name, const char* value, bool& flag)
{
    // A null value counts as empty, so it matches neither word and is reported.
    if (CStrEqualNoCaseNullAsEmpty(value, "on")) {
        flag = true;
        return true;
    }
    if (CStrEqualNoCaseNullAsEmpty(value, "off")) {
        flag = false;
        return true;
    }
    ReportBadXmlValue(base, value, name);
    return false;
}

}  // namespace vek
