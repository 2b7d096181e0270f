// FieldPartRow: the column of fields that edits one part of a field definition.
#pragma once

#include <cstdint>

#include "gui/Control.h"

namespace vek {

class ImportPreviewWindow;
class PushButton;
class TextField;
struct FieldDefinition;

// One part of the field definition shown on an import setup page: number fields 1 (field number,
// shown only for a separated layout), 2 (begin) and 3 (end), 17 pixels apart, and 20 below them
// field 4 (text T) or field 5 (text S) when the page shows that text. The last column is 42 pixels
// wider and holds button 6 "+" (appends an empty part) and, while there is more than one part,
// button 7 "-" (removes the last part). Edits store into the part at once: a field number above
// 1023 or a position above 4095 stores 0. Every edit marks the fields mode for recounting; "+" and
// "-" ask the window to rebuild its page at its next idle turn (the page's rows go then).
class FieldPartRow final : public Control {
public:
    static constexpr int32_t kWidth = 56;
    static constexpr int32_t kHeight = 73;
    static constexpr int32_t kSpacing = 60;
    static constexpr int32_t kLastExtraWidth = 42;
    enum FieldId : int32_t { kFieldNumber = 1, kBegin = 2, kEnd = 3, kTextT = 4, kTextS = 5, kAddPart = 6, kRemovePart = 7 };

    // Where the row stands and what it shows.
    struct Place {
        int32_t controlId = 0;
        int32_t part = 0;
        bool last = false;
        bool removable = false;
        bool separated = true;
        bool showTextT = false;
        bool showTextS = false;
    };

    FieldPartRow(ImportPreviewWindow& window, Pane& page, FieldDefinition& definition, const Place& place);
    ~FieldPartRow() override;

    CommandTarget* ControlChanged(Control& control) override;
    CommandTarget* TargetChanged(CommandTarget* target, int32_t code) override;
    CommandTarget* ControlCommand(Control& control) override;

    int32_t Part() const { return place.part; }
    // The window is going before its pages: the row no longer calls it.
    void ForgetWindow() { window = nullptr; }
    TextField* Field(int32_t id) const;

private:
    // The text of one of the row's fields into the part; false for another control.
    bool StoreField(const Control& control);

    ImportPreviewWindow* window;
    FieldDefinition& definition;
    Place place;
    TextField* fields[5] = {};
};

}  // namespace vek
