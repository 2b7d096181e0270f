// ImportFileDropBox and ImportLegendBox: the sample file's controls, and the translation legend.
#include "editors/importpreview/ImportFileDropBox.h"

#include <string>
#include <vector>

#include "drawing/Shapes.h"
#include "drawing/TextStyle.h"
#include "editors/importpreview/ImportPreviewWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/DrawingRoutines.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/TransferData.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"

namespace vek {

namespace {

constexpr int32_t kModeCount = 4;
constexpr int32_t kLineHeight = 14;
constexpr int32_t kInformationTop = 51;
constexpr int32_t kInformationLeft = 9;
// The first text of the popup's items; hex, decimal, records and fields follow in the order of the modes.
constexpr int32_t kFirstModeText = text::kPreviewHex;

int32_t ModeItem(PreviewMode mode)
{
    return std::clamp(int32_t(mode), 0, kModeCount - 1);
}

// The preview mode popup: its items are the modes' texts, and choosing one goes to the box.
class PreviewModePopup final : public PopupButton {
public:
    PreviewModePopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t item)
        : PopupButton(enclosure, frame, id, kModeCount, item, false)
    {
        FinishConstruction();
    }
    ~PreviewModePopup() override { PrepareDestruction(); }

    CommandTarget* PopupNotify(PopupItemRecord& record) override
    {
        if (record.kind != PopupItemKind::Describe)
            return PopupButton::PopupNotify(record);
        record.text = record.index >= 0 && record.index < kModeCount ? LoadText(kFirstModeText + record.index) : nullptr;
        return this;
    }
};

}  // namespace

ImportFileDropBox::ImportFileDropBox(ImportPreviewWindow& owner, Pane& page, const OriginSize& frame, int32_t id)
    : GroupBox(page, frame, id, false), window(&owner)
{
    SetTitle(text::kSampleFileGroup);
    chooseButton = new PushButton(*this, OriginSize{4, 8, 20, 140}, kChooseButton);
    chooseButton->SetLabel(text::kChooseSampleFile);
    chooseButton->SetEllipsis(true);
    importButton = new PushButton(*this, OriginSize{4, 166, 20, 95}, kImportButton);
    importButton->SetLabel(text::kMenuImport);
    modePopup = new PreviewModePopup(*this, OriginSize{31, 8, 15, 100}, kModePopup, ModeItem(owner.DefaultMode()));
    TextStyle small = GetPresetStyle(PresetStyle::Geneva10);
    small.size = 9;
    for (int32_t line = 0; line < 2; ++line) {
        information[line] = new StaticText(
            *this, OriginSize{int16_t(kInformationTop + line * kLineHeight), int16_t(kInformationLeft), int16_t(kLineHeight),
                              int16_t(std::max(frame.width - 2 * kInformationLeft, 16))},
            true);
        information[line]->SetTextStyle(small);
    }
    FinishConstruction();
    owner.SetDropBox(this);
    Update();
}

ImportFileDropBox::~ImportFileDropBox()
{
    if (window != nullptr)
        window->SetDropBox(nullptr);
    PrepareDestruction();
}

void ImportFileDropBox::Update()
{
    if (window == nullptr)
        return;
    importButton->SetEnabled(window->HasFile());
    if (modePopup->CurrentItem() != ModeItem(window->DefaultMode()))
        modePopup->SelectItem(ModeItem(window->DefaultMode()), 0);
    std::vector<std::string> lines = window->InformationLines();
    for (int32_t line = 0; line < 2; ++line) {
        const std::string text = size_t(line) < lines.size() ? lines[size_t(line)] : std::string();
        if (information[line]->Text() != text)
            information[line]->SetTextString(text.c_str());
    }
}

CommandTarget* ImportFileDropBox::ControlCommand(Control& control)
{
    if (window == nullptr)
        return GroupBox::ControlCommand(control);
    if (control.ControlId() == kChooseButton) {
        (void)window->ChooseFile();
        return nullptr;
    }
    if (control.ControlId() == kImportButton) {
        if (window->HasFile())
            window->ImportSampleFile(window->File());
        return nullptr;
    }
    return GroupBox::ControlCommand(control);
}

CommandTarget* ImportFileDropBox::PopupNotify(PopupItemRecord& record)
{
    if (window == nullptr || record.popup != modePopup || record.kind != PopupItemKind::Chosen)
        return GroupBox::PopupNotify(record);
    window->ChooseDefaultMode(PreviewMode(modePopup->CurrentItem()));
    return nullptr;
}

int32_t ImportFileDropBox::AcceptDrop(TransferData& package)
{
    TransferItem* item = package.FindItem(kTransferFile);
    if (window == nullptr || item == nullptr || item->file == nullptr)
        return GroupBox::AcceptDrop(package);
    window->LoadFile(item->file->CStr());
    return 1;
}

ImportLegendBox::ImportLegendBox(Pane& page, const OriginSize& frame, int32_t id) : GroupBox(page, frame, id, false)
{
    SetTitle(text::kTranslateCharactersGroup);
    FinishConstruction();
}

ImportLegendBox::~ImportLegendBox()
{
    PrepareDestruction();
}

void ImportLegendBox::Draw()
{
    // Inside the frame: the frame's own drawing is clipped to the border.
    GroupBox::Draw();
    constexpr int32_t kLabelLeft = 6;
    constexpr int32_t kLabelTop = 6;
    constexpr int32_t kLabelStep = 27;
    constexpr int32_t kLabelWidth = 48;
    constexpr int32_t kLabelHeight = 14;
    DrawTextById(MakeRect(kLabelLeft, kLabelTop, kLabelLeft + kLabelWidth, kLabelTop + kLabelHeight), text::kTranslateFromLabel);
    DrawTextById(MakeRect(kLabelLeft, kLabelTop + kLabelStep, kLabelLeft + kLabelWidth, kLabelTop + kLabelStep + kLabelHeight),
                 text::kTranslateToLabel);
    // The position markers between the From and To fields, each in the band from y - 6 to y: a bar
    // three pixels wide (x - 1 to x + 1) above a head five pixels wide, so that each reads as an arrow
    // from a character to the one it becomes and stands clear of both fields' frames. A bar alone
    // showed as a stray dot.
    constexpr int32_t kMarkerFoot = 28;
    for (int32_t x : {75, 115}) {
        FillRectColor(MakeRect(x - 1, kMarkerFoot - 6, x + 2, kMarkerFoot - 3), 10);
        for (int32_t row = 0; row < 3; ++row)
            FillRectColor(MakeRect(x - 2 + row, kMarkerFoot - 3 + row, x + 3 - row, kMarkerFoot - 2 + row), 10);
    }
}

ImportPageRule::ImportPageRule(Pane& page, const OriginSize& frame) : Control(kKindCustomView, page, frame, 0)
{
    FinishConstruction();
}

ImportPageRule::~ImportPageRule()
{
    PrepareDestruction();
}

void ImportPageRule::Draw()
{
    const Rect bounds = Bounds();
    FillRectColor(MakeRect(bounds.left, bounds.top, bounds.right, bounds.top + 1), 6);
}

}  // namespace vek
