// What the XML readers of a base report about input they do not know.
#include "files/xmlinterface/XmlErrorReports.h"

#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"

namespace vek {

void SkipUnknownXmlElement(Base& base, TextReader& reader)
{
    const char* token = reader.Token();
    // Only a tag is reported, and only while the base's XML-error flag is on; a text run (a token
    // not starting with '<') passes silently, and the element is skipped either way.
    if (base.ReportsXmlErrors() && token != nullptr && token[0] == '<') {
        Message message;
        message.code = message::kXmlUnknownElement;
        message.AddTextBytes(token, reader.TokenLength());
        base.ShowErrorAlert(message);
    }
    reader.SkipElement();
}

bool RefuseContentHoldingNul(TextReader& reader, int64_t nulBytesBefore, const char* element)
{
    // An unchanged count means the content held no NUL, so nothing is set pending.
    if (reader.MarkupNulBytes() == nulBytesBefore)
        return false;
    SetErrorCode(message::kXmlElementHoldsNul);
    Message& message = GetPendingError().message;
    message.AddText(element);
    message.AddIntegerText(reader.MarkupNulLine());
    return true;
}

bool RefuseTagHoldingNul(TextReader& reader)
{
    if (reader.TokenNulBytes() == 0)
        return false;
    String name;
    reader.TagName(name);
    // The count before the tag is the markup count less the tag's own NUL bytes, so only this tag
    // counts: 5 markup and 2 tag bytes give 3 before.
    return RefuseContentHoldingNul(reader, reader.MarkupNulBytes() - reader.TokenNulBytes(), name.CStr());
}

bool SkipElementHoldingNul(Base* base, TextReader& reader)
{
    // An error already pending is left as it stands, and nothing is refused.
    if (IsErrorPending() || !RefuseTagHoldingNul(reader))
        return false;
    // The message is copied before ClearError, so it survives the clear and reading can go on.
    Message message = GetPendingError().message;
    ClearError();
    if (base != nullptr)
        base->ShowErrorAlert(message);
    else
        ReportMessage(message);
    reader.SkipElement();
    return true;
}

bool ReadXmlNumberAttribute(Base& base, const char* name, const char* value, int32_t low, int32_t high,
                            int32_t& number)
{
    int32_t read = 0;
    // A null value, or one outside low..high (12 with high 10), leaves `number` as it was.
    if (value != nullptr && ParseXmlInteger(value, read) && read >= low && read <= high) {
        number = read;
        return true;
    }
    ReportBadXmlValue(base, value, name);
    return false;
}

}  // namespace vek
