// The report of an XML attribute value a reader of the base cannot take.
#include "model/base/XmlValueReport.h"

#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "model/base/Base.h"

namespace vek {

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

}  // namespace vek
