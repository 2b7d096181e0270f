// ExportOptionsPanel: building the controls over the window's options and writing changes back.
#include "docwindows/table/ExportOptionsPanel.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <string>
#include <string_view>

#include "docwindows/table/TableWindow.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/DrawingRoutines.h"
#include "gui/FormLayout.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/containers/GroupBox.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/EncodingPopup.h"
#include "gui/dialogs/SeparatorPopup.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/templates/AnalysisTemplate.h"

namespace vek {

namespace {

// Where the groups sit, from the panel's top left ({top, left, height, width}); group titles stand
// above their frames, hence the first row's top.
constexpr OriginSize kContentGroupFrame{14, 0, 112, 150};
constexpr OriginSize kSeparatorGroupFrame{14, 160, 117, 200};
constexpr OriginSize kOutputGroupFrame{14, 370, 42, 180};
constexpr OriginSize kFormatGroupFrame{76, 370, 0, 180};  // its height follows the format
constexpr OriginSize kPictureGroupFrame{14, 560, 45, 120};
constexpr OriginSize kExportButtonFrame{76, 560, 20, 90};
constexpr int32_t kCheckBoxStep = 18;
constexpr int32_t kPopupLabelWidth = 62;

// The narrow form, for a panel with less room than kWidth (an analysis window's export page at the
// size it opens with): three columns whose widths follow the captions of the language shown. The
// content boxes stand closer, with the export button under them; the picture size is a row of the
// output group (its caption, the width, "×" and the height), and the format's group stands under that.
constexpr int32_t kNarrowGap = 4;
constexpr int32_t kNarrowBoxStep = 15;
constexpr int32_t kBoxChrome = 8 + 22;      // the box's left margin, the box and its gap before the caption
constexpr int32_t kGroupChrome = 12;        // a group's frame and margins around its controls
constexpr int32_t kNarrowPopupWidth = 88;   // a popup's list part: its longest choices and the arrow
constexpr int32_t kNarrowSmallestPopup = 56;
// A popup's item beside its edges and arrow.
constexpr int32_t kShownItemChrome = 24;
// Four digits and the caret.
constexpr int32_t kPictureFieldWidth = 30;
// Between the two picture fields: the fields' frames, drawn outside them, and "×" centred between.
constexpr int32_t kTimesWidth = 2 * TextField::kFrameOutset + 13;
constexpr int32_t kNarrowSeparatorStep = 16;
constexpr int32_t kNarrowOutputStep = 16;
constexpr int32_t kWrappedLine = 11;
constexpr int16_t kNarrowButtonHeight = 18;
// From the output group's bottom to the format group's top: at least, and where the format group's
// title clears the output group's edge.
constexpr int32_t kNarrowFormatGap = 11;
constexpr int32_t kNarrowTitleRoom = 17;

constexpr int32_t kContentBoxTexts[ExportOptionsPanel::kContentBoxCount] = {
    text::kCopyWindowTitle, text::kNotesCaption,     text::kSelectionTitle,
    text::kCopyColumnTitles, text::kHeaderRowsOption, text::kRowsOption,
};
constexpr int32_t kSeparatorTexts[ExportOptionsPanel::kSeparatorCount] = {
    text::kCopyDecimalMark, text::kCopyThousandsMark, text::kCopyFieldSeparator, text::kCopyQuoteMark, text::kCopyLineEnd,
};
// The separators an export may leave to the program (decimal, thousands, line end) offer "default"; the
// default line end names the line feed a file is written with.
constexpr int32_t kSeparatorKinds[ExportOptionsPanel::kSeparatorCount] = {
    int32_t(SeparatorKind::Decimal) | kSeparatorKeepDefault, int32_t(SeparatorKind::Grouping) | kSeparatorKeepDefault,
    int32_t(SeparatorKind::Field), int32_t(SeparatorKind::Quote), int32_t(SeparatorKind::FileLineEnd) | kSeparatorKeepDefault,
};
// The format popup's items: plain text in the language shown, and the two formats by their own names,
// the same in every language.
constexpr const char* kExportFormatNames[] = {nullptr, "HTML", "XML"};
constexpr int32_t kExportFormatCount = 3;

const char* ExportFormatName(int32_t format)
{
    if (format < 0 || format >= kExportFormatCount)
        return nullptr;
    return format == kExportFormatText ? LoadText(text::kExportFormatText) : kExportFormatNames[format];
}

OriginSize PanelFrameAt(Point origin, OriginSize frame)
{
    frame.top = int16_t(frame.top + origin.v);
    frame.left = int16_t(frame.left + origin.h);
    return frame;
}

GroupBox* MakeExportGroup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t titleId)
{
    auto* group = new GroupBox(enclosure, frame, id, true);
    group->SetTitle(titleId);
    return group;
}

CheckBox* MakeExportCheckBox(Pane& enclosure, int32_t row, int32_t id, int32_t textId, bool value, int32_t height = 14)
{
    auto* box = new CheckBox(enclosure, OriginSize{int16_t(2 + kCheckBoxStep * row), 8, int16_t(height), 164}, id, true);
    box->SetLabel(textId);
    box->SetValue(value);
    return box;
}

// The options' separator field as a popup code: the popups keep 16 bits.
uint16_t SeparatorCodeOf(int32_t value) { return value >= 0 && value <= 0xffff ? uint16_t(value) : kSeparatorDefault; }

int32_t WidestLine(std::initializer_list<int32_t> textIds)
{
    // A caption of two lines ("\r" between them) is as wide as its longer line.
    const TextStyle style = GetPresetStyle(PresetStyle::Geneva10);
    int32_t widest = 0;
    for (int32_t id : textIds) {
        const std::string text = LoadText(id) != nullptr ? LoadText(id) : "";
        size_t start = 0;
        while (start <= text.size()) {
            const size_t end = std::min(text.find('\r', start), text.size());
            const std::string_view line(text.data() + start, end - start);
            widest = std::max(widest, LabelWidth(style, std::span<const std::string_view>(&line, 1)));
            start = end + 1;
        }
    }
    return widest;
}

}  // namespace

ExportOptionsPanel::ExportOptionsPanel(TableWindow& owner, Point at) : window(owner), origin(at)
{
    // The room right of the panel's left edge, within the window.
    const int32_t room = window.Bounds().Width() - origin.h - kNarrowGap;
    if (room < kWidth) {
        BuildNarrow(room);
        return;
    }
    ExportOptions& options = Options();
    contentGroup = MakeExportGroup(window, PanelFrameAt(origin, kContentGroupFrame), export_item::kContentGroup,
                                   text::kExportContentGroup);
    for (int32_t i = 0; i < kContentBoxCount; ++i)
        contentBoxes[size_t(i)] = MakeExportCheckBox(*contentGroup, i, export_item::kFirstContentBox + i,
                                                     kContentBoxTexts[i], *ContentFlag(i));

    separatorGroup = MakeExportGroup(window, PanelFrameAt(origin, kSeparatorGroupFrame), export_item::kSeparatorGroup,
                                     text::kCopySeparatorsGroup);
    separatorCodes = {SeparatorCodeOf(options.decimalSeparator), SeparatorCodeOf(options.thousandsSeparator),
                      SeparatorCodeOf(options.fieldSeparator), SeparatorCodeOf(options.quote),
                      SeparatorCodeOf(options.lineEnd)};
    Point row{2, 6};
    for (int32_t i = 0; i < kSeparatorCount; ++i)
        separators[size_t(i)] = AddSeparatorPopup(*separatorGroup, row, kSeparatorTexts[i], export_item::kFirstSeparator + i,
                                                  separatorCodes[size_t(i)], kSeparatorKinds[i], 95);
    stripQuotes = new CheckBox(*separatorGroup, OriginSize{row.v, 8, 14, 189}, export_item::kStripQuotes, true);
    stripQuotes->SetLabel(text::kCopyStripQuotes);
    stripQuotes->SetValue(options.flagK);

    outputGroup = MakeExportGroup(window, PanelFrameAt(origin, kOutputGroupFrame), 0, text::kExportOutputGroup);
    encoding = new EncodingPopup(*outputGroup, OriginSize{2, 6, 15, 168}, export_item::kEncoding, options.encoding);
    encoding->SetTitle(text::kExportEncoding);
    encoding->SetLabelWidth(kPopupLabelWidth);
    format = new PopupButton(*outputGroup, OriginSize{21, 6, 15, 168}, export_item::kFormat, kExportFormatCount,
                             std::clamp(options.format, 0, kExportFormatCount - 1), true);
    format->SetTitle(text::kExportFormat);
    format->SetLabelWidth(kPopupLabelWidth);

    pictureGroup = MakeExportGroup(window, PanelFrameAt(origin, kPictureGroupFrame), export_item::kPictureGroup,
                                   text::kPictureSizeGroup);
    const int32_t labels[2] = {text::kPictureWidth, text::kPictureHeight};
    for (int32_t i = 0; i < 2; ++i) {
        // The rows stand the fields' frames, drawn outside them, apart and within the group.
        const int16_t top = int16_t(TextField::kFrameOutset + (16 + 2 * TextField::kFrameOutset) * i);
        auto* label = new StaticText(*pictureGroup, OriginSize{top, 6, 16, 53}, true);
        label->SetTextById(labels[i]);
        pictureFields[size_t(i)] =
            new TextField(*pictureGroup, OriginSize{top, 64, 16, 48}, export_item::kPictureWidth + i, true, true);
        ShowPictureSize(*pictureFields[size_t(i)], i == 0 ? options.width : options.height);
    }
    exportButton = new PushButton(window, PanelFrameAt(origin, kExportButtonFrame), export_item::kExportButton);
    exportButton->SetLabel(text::kMenuExport);
    exportButton->SetEllipsis(true);

    BuildFormatGroup();
}

void ExportOptionsPanel::BuildNarrow(int32_t room)
{
    ExportOptions& options = Options();
    narrow = true;
    // The columns' widths from their captions; the popups give up width, down to a least one, while
    // the three columns are wider than the room, and the output column takes what room is left. A
    // check box whose caption is wider than its column shows it on two lines.
    const int32_t boxes = WidestLine({kContentBoxTexts[0], kContentBoxTexts[1], kContentBoxTexts[2], kContentBoxTexts[3],
                                      kContentBoxTexts[4], kContentBoxTexts[5]});
    const int32_t buttonWidth = WidestLine({text::kMenuExport}) + 28;
    const int32_t contentWidth = std::max(boxes + kBoxChrome, buttonWidth) + kGroupChrome;
    const int32_t separatorLabel = WidestLine({kSeparatorTexts[0], kSeparatorTexts[1], kSeparatorTexts[2],
                                               kSeparatorTexts[3], kSeparatorTexts[4]}) + 3;
    const int32_t outputLabel = WidestLine({text::kExportEncoding, text::kExportFormat}) + 3;
    // The picture's row: its caption, the width, "×" and the height.
    const int32_t pictureLabel = WidestLine({text::kPictureSizeGroup}) + 2;
    const int32_t pictureRow = pictureLabel + FormLayout::kLabelGap + 2 * kPictureFieldWidth + kTimesWidth;
    int32_t popup = kNarrowPopupWidth;
    auto separatorWidth = [&] { return separatorLabel + FormLayout::kLabelGap + popup + kGroupChrome; };
    auto outputNeeds = [&] { return std::max(outputLabel + FormLayout::kLabelGap + popup, pictureRow) + kGroupChrome; };
    while (contentWidth + separatorWidth() + outputNeeds() + 2 * kNarrowGap > room && popup > kNarrowSmallestPopup)
        --popup;
    // The HTML group's boxes would rather keep their captions on one line: the separators' popups
    // give up width for them too.
    const int32_t htmlBoxes = WidestLine({text::kHtmlNamedEntities, text::kHtmlColumnWidths}) + kBoxChrome + kGroupChrome;
    while (room - contentWidth - separatorWidth() - 2 * kNarrowGap < htmlBoxes && popup > kNarrowSmallestPopup)
        --popup;
    const int32_t outputWidth = std::max(outputNeeds(), room - contentWidth - separatorWidth() - 2 * kNarrowGap);

    OriginSize frame{14, 0, int16_t(4 + kNarrowBoxStep * kContentBoxCount), int16_t(contentWidth)};
    contentGroup = MakeExportGroup(window, PanelFrameAt(origin, frame), export_item::kContentGroup, text::kExportContentGroup);
    for (int32_t i = 0; i < kContentBoxCount; ++i) {
        auto* box = new CheckBox(*contentGroup,
                                 OriginSize{int16_t(2 + kNarrowBoxStep * i), 8, 14, int16_t(contentWidth - kGroupChrome)},
                                 export_item::kFirstContentBox + i, true);
        box->SetLabel(kContentBoxTexts[i]);
        box->SetValue(*ContentFlag(i));
        contentBoxes[size_t(i)] = box;
    }
    exportButton = new PushButton(
        window, PanelFrameAt(origin, OriginSize{int16_t(frame.top + frame.height + 4), 0, kNarrowButtonHeight, int16_t(buttonWidth)}),
        export_item::kExportButton);
    exportButton->SetLabel(text::kMenuExport);
    exportButton->SetEllipsis(true);

    const int32_t separatorsLeft = contentWidth + kNarrowGap;
    const bool quotesWrap = WidestLine({text::kCopyStripQuotes}) + kBoxChrome > separatorWidth() - kGroupChrome;
    const int16_t quotesHeight = quotesWrap ? 28 : 14;
    frame = OriginSize{14, int16_t(separatorsLeft), int16_t(2 + kNarrowSeparatorStep * kSeparatorCount + quotesHeight + 2),
                       int16_t(separatorWidth())};
    separatorGroup = MakeExportGroup(window, PanelFrameAt(origin, frame), export_item::kSeparatorGroup, text::kCopySeparatorsGroup);
    separatorCodes = {SeparatorCodeOf(options.decimalSeparator), SeparatorCodeOf(options.thousandsSeparator),
                      SeparatorCodeOf(options.fieldSeparator), SeparatorCodeOf(options.quote),
                      SeparatorCodeOf(options.lineEnd)};
    for (int32_t i = 0; i < kSeparatorCount; ++i) {
        const int16_t top = int16_t(2 + kNarrowSeparatorStep * i);
        Point row{top, 6};
        SeparatorPopup* separator = AddSeparatorPopup(*separatorGroup, row, kSeparatorTexts[i], export_item::kFirstSeparator + i,
                                                      separatorCodes[size_t(i)], kSeparatorKinds[i], separatorLabel);
        separator->SetFrame(OriginSize{top, 6, 15, int16_t(separatorLabel + FormLayout::kLabelGap + popup)});
        separators[size_t(i)] = separator;
    }
    stripQuotes = new CheckBox(*separatorGroup,
                               OriginSize{int16_t(2 + kNarrowSeparatorStep * kSeparatorCount), 8, quotesHeight,
                                          int16_t(separatorWidth() - kGroupChrome)},
                               export_item::kStripQuotes, true);
    if (quotesWrap)
        stripQuotes->SetTextFlags(kTextWrap, kTextWrap);
    stripQuotes->SetLabel(text::kCopyStripQuotes);
    stripQuotes->SetValue(options.flagK);

    const int32_t outputLeft = separatorsLeft + separatorWidth() + kNarrowGap;
    // The picture row stands its fields' frames clear of the popup above and the group's edge below.
    const int16_t pictureTop = int16_t(1 + 2 * kNarrowOutputStep + TextField::kFrameOutset);
    frame = OriginSize{14, int16_t(outputLeft), int16_t(pictureTop + 14 + TextField::kFrameOutset), int16_t(outputWidth)};
    outputGroup = MakeExportGroup(window, PanelFrameAt(origin, frame), 0, text::kExportOutputGroup);
    const int16_t popupWidth = int16_t(outputLabel + FormLayout::kLabelGap + popup);
    encoding = new EncodingPopup(*outputGroup, OriginSize{2, 6, 15, popupWidth}, export_item::kEncoding, options.encoding);
    encoding->SetTitle(text::kExportEncoding);
    encoding->SetLabelWidth(outputLabel);
    format = new PopupButton(*outputGroup, OriginSize{int16_t(2 + kNarrowOutputStep), 6, 15, popupWidth}, export_item::kFormat,
                             kExportFormatCount, std::clamp(options.format, 0, kExportFormatCount - 1), true);
    format->SetTitle(text::kExportFormat);
    format->SetLabelWidth(outputLabel);
    auto* caption = new StaticText(*outputGroup, OriginSize{pictureTop, 6, 14, int16_t(pictureLabel)}, true);
    caption->SetTextById(text::kPictureSizeGroup);
    int32_t left = 6 + pictureLabel + FormLayout::kLabelGap;
    for (int32_t i = 0; i < 2; ++i) {
        pictureFields[size_t(i)] = new TextField(*outputGroup, OriginSize{pictureTop, int16_t(left), 14, kPictureFieldWidth},
                                                 export_item::kPictureWidth + i, true, true);
        ShowPictureSize(*pictureFields[size_t(i)], i == 0 ? options.width : options.height);
        left += kPictureFieldWidth;
        if (i == 0) {
            auto* times = new StaticText(*outputGroup,
                                         OriginSize{pictureTop, int16_t(left + TextField::kFrameOutset), 14,
                                                    int16_t(kTimesWidth - 2 * TextField::kFrameOutset)},
                                         true);
            times->SetTextFlags(kAlignCenterH, kAlignMask);
            times->SetTextString("\u00d7");
            left += kTimesWidth;
        }
    }
    narrowFormatFrame = OriginSize{int16_t(frame.top + frame.height + kNarrowFormatGap), int16_t(outputLeft), 0, int16_t(outputWidth)};
    // The popups' chosen items show whole (a longer choice may give way, its list shows it whole):
    // where they need more than the room left them, the separators' and the output's columns widen.
    const TextStyle style = GetPresetStyle(PresetStyle::Geneva10);
    auto shownWidth = [&style](std::initializer_list<PopupButton*> popups) {
        int32_t widest = 0;
        for (PopupButton* shownPopup : popups) {
            PopupItemRecord record;
            shownPopup->InitItemRecord(record);
            shownPopup->GetItemInfo(record, shownPopup->CurrentItem());
            if (record.text != nullptr)
                widest = std::max(widest, MeasureTextWidthInStyle(style, record.text) + kShownItemChrome);
        }
        return widest;
    };
    const int32_t separatorsShown =
        shownWidth({separators[0], separators[1], separators[2], separators[3], separators[4]});
    const int32_t outputShown = shownWidth({encoding, format});
    if (separatorsShown > popup || outputShown > popup) {
        const int32_t outputPopup = std::max(outputShown, std::min(popup, kNarrowPopupWidth));
        popup = std::max(popup, separatorsShown);
        const OriginSize group = separatorGroup->Frame();
        separatorGroup->SetFrame(OriginSize{group.top, group.left, group.height, int16_t(separatorWidth())});
        for (SeparatorPopup* separator : separators) {
            const OriginSize at = separator->Frame();
            separator->SetFrame(OriginSize{at.top, at.left, at.height, int16_t(separatorLabel + FormLayout::kLabelGap + popup)});
        }
        const OriginSize quotes = stripQuotes->Frame();
        stripQuotes->SetFrame(OriginSize{quotes.top, quotes.left, quotes.height, int16_t(separatorWidth() - kGroupChrome)});
        // The output column takes what is left, its popups what their chosen items need.
        const int32_t left = separatorsLeft + separatorWidth() + kNarrowGap;
        const int32_t widthLeft = std::max(std::max(outputLabel + FormLayout::kLabelGap + outputPopup, pictureRow) + kGroupChrome,
                                           room - left);
        const OriginSize output = outputGroup->Frame();
        outputGroup->SetFrame(OriginSize{output.top, int16_t(origin.h + left), output.height, int16_t(widthLeft)});
        for (PopupButton* shownPopup : {static_cast<PopupButton*>(encoding), format}) {
            const OriginSize at = shownPopup->Frame();
            shownPopup->SetFrame(OriginSize{at.top, at.left, at.height,
                                            int16_t(std::min(outputLabel + FormLayout::kLabelGap + std::max(outputPopup, popup),
                                                             widthLeft - kGroupChrome))});
        }
        narrowFormatFrame.left = int16_t(left);
        narrowFormatFrame.width = int16_t(widthLeft);
    }
    BuildFormatGroup();
}

ExportOptionsPanel::~ExportOptionsPanel()
{
    for (GroupBox* group : Groups())
        delete group;
    delete exportButton;
}

ExportOptions& ExportOptionsPanel::Options() const { return window.GetExportOptions(); }

bool* ExportOptionsPanel::ContentFlag(int32_t index) const
{
    ExportOptions& options = Options();
    bool* flags[kContentBoxCount] = {&options.windowTitle, &options.notes,   &options.definition,
                                     &options.columnTitles, &options.headers, &options.dataRows};
    return flags[index];
}

void ExportOptionsPanel::BuildFormatGroup()
{
    delete formatGroup;
    formatGroup = nullptr;
    textOption = namedEntities = columnWidths = nullptr;
    const ExportOptions& options = Options();
    const DocumentKind kind = window.WindowKind();
    OriginSize frame = PanelFrameAt(origin, narrow ? narrowFormatFrame : kFormatGroupFrame);
    // In the narrow form the boxes take the group's width, a caption wider than that on two lines.
    int32_t nextTop = 1;
    auto addBox = [&](int32_t row, int32_t id, int32_t textId, bool value, int32_t height) {
        if (!narrow)
            return MakeExportCheckBox(*formatGroup, row, id, textId, value, height);
        const int32_t width = frame.width - kGroupChrome;
        const bool wraps = WidestLine({textId}) + kBoxChrome > width;
        // A wrapped caption takes a line more than it had.
        auto* box = new CheckBox(*formatGroup, OriginSize{int16_t(nextTop), 8, int16_t(wraps ? height + kWrappedLine : height), int16_t(width)}, id, true);
        if (wraps)
            box->SetTextFlags(kTextWrap, kTextWrap);
        box->SetLabel(textId);
        box->SetValue(value);
        nextTop += box->Frame().height + 1;
        formatGroup->SetFrame(OriginSize{frame.top, frame.left, int16_t(nextTop), frame.width});
        return box;
    };
    if (options.format == kExportFormatText &&
        (kind == DocumentKind::ComponentsAnalysis || kind == DocumentKind::ComponentFunctions)) {
        frame.height = 34;
        formatGroup = MakeExportGroup(window, frame, export_item::kTextGroup, text::kExportTextGroup);
        textOption = addBox(0, export_item::kTextOption, text::kCopyTextOption, options.flagU, 28);
    } else if (options.format == kExportFormatHtml) {
        frame.height = 36;
        formatGroup = MakeExportGroup(window, frame, export_item::kHtmlGroup, text::kExportHtmlGroup);
        namedEntities = addBox(0, export_item::kNamedEntities, text::kHtmlNamedEntities, options.flagAmpersand, 14);
        columnWidths = addBox(1, export_item::kColumnWidths, text::kHtmlColumnWidths, options.flagL, 14);
    }
    FitHeight(panelHeight);
}

void ExportOptionsPanel::FormatChanged()
{
    format->SelectItem(std::clamp(Options().format, 0, kExportFormatCount - 1), 0);
    BuildFormatGroup();
}

void ExportOptionsPanel::Load()
{
    const ExportOptions& options = Options();
    for (int32_t i = 0; i < kContentBoxCount; ++i)
        contentBoxes[size_t(i)]->SetValue(*ContentFlag(i));
    const int32_t values[kSeparatorCount] = {options.decimalSeparator, options.thousandsSeparator, options.fieldSeparator,
                                             options.quote, options.lineEnd};
    for (int32_t i = 0; i < kSeparatorCount; ++i)
        separators[size_t(i)]->SetValue(SeparatorCodeOf(values[i]));
    stripQuotes->SetValue(options.flagK);
    encoding->SelectItem(EncodingPopup::ItemOfEncoding(options.encoding), 0);
    ShowPictureSize(*pictureFields[0], options.width);
    ShowPictureSize(*pictureFields[1], options.height);
    FormatChanged();
}

bool ExportOptionsPanel::ControlChanged(Control& control)
{
    ExportOptions& options = Options();
    for (int32_t i = 0; i < kContentBoxCount; ++i) {
        if (&control == contentBoxes[size_t(i)]) {
            *ContentFlag(i) = contentBoxes[size_t(i)]->Value();
            return true;
        }
    }
    int32_t* separatorFields[kSeparatorCount] = {&options.decimalSeparator, &options.thousandsSeparator,
                                                 &options.fieldSeparator, &options.quote, &options.lineEnd};
    for (int32_t i = 0; i < kSeparatorCount; ++i) {
        if (&control == separators[size_t(i)]) {
            *separatorFields[i] = separatorCodes[size_t(i)];
            return true;
        }
    }
    struct FlagBox {
        CheckBox* box;
        bool* flag;
    };
    const FlagBox flagBoxes[] = {{stripQuotes, &options.flagK},
                                 {textOption, &options.flagU},
                                 {namedEntities, &options.flagAmpersand},
                                 {columnWidths, &options.flagL}};
    for (const FlagBox& entry : flagBoxes) {
        if (entry.box != nullptr && &control == entry.box) {
            *entry.flag = entry.box->Value();
            return true;
        }
    }
    return false;
}

bool ExportOptionsPanel::PopupNotify(PopupItemRecord& record)
{
    if (record.popup == format) {
        if (record.kind == PopupItemKind::Describe)
            record.text = ExportFormatName(record.index);
        else if (record.index >= 0 && record.index < kExportFormatCount && record.index != Options().format)
            window.SetExportFormat(record.index);
        return true;
    }
    if (record.popup == encoding && record.kind == PopupItemKind::Chosen) {
        const int32_t chosen = EncodingPopup::EncodingOfItem(record.index);
        if (chosen >= 0)
            Options().encoding = chosen;
        return true;
    }
    return false;
}

bool ExportOptionsPanel::FormatControlText(String& text, Control& control)
{
    for (int32_t i = 0; i < 2; ++i) {
        if (&control != pictureFields[size_t(i)])
            continue;
        const std::string_view typed = text.View();
        const size_t start = typed.find_first_not_of(' ');
        int32_t size = 0;
        if (start != std::string_view::npos)
            (void)std::from_chars(typed.data() + start, typed.data() + typed.size(), size);
        // Sizes beyond a 16-bit picture are no sizes either.
        if (size < kSmallestPictureSize || size > 0x7fff)
            size = 0;
        (i == 0 ? Options().width : Options().height) = size;
        text.AssignBytes(size == 0 ? std::string() : std::to_string(size));
        return true;
    }
    return false;
}

bool ExportOptionsPanel::IsExportButton(const Control& control) const { return &control == exportButton; }

void ExportOptionsPanel::ShowPictureSize(TextField& field, int32_t size)
{
    field.SetText(size >= kSmallestPictureSize ? std::to_string(size).c_str() : "");
}

void ExportOptionsPanel::FitHeight(int32_t height)
{
    panelHeight = height;
    // In the narrow form the format's group stands its title clear of the output group's edge above
    // it where the panel has the room, and as close as kNarrowFormatGap where it has not.
    if (narrow && formatGroup != nullptr) {
        const OriginSize frame = formatGroup->Frame();
        const int32_t closest = PanelFrameAt(origin, narrowFormatFrame).top;
        const int32_t top = std::max(closest, std::min(closest + kNarrowTitleRoom - kNarrowFormatGap,
                                                       panelHeight - 2 - int32_t(frame.height)));
        if (top != frame.top)
            formatGroup->SetFrame(OriginSize{int16_t(top), frame.left, frame.height, frame.width});
    }
    for (GroupBox* group : Groups()) {
        if (group == nullptr)
            continue;
        const OriginSize frame = group->Frame();
        group->SetVisible(frame.top + frame.height + 2 <= panelHeight);
    }
    const OriginSize button = exportButton->Frame();
    exportButton->SetVisible(button.top + button.height <= panelHeight);
}

}  // namespace vek
