// SubsetWindow: evaluating the subset into its count, the status text, and its clipboard block.
#include "editors/SubsetWindow.h"

#include "foundation/memory/BitSet.h"
#include "foundation/memory/MemoryHandle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clipboard.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuItem.h"
#include "model/base/Base.h"
#include "model/selections/Subset.h"

namespace vek {

namespace {

// The same trial size as the one every named object editor tests.
constexpr int32_t kSubsetEditorMemoryTest = 16384;
// Note that OriginSize takes height before width, as the constructor's frame shows.
constexpr int16_t kSubsetWindowWidth = 460;
constexpr int16_t kSubsetWindowHeight = 300;
// Changes after which the count no longer holds.
constexpr int32_t kSubsetCountStaleChanges[] = {11, 27, 28, 32, 58, 60, 61, 62};

// Argument 0 gets the first number and argument 1 the second. For 5 cards over 8 lines the text
// gets 5 and 8.
std::string SubsetTextWithArguments(int32_t textId, int32_t first, int32_t second)
{
    String text;
    text.AssignCStr(LoadText(textId));
    String argument;
    argument.AssignInt64(first);
    text.SubstituteArg(0, argument);
    argument.AssignInt64(second);
    text.SubstituteArg(1, argument);
    return text.CStr();
}

}  // namespace

std::string SubsetStatusText(const SubsetCount& count)
{
    if (!count.computed)
        return LoadText(text::kSubsetNotCounted);
    if (count.cards == 0)
        return LoadText(text::kSubsetNoCards);
    if (count.cards == 1)
        return LoadText(text::kSubsetOneCard);
    // One card takes the one-card text whatever its line count. From two cards up, the
    // cards-of-lines form is used only when more than one line is admitted.
    return SubsetTextWithArguments(count.lines > 1 ? text::kSubsetCardsOfLines : text::kSubsetCards, count.cards,
                                   count.lines);
}

SubsetWindow::SubsetWindow(Subset& shown, int32_t flags)
    : DocumentWindow(DocumentKind::Subset, OriginSize{0, 0, kSubsetWindowHeight, kSubsetWindowWidth}, &shown.GetBase(),
                     flags),
      subset(shown)
{
    // The shown object is the subset itself, which is what FindWindowOfObject matches in Open.
    SetShownObject(&subset, nullptr);
    SetTitle(subset.GetName() != nullptr ? subset.GetName() : "");
    // The snapshot IsChanged compares against, taken once at opening from the same writer text
    // DefinitionText builds.
    openedDefinition = DefinitionText();
    FinishConstruction();
}

SubsetWindow::~SubsetWindow() { PrepareDestruction(); }

SubsetWindow* SubsetWindow::Open(Subset& subset, int32_t flags)
{
    // A window already showing the subset is reused. The cast answers null when that window is not
    // a SubsetWindow.
    if (DocumentWindow* open = FindWindowOfObject(&subset)) {
        open->BringToFront();
        return dynamic_cast<SubsetWindow*>(open);
    }
    if (!TestHandleAlloc(kSubsetEditorMemoryTest))
        return nullptr;
    return new SubsetWindow(subset, flags);
}

CommandTarget* SubsetWindow::Query(void* request)
{
    // A non-null request is read as a change notification.
    const auto* notification = static_cast<const ChangeNotification*>(request);
    if (notification != nullptr) {
        for (int32_t code : kSubsetCountStaleChanges) {
            // A stale count is reset only when one was computed, and the redraw makes the status
            // read as not counted.
            if (notification->record.code == code && count.computed) {
                count = SubsetCount{};
                Invalidate();
            }
        }
    }
    return DocumentWindow::Query(request);
}

int32_t SubsetWindow::DoCommand(MenuItem& item)
{
    if (item.Command() == kCommandCopy) {
        CopyDefinition();
        return 1;
    }
    return DocumentWindow::DoCommand(item);
}

void SubsetWindow::Draw()
{
    DocumentWindow::Draw();
    const std::string status = StatusText();
    // The status box is 200 pixels wide and ends 15 pixels from the right edge, so it follows the
    // window's width.
    DrawTextInBox(MakeRect(bounds.Width() - 215, 9, bounds.Width() - 15, 21), status.c_str());
}

int32_t SubsetWindow::RecalculateIfNeeded(int32_t force)
{
    // Without force a computed count is kept and 0 answered; a count that is not computed is
    // always evaluated.
    if (count.computed && force == 0)
        return 0;
    Base& base = subset.GetBase();
    // One bit per line of the card records' pool, all cleared, which MarkOperandLines then sets
    // for each admitted line.
    BitSet lines(base.CardRecords().linePool.ElementCount());
    lines.SetAll(0);
    count = SubsetCount{};
    // A stopped evaluation leaves the freshly reset count, so computed stays false and the status
    // shows not counted.
    if (!subset.MarkOperandLines(lines)) {
        Invalidate();
        return 0;
    }
    count.computed = true;
    count.cards = base.CountCardsWithMarkedLines(lines);
    // The admitted lines are the bits set. For example bits 2, 5 and 9 give 3 lines, however many
    // cards hold them.
    for (int32_t i = 0; i < lines.Count(); ++i)
        count.lines += lines.GetBit(i) ? 1 : 0;
    Invalidate();
    return 1;
}

void SubsetWindow::CopyDefinition()
{
    ClipboardWriter writer;
    // The same header as DefinitionText, so the clipboard block and the opening snapshot are
    // written alike.
    subset.Write(writer, "## Subset");
}

std::string SubsetWindow::DefinitionText() const
{
    TextWriter writer;
    subset.Write(writer, "## Subset");
    return std::string(writer.BufferedBytes());
}

bool SubsetWindow::IsChanged() const { return DefinitionText() != openedDefinition; }

}  // namespace vek
