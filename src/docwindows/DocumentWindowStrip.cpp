// DocumentWindow: the dimension strip, one set of rows (DimensionStripRows) per window, kept up to date
// with the base's dimensions and the bound selection.
#include "docwindows/DocumentWindow.h"

#include "docwindows/strip/DimensionStripRows.h"
#include "gui/Control.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"

namespace vek {

void DocumentWindow::SetStripParent(Pane& parent) { stripParent = &parent; }

DimensionStripRows& DocumentWindow::MakeStripRows()
{
    if (strip == nullptr) {
        strip = std::make_unique<DimensionStripRows>(stripParent != nullptr ? *stripParent : *this, *base);
        if (stripSelection != nullptr)
            strip->Load(stripSelection);
    }
    return *strip;
}

void DocumentWindow::ResetDimensionStrip(const Rect& frame)
{
    if (base != nullptr)
        MakeStripRows().ResetFullStrip(frame);
}

void DocumentWindow::CreateDateRows(const Rect& frame, int32_t item)
{
    if (base != nullptr)
        MakeStripRows().CreateDateRows(frame, item);
}

void DocumentWindow::CreateTextRows(const Rect& frame)
{
    if (base != nullptr)
        MakeStripRows().CreateTextRows(frame);
}

void DocumentWindow::InitCompactStrip(const Rect& frame, int32_t itemBase, int32_t captionWidth)
{
    if (base != nullptr)
        MakeStripRows().InitCompactStrip(frame, itemBase, captionWidth);
}

void DocumentWindow::CreateSubsetRow(const Rect& frame, int32_t item)
{
    if (base != nullptr)
        MakeStripRows().CreateSubsetRow(frame, item);
}

void DocumentWindow::LoadDimensionStrip(Selection* selection)
{
    stripSelection = selection;
    if (strip != nullptr)
        strip->Load(selection);
}

void DocumentWindow::ClearDimensionStrip()
{
    if (strip != nullptr)
        strip->Clear();
}

Rect DocumentWindow::GetStripItemRect(int32_t item) const
{
    if (strip == nullptr)
        return Rect{};
    return strip->Layout().GetItemRect(item, strip->FullFrame().right);
}

bool DocumentWindow::IsItemEnabled(int32_t item)
{
    if (item < kStripFirstCompactItem || item > kStripLastCompactItem)
        return true;
    if (strip == nullptr)
        return false;
    const DimensionStrip& layout = strip->Layout();
    const int32_t position = layout.PositionOfShownDimension(item - kStripFirstCompactItem);
    if (position < 0)
        return false;
    return position != layout.ShownCount() - 1 || !layout.HasAddPopup();
}

int32_t DocumentWindow::GetStripHeight(int32_t wanted) const
{
    return strip != nullptr ? strip->Layout().GetStripHeight(wanted) : wanted;
}

CommandTarget* DocumentWindow::FormatControlText(String& text, Control& control)
{
    if (strip != nullptr && strip->FormatControlText(text, control))
        return this;
    return Window::FormatControlText(text, control);
}

CommandTarget* DocumentWindow::PopupNotify(PopupItemRecord& record)
{
    if (strip != nullptr && strip->PopupNotify(record))
        return this;
    return Window::PopupNotify(record);
}

void DocumentWindow::UpdateStripOnChange(int32_t code)
{
    if (code == kChangeDimensionHasComponents && strip != nullptr)
        strip->BuildFullStrip();
    // Change 32 is the value count, as the base posts it; the compact strip follows it as it always
    // has, and follows change 31 too, because its lists run over the dimensions in use. A focused row
    // gives up its focus first (committing its text): it may be rebuilt under it.
    if ((code == kChangeValueCount || code == kChangeDimensionsInUse) && strip != nullptr) {
        ClearFocusedControl();
        strip->RecomputeCompactStrip();
    }
}

void DocumentWindow::UpdateStripOnNotice(int32_t code)
{
    // The add popup that chose a new row has finished by the next notice; only now may it go.
    if (code == kNotifyTick && strip != nullptr && strip->RebuildIfChanged() && strip->AddPopup() != nullptr)
        strip->AddPopup()->TakeFocus();
}

}  // namespace vek
