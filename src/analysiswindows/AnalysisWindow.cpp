// AnalysisWindow: the engine's host, the change notices, the card operations on what the window lists,
// the definition sections, and the window's link for commands and web pages.
#include "analysiswindows/AnalysisWindow.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "analysis/AnalysisComputation.h"
#include "analysis/CompiledSelection.h"
#include "analysis/batch/BatchLineSource.h"
#include "analysis/batch/KeywordCardOperation.h"
#include "analysiswindows/AnalysisSelectionPage.h"
#include "analysiswindows/TemplateFromWindow.h"
#include "analysiswindows/batch/AggregateCardsDialog.h"
#include "analysiswindows/batch/TransformCardsDialog.h"
#include "foundation/memory/BitSet.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "docwindows/DefinitionBlocks.h"
#include "drawing/ClipboardText.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/dialogs/BusyIndicator.h"
#include "gui/MenuRefresh.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/cards/Card.h"
#include "model/dates/DateExpression.h"
#include "model/links/BaseLinkRegistry.h"
#include "model/selections/SelectionTexts.h"
#include "model/selections/SubsetList.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/templates/TemplateTree.h"

namespace vek {

namespace {

// Whether a change can move one of the selection's two period dates: the reference date moves a date
// stated from it, a time scale read or deleted a period's. The next run resolves them anew.
bool MovesPeriodDate(const SelectionTexts& texts, int32_t code)
{
    auto moves = [code](const DateExpression& date) {
        switch (date.Unit()) {
        case DateUnit::Reference: return code == kChangeReferenceDate;
        case DateUnit::Period:
        case DateUnit::TimeScale: return code == kChangeTimeScaleRead || code == kChangeTimeScaleDeleted;
        default: return false;
        }
    };
    return moves(texts.From()) || moves(texts.To());
}

// The window's frame as its template keeps it: the size stored with the template (else the kind's),
// and its place when one is stored (else the next free place).
OriginSize TemplateWindowFrame(const AnalysisTemplate& shown, const OriginSize& kindFrame)
{
    const bool sized = shown.bottom > 0 && shown.right > 0;
    return OriginSize{shown.top, shown.left, sized ? shown.bottom : kindFrame.height, sized ? shown.right : kindFrame.width};
}

}  // namespace

AnalysisWindow::AnalysisWindow(DocumentKind kind, const OriginSize& frame, AnalysisTemplate& shown,
                               AnalysisComputation& computation, WindowOpen flags)
    : TableWindow(kind, TemplateWindowFrame(shown, frame), &shown, &shown.GetBase(), flags), shownNode(&shown),
      computation(computation)
{
}

AnalysisWindow::~AnalysisWindow()
{
    // The strip's rows point into the page's working copy.
    selectionPage.reset();
    PrepareDestruction();
    columnOfKind.clear();
    while (FirstColumn() != nullptr)
        delete FirstColumn();
}

std::vector<uint32_t> AnalysisWindow::ListedCards() const
{
    // The lines come card by card: a card is listed once, where its first line is.
    struct CardCollector final : ShownLineReader {
        std::vector<uint32_t> cards;
        bool Line(Card* card, CardGroup*, CardLine*) override
        {
            if (cards.empty() || cards.back() != card->index)
                cards.push_back(card->index);
            return true;
        }
    } collector;
    if (RowCount() > 0)
        (void)computation.ReadShownLines(collector);
    return std::move(collector.cards);
}

void AnalysisWindow::ColumnsChanged(const ChangeRecord&) {}

// --- The selection ----------------------------------------------------------------------------------------

void AnalysisWindow::SelectionEdited()
{
    shownNode->GetBase().SetModified(true);
    web.Forget();
    MarkOutOfDate();
}

void AnalysisWindow::WriteSelectionBlockEnd(TextWriter& writer) const
{
    writer.PutText("VZ");
    writer.EndRow();
}

std::string AnalysisWindow::SelectionBlock() const
{
    const SelectionTexts* selection = const_cast<AnalysisWindow*>(this)->EditedSelection();
    if (selection == nullptr)
        return {};
    // What the page's rows changed is the selection's before it is copied.
    if (selectionPage != nullptr && selectionPage->Capture())
        const_cast<AnalysisWindow*>(this)->SelectionEdited();
    TextWriter writer;
    writer.PutText("## Selection");
    writer.EndRow();
    selection->Write(writer, 'V');
    WriteSelectionBlockEnd(writer);
    return std::string(writer.BufferedBytes());
}

bool AnalysisWindow::PasteSelectionBlock(std::string_view text)
{
    SelectionTexts* edited = EditedSelection();
    if (edited == nullptr)
        return false;
    SelectionTexts selection(shownNode->GetBase());
    bool read = false;
    bool inBlock = false;
    TextReader reader(text.data(), int64_t(text.size()));
    while (reader.ReadLine()) {
        if (!reader.NextFieldRaw())
            continue;
        const std::string_view key(reader.Token(), size_t(reader.TokenLength()));
        if (!key.empty() && key[0] == '#') {
            // Each block replaces what an earlier one read.
            inBlock = key.substr(0, 12) == "## Selection";
            if (inBlock) {
                selection.Clear();
                read = true;
            }
            continue;
        }
        if (inBlock && key.size() >= 2 && key[0] == 'V' && key != "VZ")
            (void)selection.ReadKeyLine(key.substr(1), reader);
    }
    if (!read)
        return false;
    edited->Assign(selection);
    if (selectionPage != nullptr)
        selectionPage->Reload();
    SelectionEdited();
    return true;
}

void AnalysisWindow::LoadPanel() {}

int32_t AnalysisWindow::FollowedDateStyle(const ChangeRecord& record, int32_t current) const
{
    const DateStylePayload* change = record.Get<DateStylePayload>();
    if (record.code != kChangeDateStyle || change == nullptr || shownNode->KeepsOwnDateStyle())
        return -1;
    return current == change->from && change->to != change->from ? change->to : -1;
}

void AnalysisWindow::BaseChanged(const ChangeNotification& notification)
{
    if (notification.object != this) {
        const ChangeRecord& record = notification.record;
        switch (record.code) {
        case kChangeReferenceDate:
        case kChangeTimeScaleRead:
        case kChangeTimeScaleDeleted:
            // Only these read the template: other notices also come while it is going.
            if (MovesPeriodDate(ShownSelection(), record.code))
                MarkOutOfDate();
            break;
        case kChangeComponentsDeleted:
        case kChangeSubsetOther:
            MarkOutOfDate();
            break;
        case kChangeCardContents:
        case kChangeCards:
        case kChangeLineLinksToIndices:
            // Rows that name cards and lines by their records, which a saved or deleted card gave up,
            // go until the next calculation: drawn or clicked, such a row read a freed card. Other
            // rows keep their figures, stale until computed again.
            if (RowsNameCards())
                SetRowCount(0);
            RecalculateAfterChange();
            break;
        case kChangeDimensionCaptionWidth:
        case kChangeFieldCaptionWidth:
            // The selection page's captions take these widths.
            if (panelPage == kSelectionPage)
                ReshowPanelPage();
            break;
        default:
            ColumnsChanged(record);
            break;
        }
    }
    TableWindow::BaseChanged(notification);
}

// --- Card operations ------------------------------------------------------------------------------------

void AnalysisWindow::UpdateMenus()
{
    TableWindow::UpdateMenus();
    if (EditedSelection() != nullptr) {
        const int32_t kind = GetClipboardSectionKind();
        if (kind == kPasteSelection || kind == kPasteSelections) {
            MenuItem* paste = FindMenuItemByCommand(kCommandPaste);
            SetMenuItemNoun(paste, kind);
            EnableMenuItem(paste);
        }
        // On the selection page Copy takes the selection, elsewhere the table.
        if (panelPage == kSelectionPage) {
            MenuItem* copy = FindMenuItemByCommand(kCommandCopy);
            SetMenuItemNoun(copy, text::kSelectionItem);
            EnableMenuItem(copy);
        }
    }
    if (RowCount() == 0)
        return;
    for (int32_t command = kCommandChangeCards; command <= kCommandCountersignCards; ++command)
        EnableMenuItem(FindMenuItemByText(command));
}

int32_t AnalysisWindow::DoCommand(MenuItem& item)
{
    if (EditedSelection() != nullptr) {
        if (item.Command() == kCommandCopy && panelPage == kSelectionPage) {
            PutClipboardText(SelectionBlock());
            return 1;
        }
        const int32_t kind = GetClipboardSectionKind();
        if (item.Command() == kCommandPaste && (kind == kPasteSelection || kind == kPasteSelections)) {
            const std::optional<std::string> text = GetClipboardText();
            return text && PasteSelectionBlock(*text) ? 1 : 0;
        }
    }
    return TableWindow::DoCommand(item);
}

bool AnalysisWindow::PrepareCardOperation()
{
    Base& base = shownNode->GetBase();
    BitSet listed(base.CardRecords().cardPool.ElementCount());
    listed.SetAll(0);
    for (uint32_t card : ListedCards())
        listed.SetBit(int32_t(card), true);
    if (!CloseCardWindowsOfCards(base, [&](const Card* card) { return listed.GetBit(int32_t(card->index)); })) {
        // The user kept a card window open: nothing is done, and a command text stops here.
        SetCancelledError();
        return false;
    }
    // A card window that saved as it closed replaced its card: list again what is there now.
    if (IsOutOfDate())
        (void)TableWindow::RecalculateIfNeeded(false);
    return !IsErrorPending();
}

void AnalysisWindow::DeleteShownLines(bool ask)
{
    // The lines by pool indices: the records stay put while other lines go.
    struct ListedLine {
        uint32_t card;
        uint32_t group;
        uint32_t line;
    };
    struct LineCollector final : ShownLineReader {
        std::vector<ListedLine> lines;
        bool Line(Card* card, CardGroup* group, CardLine* line) override
        {
            lines.push_back({card->index, group->index, line->index});
            return true;
        }
    };
    const auto collect = [this] {
        LineCollector collector;
        if (RowCount() > 0)
            (void)computation.ReadShownLines(collector);
        return std::move(collector.lines);
    };
    const int64_t count = int64_t(collect().size());
    if (count == 0)
        return;
    StampedText stamp;
    if (!GetUserStamp(stamp)) {
        SetErrorCode(message::kBatchNoChangeStamp);
        return;
    }
    if (ask && !ConfirmWithCount(text::kCountOfLines, count))
        return;
    if (!PrepareCardOperation())
        return;
    // A card window that saved as it closed may have changed what is listed.
    std::vector<ListedLine> lines = collect();
    if (lines.empty())
        return;
    // The batch deletion finishes a card (drops its emptied groups, or the card when nothing is left,
    // and stamps it) when it moves on to the next: the lines of a card must come together.
    std::stable_sort(lines.begin(), lines.end(), [](const ListedLine& a, const ListedLine& b) { return a.card < b.card; });
    Base& base = shownNode->GetBase();
    base.BeginLineDeletion(stamp);
    for (const ListedLine& listed : lines)
        base.DeleteLineInBatch(base.CardAt(listed.card), base.GroupAt(listed.group), base.LineAt(listed.line));
    base.EndLineDeletion();
    SetRowCount(0);
    MarkOutOfDate();
    base.HandleChange(ChangeRecord(kChangeCards, &base));
}

void AnalysisWindow::RunCardDialog(const std::function<void(Base& base, BatchLineSource& source)>& run)
{
    if (RowCount() == 0 || !PrepareCardOperation())
        return;
    ComputationLineSource source(computation, Title().c_str());
    run(shownNode->GetBase(), source);
    MarkOutOfDate();
}

void AnalysisWindow::ChangeCards()
{
    RunCardDialog([this](Base& base, BatchLineSource& source) {
        (void)TransformCardsDialog::Run(base, source, *this, this, TransformSource::AnalysisWindow);
    });
}

void AnalysisWindow::SummarizeCards()
{
    RunCardDialog([this](Base& base, BatchLineSource& source) {
        (void)AggregateCardsDialog::Run(base, source, *this, this, AggregateSource::AnalysisWindow);
    });
}

void AnalysisWindow::ApplyCardCommand(int32_t command)
{
    if (command != kCommandSignCards && command != kCommandCountersignCards)
        return;
    const int64_t count = int64_t(ListedCards().size());
    if (count == 0 || !ConfirmCardCommand(command, count))
        return;
    StampedText stamp;
    if (!GetUserStamp(stamp)) {
        SetErrorCode(message::kBatchNoChangeStamp);
        return;
    }
    if (!PrepareCardOperation())
        return;
    Base& base = shownNode->GetBase();
    // Every card gets room for its stamps first, so that memory running short signs none of them.
    for (uint32_t card : ListedCards()) {
        if (!base.CardAt(card)->MakeExtras()) {
            SetOutOfMemoryError();
            return;
        }
    }
    for (uint32_t card : ListedCards())
        (void)base.CardAt(card)->SetSignatureStamp(stamp, command);
    MarkOutOfDate();
    base.HandleChange(ChangeRecord(kChangeCards, &base));
}

bool AnalysisWindow::RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                                      const std::function<void(const std::string&)>& refused)
{
    if (operation == CardOperation::Delete) {
        DeleteCards(false);
        return !IsErrorPending();
    }
    // The engines the dialogs feed, fed by the command's words instead; the lines are those of the
    // last computation.
    ComputationLineSource source(computation, Title().c_str());
    const bool done = RunKeywordCardOperation(operation, shownNode->GetBase(), source, *this, words, refused);
    MarkOutOfDate();
    return done;
}

bool AnalysisWindow::AdoptTemplate(Template& saved)
{
    if (&saved.GetBase() != &shownNode->GetBase())
        return false;
    AnalysisTemplate* shown = ShowTemplate(saved);
    if (shown == nullptr)
        return false;
    shownNode = shown;
    openedDefinition = ShownDefinition();
    return DocumentWindow::AdoptTemplate(saved);
}

std::string AnalysisWindow::ShownDefinition() const
{
    TextWriter writer;
    shownNode->WriteStoredDefinition(writer);
    return std::string(writer.BufferedBytes());
}

CommandTarget* AnalysisWindow::Notify(int32_t code)
{
    if (code == kNotifyOpened)
        openedDefinition = ShownDefinition();
    return TableWindow::Notify(code);
}

int32_t AnalysisWindow::CanClose(CloseMode mode)
{
    const bool asks = mode != CloseMode::WindowsOnly && mode != CloseMode::PressDefault && IsVisible() &&
                      shownNode->Parent() != nullptr && !openedDefinition.empty();
    if (asks && ShownDefinition() != openedDefinition) {
        const int32_t answer =
            AskSaveChanges(this, message::kSaveObjectChanges, Title().c_str(), SaveChangesButtons::Applied);
        if (answer == 1)
            return 0;
        if (answer == 2) {
            shownNode->GetBase().Templates().ReadWrittenDefinition(*shownNode, openedDefinition);
            shownNode->GetBase().Notify(kChangeNamedObject);
        }
    }
    return TableWindow::CanClose(mode);
}

// --- The definition sections ----------------------------------------------------------------------------

void AnalysisWindow::WriteTextDefinition(TextWriter& writer) { ShownSelection().Write(writer, 'B'); }

void AnalysisWindow::WriteXmlDefinition(TextWriter& writer) { ShownSelection().WriteXml(writer); }

std::vector<std::string> AnalysisWindow::DefinitionQuery()
{
    CompiledSelection selection(shownNode->GetBase(), ShownSelection());
    std::vector<SelectionSummaryItem> items;
    selection.Compiled().CollectSummary(items);
    std::vector<std::string> lines;
    if (items.empty())
        return lines;
    lines.reserve(items.size() + 1);
    lines.push_back(LoadText(text::kSelectionTitle));
    for (const SelectionSummaryItem& item : items) {
        std::string line = item.caption;
        line += ": ";
        line += item.value;
        // A pattern or formula may span lines; the printed block has one line an item.
        std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
        lines.push_back(std::move(line));
    }
    return lines;
}

void AnalysisWindow::WriteHtmlDefinition(TextWriter& writer)
{
    CompiledSelection selection(shownNode->GetBase(), ShownSelection());
    selection.Compiled().WriteHtml(writer);
}

std::string AnalysisWindow::HtmlNotes() const
{
    ConstHeapText notes = shownNode->NotesText();
    return notes != nullptr ? std::string(notes) : std::string();
}

int32_t AnalysisWindow::FormatHtmlRow(int32_t row, std::vector<HtmlCell>& cells)
{
    FormatRowCells(row);
    int32_t last = -1;
    int32_t index = 0;
    for (const ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next(), ++index) {
        HtmlCell cell;
        cell.text = column->cell.text;
        cell.colour = column->cell.colour;
        if (!cell.text.empty())
            last = index;
        cells.push_back(std::move(cell));
    }
    return last;
}

// --- AnalysisHost and the window's link -------------------------------------------------------------------

void AnalysisWindow::StartProgress(int32_t total)
{
    if (BusyIndicator* busy = Busy()) {
        busy->Start();
        busy->AddWork(total);
    }
}

void AnalysisWindow::StepProgress()
{
    if (BusyIndicator* busy = Busy())
        busy->Tick();
}

void AnalysisWindow::StepProgressBy(int64_t steps)
{
    if (BusyIndicator* busy = Busy()) {
        for (int64_t i = 0; i < steps; ++i)
            busy->Tick();
    }
}

void AnalysisWindow::EndProgress()
{
    if (BusyIndicator* busy = Busy())
        busy->Stop();
}

void AnalysisWindow::EndRun(AnalysisRunEnd end)
{
    EndProgress();
    if (end != AnalysisRunEnd::Completed)
        MarkOutOfDate();
}

SubsetOperandList* AnalysisWindow::SelectionSubsets() const { return WindowSubsets(); }

void AnalysisWindow::Activate(int32_t)
{
    if (IsVisible())
        DocumentWindow::Activate();
}

void AnalysisWindow::Recalculate(bool force) { (void)TableWindow::RecalculateIfNeeded(force); }

void AnalysisWindow::Compute()
{
    computation.SetLineFilter(web.LineFilter(shownNode->GetBase()));
    ComputeResult();
}

void AnalysisWindow::SetWebUserFilter(const char* filter)
{
    web.SetUserFilter(filter);
    MarkOutOfDate();
}

void AnalysisWindow::NarrowWebLines(const BitSet& admitted)
{
    web.NarrowLines(admitted);
    MarkOutOfDate();
}

void AnalysisWindow::HideWebCardContents()
{
    web.HideCardContents();
    MarkOutOfDate();
}

void AnalysisWindow::HideWebCardNotes()
{
    web.HideCardNotes();
    MarkOutOfDate();
}

void AnalysisWindow::HideWebDrillLinks()
{
    web.HideDrillLinks();
    MarkOutOfDate();
}

int32_t AnalysisWindow::WebPageCount() { return web.PageCount(*this); }

void AnalysisWindow::WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress)
{
    web.WritePage(writer, *this, page, pageAddress);
}

}  // namespace vek
