// XmlResultWriting: root, text elements, titles and component tags of the XML-like results.
#include "analysis/XmlResultWriting.h"

#include "analysis/LevelRowCells.h"
#include "analysis/LevelTree.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/dimensions/Component.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/templates/Template.h"

namespace vek {

// The separators are held as a member, so the forms stay in force for the life of this object.
XmlResultForms::XmlResultForms(const ExportOptions& options)
    : separators(options.decimalSeparator, options.thousandsSeparator, true, ExportReaders::Programs)
{
}

void WriteXmlResultRoot(TextWriter& writer, const char* root, const ExportOptions& options, std::string_view title)
{
    writer.PutText("<");
    writer.PutText(root);
    // The title is copied into a std::string because a string_view need not end in a null.
    if (options.windowTitle && !title.empty())
        writer.PutAttribute("title", std::string(title).c_str());
    writer.PutText(">");
    writer.EndRow();
}

void WriteXmlResultEnd(TextWriter& writer, const char* root)
{
    writer.PutText("</");
    writer.PutText(root);
    writer.PutText(">");
    writer.EndRow();
}

void WriteXmlTextElement(TextWriter& writer, std::string_view element, const char* text)
{
    // The name is copied once, so both tags get a null-terminated text.
    const std::string name(element);
    writer.PutText("<");
    writer.PutText(name.c_str());
    writer.PutText(">");
    writer.PutMarkupEscaped(text);
    writer.PutText("</");
    writer.PutText(name.c_str());
    writer.PutText(">");
    writer.EndRow();
}

std::string XmlResultTitle(const Template& shown, int32_t kindTitleText)
{
    // A null or empty name counts as untitled. For example, a kind title "Cards analysis" gives
    // "Cards analysis 1".
    if (shown.NameCStr() != nullptr && *shown.NameCStr() != '\0') {
        String path;
        shown.GetPathName(path);
        return path.CStr();
    }
    return std::string(LoadText(kindTitleText)) + " 1";
}

void WriteXmlComponentStart(TextWriter& writer, const Base& base, const LevelRow& row)
{
    const Component* component = base.ComponentAt(row.component);
    writer.PutText("<component");
    // A missing component is written like a root. PutAttribute leaves out an empty root label,
    // while the other three attributes use the AllowEmpty form, with a null text written as "".
    if (component == nullptr || component->IsRoot()) {
        const std::string label = LevelRowLabel(base, row);
        if (!label.empty())
            writer.PutAttribute("root", label.c_str());
    } else {
        writer.PutAttributeAllowEmpty("code", component->code != nullptr ? component->code : "");
        writer.PutAttributeAllowEmpty("text", component->text != nullptr ? component->text : "");
        writer.PutAttributeAllowEmpty("host", component->host != nullptr ? component->host : "");
    }
    writer.PutText(">");
    writer.EndRow();
}

}  // namespace vek
