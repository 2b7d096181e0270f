// Shared steps of the XML file interface: the XML-error flag's scope, numbers, declared encodings, and
// the kind words of templates (the kind table's).
#include "files/xmlinterface/XmlInterfaceSupport.h"

#include "files/xmlinterface/XmlInterface.h"
#include "foundation/streams/TextReader.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/templates/KindTable.h"

namespace vek {

ScopedXmlErrorReports::ScopedXmlErrorReports(Base* base) : base(base)
{
    // With no base nothing is saved or changed, and the destructor restores nothing.
    if (base != nullptr) {
        saved = base->ReportsXmlErrors();
        // Forced on for the scope whatever the base had, so XML errors are told meanwhile.
        base->SetReportsXmlErrors(true);
    }
}

ScopedXmlErrorReports::~ScopedXmlErrorReports()
{
    if (base != nullptr)
        base->SetReportsXmlErrors(saved);
}

void TakeDeclaredEncoding(TextReader& reader)
{
    if (IsUtf16Encoding(reader.Encoding()))
        return;
    String name;
    String value;
    while (reader.NextAttribute(name, value)) {
        if (!CStrEqualNoCase(name.CStr(), "encoding"))
            continue;
        // Each encoding attribute naming a code page is applied in turn, so the last such one
        // wins; any other name leaves the encoding as it was.
        int32_t id = EncodingFromName(value.View());
        if (IsCodePageEncoding(id))
            reader.SetEncoding(id);
    }
}

int32_t TemplateKindFromXmlWord(const char* word)
{
    // The first row having a template kind and this word, compared ignoring case, decides; 0 means
    // no row matched, which the callers here take as unknown.
    for (const KindRow& row : KindRows()) {
        if (row.templateKind.has_value() && row.xmlWord != nullptr && CStrEqualNoCaseNullAsEmpty(row.xmlWord, word))
            return int32_t(*row.templateKind);
    }
    return 0;
}

const char* XmlWordOfTemplateKind(int32_t kind)
{
    // The first row of that kind gives the word; nullptr when no row has it.
    for (const KindRow& row : KindRows()) {
        if (row.templateKind.has_value() && int32_t(*row.templateKind) == kind)
            return row.xmlWord;
    }
    return nullptr;
}

}  // namespace vek
