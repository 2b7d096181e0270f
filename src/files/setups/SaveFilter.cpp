/*
 * Builds the card filter a save uses. The constructor compiles the selection texts into a
 * Selection and works out whether anything restricts lines, and FromSettings decides whether any
 * filter is needed at all. CardPasses walks a card's groups and lines through GroupMatches and
 * LineMatches, so when lines matter a card is kept only if one of its lines passes. GroupPasses
 * and LinePasses apply the same tests only at the filter levels that reach groups or lines. The
 * template-line collector is a file-level function pointer; until it is registered, FromSettings
 * builds no template line set and the selection filters alone.
 */
#include "files/setups/SaveFilter.h"

#include "files/setups/SaveSettings.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

// Set once at start-up by the template layer; null until then.
constinit TemplateLineCollector templateLineCollector = nullptr;

}  // namespace

void SetTemplateLineCollector(TemplateLineCollector collector)
{
    templateLineCollector = collector;
}

SaveFilter::SaveFilter(Base& base, const SelectionTexts* texts, int32_t filterLevel,
                       std::unique_ptr<BitSet> templateLines)
    : base(base), selection(base, nullptr), filterLevel(filterLevel), templateLines(std::move(templateLines))
{
    // Prepare's result is dropped; a cancelled preparation shows through the pending error rather
    // than here.
    if (texts != nullptr)
        selection.ApplyTexts(*texts);
    (void)selection.Prepare(SelectionCheck::None);
    const ComponentSelection& components = selection.Components();
    bool componentsMatter = false;
    // Dimension expressions from 1 up, value texts, the line text, the formula and a template line
    // set all set linesMatter; dimension 0's expression is checked separately in the same
    // expression.
    for (int32_t d = 1; d < int32_t(kDimensionCount); ++d)
        componentsMatter = componentsMatter || components.HasExpression(d);
    bool valuesMatter = false;
    for (int32_t i = 0; i < base.ValueCount(); ++i)
        valuesMatter = valuesMatter || selection.ValueText(i) != nullptr;
    linesMatter = componentsMatter || valuesMatter || selection.LineTextText() != nullptr ||
                  selection.Formula().HasCode() || selection.Formula().CannotBeComputed() || components.HasExpression(0) || this->templateLines != nullptr;
}

SaveFilter::~SaveFilter() = default;

std::unique_ptr<SaveFilter> SaveFilter::FromSettings(Base& base, const SaveSettings& settings)
{
    bool selects = settings.HasSelection() &&
                   (settings.Format() == kSaveFormatSie || settings.SavesSection(SaveSection::Dimension) ||
                    settings.SavesSection(SaveSection::Cards));
    // Null means every card is saved: there is no selection this format or section choice uses,
    // and no template-only option.
    if (!selects && !settings.TemplateLinesOnly())
        return nullptr;
    std::unique_ptr<BitSet> lines;
    // The set has one bit per line of the pool and starts cleared, so the collector only sets the
    // lines it selects. If it fails, the set is dropped and the selection alone decides.
    if (settings.TemplateLinesOnly() && templateLineCollector != nullptr) {
        lines = std::make_unique<BitSet>(base.CardRecords().linePool.ElementCount());
        lines->SetAll(0);
        if (!templateLineCollector(base, settings, *lines))
            lines.reset();
    }
    return std::make_unique<SaveFilter>(base, SelectionTextsFor(base, settings), settings.FilterLevel(), std::move(lines));
}

const SelectionTexts* SaveFilter::SelectionTextsFor(const Base& base, const SaveSettings& settings)
{
    const SelectionTexts* texts = settings.HasSelection() ? settings.CardSelection() : nullptr;
    // Texts bound to another base are treated as no selection at all.
    return texts != nullptr && &texts->GetBase() == &base ? texts : nullptr;
}

bool SaveFilter::SelectionCannotBeComputed(Base& base, const SaveSettings& settings, std::string& part)
{
    part.clear();
    const SelectionTexts* texts = SelectionTextsFor(base, settings);
    if (texts == nullptr)
        return false;
    // A throwaway filter is built only to prepare the selection and ask it. Template lines play no
    // part in the question.
    const SaveFilter probe(base, texts, settings.FilterLevel(), nullptr);
    return probe.selection.CannotBeComputed(part);
}

bool SaveFilter::LineMatches(const CardLine* line) const
{
    // line->index addresses the template bit set, which FromSettings sized to the line pool's
    // element count.
    if (templateLines != nullptr && !templateLines->GetBit(int32_t(line->index)))
        return false;
    return selection.MatchesLine(line);
}

bool SaveFilter::GroupMatches(const CardGroup* group) const
{
    if (!selection.AdmitsGroup(group))
        return false;
    for (const CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line))
        if (LineMatches(line))
            return true;
    return false;
}

bool SaveFilter::CardPasses(const Card* card) const
{
    CardKey key;
    base.GetCardKey(card, key);
    if (!selection.KeyInRange(key) || !selection.MatchesCard(card))
        return false;
    // When nothing restricts lines, the key range, title and notes decide alone, and the walk over
    // groups is skipped.
    if (!linesMatter)
        return true;
    for (const CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group))
        if (GroupMatches(group))
            return true;
    return false;
}

bool SaveFilter::GroupPasses(const CardGroup* group) const
{
    // Below the group level, every group of a passing card is written.
    return filterLevel < kFilterGroups || GroupMatches(group);
}

bool SaveFilter::LinePasses(const CardLine* line) const
{
    return filterLevel < kFilterLines || LineMatches(line);
}

}  // namespace vek
