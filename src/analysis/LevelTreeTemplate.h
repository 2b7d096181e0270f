// LevelTreeTemplate: what the templates of the hierarchical analyses share: the level definition and
// the expansion text.
#pragma once

#include "analysis/LevelDefinition.h"
#include "foundation/strings/OwnedText.h"
#include "model/templates/AnalysisTemplate.h"

namespace vek {

// The base of the components (kind 3) and component-functions (kind 5) templates. The kinds read
// and write the "P" and "K" lines of the level definition and the "ZX" expansion text among their
// own keys, in their own order, through the definition's and this class's helpers.
class LevelTreeTemplate : public AnalysisTemplate {
public:
    LevelTreeTemplate(TemplateKind kind, Base& base);
    ~LevelTreeTemplate() override;

    LevelDefinition& Levels() { return levels; }
    const LevelDefinition& Levels() const { return levels; }
    // The expansion text of the level tree (null when none): which rows a window shows expanded.
    ConstHeapText ExpansionText() const { return expansion.Get(); }
    void SetExpansionText(const char* text) { expansion.Set(text); }

    // "exp" (a web page's expansion, names of rows joined by ":"): a value beginning with "-" clears
    // the expansion text; another is added to the web form ("w" and the names) the text holds, or
    // starts it. Other options go to the shared ones.
    void SetOption(const char* optionName, const char* value) override;
    // The level defaults and no expansion text, after the shared reset.
    void Reset() override;
    int64_t StoredSize() const override;
    // The levels beyond the level count take their defaults: the lines hold only those in use.
    void FinishRead(const TemplateReadContext& context) override;
    // Change 13 of a dimension editor's apply: the rows the expansion text names by their components'
    // codes keep their names under the new codes, as the selection texts do.
    void OnBaseChange(const ChangeRecord& record) override;

protected:
    // The "P" and "K" lines of the level definition (LevelDefinition::ReadDimensionsLine and
    // ReadOptionsLine), in either order: options for fewer levels leave the others at their defaults,
    // options for a level the template lacks are read and wait there (FinishRead).
    void ReadLevelDimensionsLine(TextReader& reader);
    void ReadLevelOptionsLine(TextReader& reader);
    // "ZX", a separator and the expansion text.
    void WriteExpansionLine(TextWriter& writer) const;
    // The field after "ZX"; an empty field clears the text.
    void ReadExpansionField(TextReader& reader);

private:
    LevelDefinition levels;
    OwnedText expansion;
};

}  // namespace vek
