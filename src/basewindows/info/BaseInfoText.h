// BaseInfoText: the figures of the base info window as the plain text its Copy command puts on the clipboard.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vek {

class Base;
class TextWriter;
struct BaseInfoFigures;

// Writes, with the writer's field separator and line end, one line per figure (its label, a
// separator, its value): the base file's full path and an empty line; memory use, file size and file
// date; the card counts (cards, groups, lines, cards with a text, lines with a text, cards with
// notes) and the first and last card keys; a title line and one line per dimension up to the highest
// with components, then the totals, each with the used count, the count with hosts and the component
// count; the number of the base's open document windows; the saving rows (BaseInfoSavingRows).
// Sections are separated by an empty line and start with their heading.
void WriteBaseInfoText(TextWriter& writer, const Base& base, const BaseInfoFigures& figures);

// The date the base was last saved as the window shows it: the save time its file records, else the
// file's date, else text 4123 (a base never saved).
std::string BaseInfoSavedText(const BaseInfoFigures& figures);

// A row of a pane as the window draws it and the text writes it: the label's text number and the value.
struct BaseInfoRow {
    int32_t label;
    std::string value;
};

// A byte count with its unit, made afresh for each figure.
std::string BaseInfoByteSize(int64_t bytes);

// The rows of the file pane: the memory the base uses (4101) and the size of its file (4102).
constexpr size_t kBaseInfoFileRows = 2;
std::array<BaseInfoRow, kBaseInfoFileRows> BaseInfoFileRows(const BaseInfoFigures& figures);

// The rows of the saving pane: the date it was last saved (4122), the program that saved it (4124), the
// system (4125), and the computer and the user joined by " / " (4126). Who saved it is what the file's
// "##Characters" section records; a row whose file records nothing is empty.
constexpr size_t kBaseInfoSavingRows = 4;
std::array<BaseInfoRow, kBaseInfoSavingRows> BaseInfoSavingRows(const BaseInfoFigures& figures);

}  // namespace vek
