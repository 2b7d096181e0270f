// SubsetListPane: the rows are the list's subsets in its order, drawn by name.
#include "docwindows/subsets/SubsetListPane.h"

#include <vector>

#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clipboard.h"
#include "foundation/streams/TextStreams.h"
#include "gui/DrawingRoutines.h"
#include "model/selections/SubsetList.h"

namespace vek {

namespace {

// The height answered to every Height request.
constexpr int32_t kSubsetRowHeight = 14;

}  // namespace

SubsetListPane::SubsetListPane(Pane& enclosure, const OriginSize& frame, int32_t id, SubsetList& list, Opener opener)
    : GridView(enclosure, frame, id, 16, true), list(list), opener(std::move(opener))
{
    // The grid learns the list's count as soon as it is built.
    UpdateRowCount();
}

SubsetListPane::~SubsetListPane() = default;

CommandTarget* SubsetListPane::RowCount(RowRequest& record)
{
    // Requests for other views go to GridView. This pane answers its own and returns itself as the
    // target that handled them.
    if (record.view != this)
        return GridView::RowCount(record);
    switch (record.kind) {
    case RowRequestKind::Count: record.rowCount = list.Count(); break;
    case RowRequestKind::Height: record.rowHeight = kSubsetRowHeight; break;
    case RowRequestKind::Draw:
        if (const Subset* subset = list.GetAt(record.row))
            DrawTextInBox(record.rowRect, subset->GetName());
        break;
    case RowRequestKind::TakesFocus:
    case RowRequestKind::MaySelect:
    // An answer of 1 lets the rows take focus, be selected and be added to a selection.
    case RowRequestKind::MayAddToSelection: record.answer = 1; break;
    case RowRequestKind::Open: OpenSelected(); break;
    case RowRequestKind::Delete: (void)DeleteSelected(); break;
    default: break;
    }
    return this;
}

Subset* SubsetListPane::NewSubset()
{
    // The new subset's row is found by searching, then selected alone; a null result matches no
    // row and opens nothing.
    Subset* subset = list.CreateSubset(nullptr);
    UpdateRowCount();
    for (int32_t row = 0; row < list.Count(); ++row) {
        if (list.GetAt(row) == subset)
            SelectOnlyRow(row);
    }
    Invalidate();
    if (subset != nullptr && opener)
        opener(*subset);
    return subset;
}

bool SubsetListPane::CopySelected()
{
    if (SelectionCount() == 0)
        return false;
    ClipboardWriter writer;
    // NextSelectedRow(-1) gives the first selected row, and a negative result ends the loop.
    for (int32_t row = NextSelectedRow(-1); row >= 0; row = NextSelectedRow(row)) {
        if (const Subset* subset = list.GetAt(row))
            subset->Write(writer, "## Subset");
    }
    return true;
}

int32_t SubsetListPane::Paste()
{
    const int32_t before = list.Count();
    ClipboardReader reader;
    SubsetLineError error = SubsetLineError::None;
    // A read error is not reported; the result is only the change in the list's count.
    list.ReadBlocks(reader, error);
    UpdateRowCount();
    Invalidate();
    return list.Count() - before;
}

int32_t SubsetListPane::DeleteSelected()
{
    // The subsets are collected before deselecting and deleting, because each deletion shifts the
    // rows that follow.
    std::vector<Subset*> chosen;
    for (int32_t row = NextSelectedRow(-1); row >= 0; row = NextSelectedRow(row)) {
        if (Subset* subset = list.GetAt(row))
            chosen.push_back(subset);
    }
    DeselectAll();
    int32_t deleted = 0;
    for (Subset* subset : chosen) {
        // A subset in use is kept and not counted. The message names it (an empty text when it has
        // no name) and offers cancel.
        if (list.IsReferredTo(subset)) {
            Message message;
            message.code = message::kSubsetInUse;
            message.AddText(subset->GetName() != nullptr ? subset->GetName() : "");
            message.AddNumber(text::kCancel);
            (void)ReportMessage(message);
            continue;
        }
        list.Delete(subset);
        ++deleted;
    }
    UpdateRowCount();
    Invalidate();
    return deleted;
}

void SubsetListPane::OpenSelected()
{
    // A null subset, such as no row at the first selected index, opens nothing.
    Subset* subset = list.GetAt(FirstSelectedRow());
    if (subset != nullptr && opener)
        opener(*subset);
}

}  // namespace vek
