// What the XML readers of a base report about input they do not know.
#include "files/xmlinterface/XmlErrorReports.h"

#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "model/base/Base.h"

namespace vek {

void SkipUnknownXmlElement(Base& base, TextReader& reader)
{
    const char* token = reader.Token();
    if (base.ReportsXmlErrors() && token != nullptr && token[0] == '<') {
        Message message;
        message.code = message::kXmlUnknownElement;
        message.AddTextBytes(token, reader.TokenLength());
        base.ShowErrorAlert(message);
    }
    reader.SkipElement();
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

bool ReadXmlNumberAttribute(Base& base, const char* name, const char* value, int32_t low, int32_t high,
                            int32_t& number)
{
    int32_t read = 0;
    if (value != nullptr && ParseXmlInteger(value, read) && read >= low && read <= high) {
        number = read;
        return true;
    }
    ReportBadXmlValue(base, value, name);
    return false;
}

}  // namespace vek
