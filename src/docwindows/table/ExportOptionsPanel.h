// ExportOptionsPanel: the export options' controls in a table window's panel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "drawing/Geometry.h"

namespace vek {

class CheckBox;
class Control;
class EncodingPopup;
class GroupBox;
class PopupButton;
class PushButton;
class SeparatorPopup;
class String;
class TableWindow;
class TextField;
struct ExportOptions;
struct PopupItemRecord;

// Item ids of the panel's controls.
namespace export_item {
constexpr int32_t kPictureGroup = 327;
constexpr int32_t kPictureWidth = 328;
constexpr int32_t kPictureHeight = 329;
constexpr int32_t kExportButton = 331;
constexpr int32_t kTextGroup = 332;
constexpr int32_t kTextOption = 333;
constexpr int32_t kHtmlGroup = 334;
constexpr int32_t kNamedEntities = 335;
constexpr int32_t kColumnWidths = 336;
constexpr int32_t kSeparatorGroup = 313;
constexpr int32_t kFirstSeparator = 314;  // 314-318: decimal, thousands, field, quote, line end
constexpr int32_t kStripQuotes = 319;
constexpr int32_t kContentGroup = 320;
constexpr int32_t kFirstContentBox = 321;  // 321-326: title, notes, definition, column titles, headers, data rows
constexpr int32_t kEncoding = 361;
constexpr int32_t kFormat = 362;
}  // namespace export_item

// A picture size below this switches the size off (the window's own size is used).
constexpr int32_t kSmallestPictureSize = 48;

// The controls that show the window's ExportOptions and write every change straight back into them,
// so that the export writes, and the template stores, what the panel shows. Five groups side by
// side: what is exported (title, notes, definition, column titles, header rows, data rows), the
// separators (decimal, thousands, field, quote, line end, and removing quotes), the output
// (encoding and format) with the group of the chosen format below it (texts for spreadsheets in the
// components and component-functions windows' text exports; named entities and column widths in
// HTML), and the picture size with the export button. Where the window leaves the panel less room
// than kWidth, a narrow form takes three columns as wide as the language's captions need.
//
// The controls are the window's children; the panel keeps pointers to them and destroys them with
// itself. Nothing here draws: a hidden window builds, binds and exports through the panel as a
// shown one does.
class ExportOptionsPanel {
public:
    static constexpr int32_t kWidth = 690;
    static constexpr int32_t kHeight = 140;
    static constexpr int32_t kContentBoxCount = 6;
    static constexpr int32_t kSeparatorCount = 5;

    // The controls with the top left at `at` (window coordinates), showing the window's options.
    ExportOptionsPanel(TableWindow& window, Point at);
    ~ExportOptionsPanel();
    ExportOptionsPanel(const ExportOptionsPanel&) = delete;
    ExportOptionsPanel& operator=(const ExportOptionsPanel&) = delete;

    // Shows the options as they stand (after they were set from elsewhere, such as a template).
    void Load();
    // The window's handlers hand their controls here first; each answers whether it was the panel's.
    bool ControlChanged(Control& control);
    bool PopupNotify(PopupItemRecord& record);
    // A picture size below kSmallestPictureSize is stored as 0 and shown empty.
    bool FormatControlText(String& text, Control& control);
    bool IsExportButton(const Control& control) const;
    // The group of the options' format replaces the one that no longer applies.
    void FormatChanged();
    // A group whose bottom lies below the panel's bottom is hidden (a collapsed panel shows none).
    void FitHeight(int32_t panelHeight);

    CheckBox& ContentBox(int32_t index) const { return *contentBoxes[size_t(index)]; }
    SeparatorPopup& Separator(int32_t index) const { return *separators[size_t(index)]; }
    CheckBox& StripQuotesBox() const { return *stripQuotes; }
    EncodingPopup& Encoding() const { return *encoding; }
    PopupButton& Format() const { return *format; }
    TextField& PictureField(int32_t index) const { return *pictureFields[size_t(index)]; }
    PushButton& ExportButton() const { return *exportButton; }
    // Null while the format has no group of its own.
    CheckBox* TextOptionBox() const { return textOption; }
    CheckBox* NamedEntitiesBox() const { return namedEntities; }
    CheckBox* ColumnWidthsBox() const { return columnWidths; }
    GroupBox* FormatGroup() const { return formatGroup; }
    // Every group, in order: content, separators, output, picture, and the format's (may be null; the
    // narrow form has no picture group: the picture size is a row of the output group).
    std::array<GroupBox*, 5> Groups() const { return {contentGroup, separatorGroup, outputGroup, pictureGroup, formatGroup}; }

private:
    ExportOptions& Options() const;
    bool* ContentFlag(int32_t index) const;
    void BuildFormatGroup();
    // The narrow form, for a panel with less room than kWidth: see the layout's constants.
    void BuildNarrow(int32_t room);
    void ShowPictureSize(TextField& field, int32_t size);

    TableWindow& window;
    Point origin;
    int32_t panelHeight = 0x7fff;
    bool narrow = false;
    // Where the narrow form puts the format's group (its height follows the format).
    OriginSize narrowFormatFrame{};
    // The separator popups keep 16-bit codes; the options take them on every change.
    std::array<uint16_t, kSeparatorCount> separatorCodes{};
    GroupBox* contentGroup = nullptr;
    GroupBox* separatorGroup = nullptr;
    GroupBox* outputGroup = nullptr;
    GroupBox* pictureGroup = nullptr;
    GroupBox* formatGroup = nullptr;
    std::array<CheckBox*, kContentBoxCount> contentBoxes{};
    std::array<SeparatorPopup*, kSeparatorCount> separators{};
    CheckBox* stripQuotes = nullptr;
    EncodingPopup* encoding = nullptr;
    PopupButton* format = nullptr;
    std::array<TextField*, 2> pictureFields{};
    PushButton* exportButton = nullptr;
    CheckBox* textOption = nullptr;
    CheckBox* namedEntities = nullptr;
    CheckBox* columnWidths = nullptr;
};

}  // namespace vek
