// TextLayout: the word wrap works in 1/1024 pixel and compares whole-pixel widths, so that a line
// never grows wider than its rectangle however its words add up.
#include "drawing/TextLayout.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/strings/Utf8.h"
#include "drawing/DrawingState.h"
#include "drawing/Fonts.h"
#include "drawing/TextShaper.h"

namespace vek {

namespace {

// A word ends before one of these...
bool EndsWordBefore(uint32_t c) { return c == 0 || c == ' ' || c == '\r' || c == '\n'; }

// ...or right after one of these.
bool EndsWordAfter(uint32_t c)
{
    // The symbols listed here stay at the end of the word before them, so a line may break just
    // after one, e.g. in a-b the first word is a-.
    switch (c) {
    case '&':
    case '<':
    case '=':
    case '>':
    case '-':
    case '*':
    case '+':
    case '/':
    case '\\':
    case '|':
    case 0x00AC:
    case 0x00B1:
    case 0x00F7:
    case 0x2013:
    case 0x2014:
    case 0x2248:
    case 0x2260:
        return true;
    default:
        return false;
    }
}

// The text up to its first NUL.
std::string_view UpToNul(std::string_view text)
{
    // Everything after the first NUL is ignored, so measuring, layout and drawing all see the same
    // text.
    size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Bytes of the line break at i (CR LF counts once).
int32_t BreakLength(std::string_view text, size_t i)
{
    // Returns 0 when i is past the end or not on a break, 2 for CR followed by LF, and 1 for a
    // lone CR or LF; LF followed by CR counts as two breaks.
    if (i >= text.size() || !IsBreak(text[i]))
        return 0;
    return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

// Fills one LineTable from the text in one of three modes chosen by LayoutTextLinesInStyle. Each
// line records its byte start, byte length and pixel width; once kMaxTextLines lines exist, Add
// drops further ones and every loop stops.
class Wrapper {
public:
    Wrapper(LineTable& table, std::string_view text, int32_t width, const ResolvedFont& font)
        : table(table), text(text), width(width), font(font), spaceUnits(MeasureTextUnits(font, " "))
    {
    }

    int64_t Units(size_t from, size_t to) const { return MeasureTextUnits(font, text.substr(from, to - from)); }
    // A line's width is its whole-pixel width plus one, e.g. text measuring 40 pixels gives 41; so
    // a line fits when its pixel width is below the rectangle's width, the test CutWord and
    // Forward use.
    static int32_t LineWidth(int64_t units) { return UnitsToPixels(units) + 1; }
    bool Full() const { return table.count >= kMaxTextLines; }

    void Add(size_t start, size_t end, int64_t units)
    {
        if (Full())
            return;
        table.lines[size_t(table.count++)] = TextLine{int32_t(start), int32_t(end - start), LineWidth(units)};
    }

    // The end of the word at `from`.
    size_t WordEnd(size_t from) const
    {
        // Walks UTF-8 characters from `from`; returns the position before a space, CR, LF or NUL,
        // or just after a word-ending symbol. For ab c it returns 2, and if `from` is already on a
        // space the word is empty.
        const char* p = text.data() + from;
        const char* end = text.data() + text.size();
        while (p < end) {
            const char* at = p;
            uint32_t c = Utf8NextCharIn(p, end);
            if (EndsWordBefore(c))
                return size_t(at - text.data());
            if (EndsWordAfter(c))
                return size_t(p - text.data());
        }
        return text.size();
    }

    // Cuts a word wider than the rectangle into pieces each narrower than it (at least one
    // character each); returns the units of the last piece, which stays the current line.
    int64_t CutWord(size_t from, size_t to)
    {
        // Each pass takes the longest piece of the rest that is narrower than the rectangle. low
        // starts at the first boundary, so a single character wider than the rectangle still makes
        // a piece of its own and the loop always advances.
        int64_t lastUnits = 0;
        while (from < to && !Full()) {
            // Character boundaries of the rest, found by a binary search on the piece's width.
            std::vector<size_t> bounds;
            for (size_t p = from; p < to;) {
                p = size_t(Utf8BoundaryAfter(text.substr(0, to), int32_t(p) + 1));
                bounds.push_back(p);
            }
            size_t low = 0;
            size_t high = bounds.size() - 1;
            // Shortcut when the whole rest fits. Example: width 10 and 4-pixel characters over
            // abcdef give boundary widths 4, 8, 12 and on; the search stops at 8, so the piece is
            // ab and the next pass starts at c.
            if (UnitsToPixels(Units(from, bounds[high])) < width)
                low = high;
            while (low < high) {
                size_t mid = (low + high + 1) / 2;
                if (UnitsToPixels(Units(from, bounds[mid])) < width)
                    low = mid;
                else
                    high = mid - 1;
            }
            size_t cut = bounds[low];
            lastUnits = Units(from, cut);
            Add(from, cut, lastUnits);
            from = cut;
        }
        return lastUnits;
    }

    void Forward()
    {
        // paragraphStart forces the next word to begin a new line; it is true at the start of the
        // text and after each line break, so every paragraph opens a line of its own.
        size_t pos = 0;
        bool paragraphStart = true;
        int64_t lineUnits = 0;
        while (!Full()) {
            size_t spaces = pos;
            while (pos < text.size() && text[pos] == ' ')
                ++pos;
            // A run of spaces is priced as its count times the width of one space rather than
            // measured as text.
            int64_t spacesUnits = int64_t(pos - spaces) * spaceUnits;
            if (pos >= text.size()) {
                // Trailing spaces make a line only when they open a paragraph, so a text ending in
                // a break ends with an empty or blank line, e.g. abc followed by LF gives two
                // lines.
                if (paragraphStart)
                    Add(spaces, pos, spacesUnits);
                return;
            }
            size_t wordStart = pos;
            pos = WordEnd(pos);
            int64_t wordUnits = Units(wordStart, pos);
            // A new line begins at each paragraph's first word and whenever the spaces and the
            // word would push the current line past the rectangle.
            if (paragraphStart || LineWidth(lineUnits + spacesUnits + wordUnits) > width) {
                // A word alone wider than the rectangle is cut into pieces and the last piece
                // stays the current line, so following words can join it; the spaces before the
                // word are in no piece.
                if (UnitsToPixels(wordUnits) > width - 1) {
                    if (paragraphStart && pos > wordStart)
                        lineUnits = CutWord(wordStart, pos);
                    else if (pos > wordStart)
                        lineUnits = CutWord(wordStart, pos);
                } else if (paragraphStart) {
                    // A paragraph's first line keeps the spaces before its first word; a blank
                    // paragraph lands here with an empty word and still makes a line.
                    Add(spaces, pos, spacesUnits + wordUnits);
                    lineUnits = spacesUnits + wordUnits;
                } else if (pos > wordStart) {
                    // A line that wraps drops the spaces before its first word, since it starts at
                    // wordStart.
                    Add(wordStart, pos, wordUnits);
                    lineUnits = wordUnits;
                }
            } else if (pos > wordStart) {
                // The current line is the table's last one; it is extended in place to end at pos,
                // its width growing by the spaces and the word. A line always exists here because
                // each paragraph's first word took the branch above.
                TextLine& line = table.lines[size_t(table.count - 1)];
                lineUnits += spacesUnits + wordUnits;
                line.length = int32_t(pos) - line.start;
                line.width = LineWidth(lineUnits);
            }
            paragraphStart = false;
            // WordEnd stops in front of a break, so the break is seen here right after the word
            // and consumed whole, CR LF as one.
            if (int32_t n = BreakLength(text, pos); n > 0) {
                pos += size_t(n);
                paragraphStart = true;
            }
        }
    }

    // Right-and-bottom alignment: each paragraph is wrapped from its last word back, so that the
    // last line of the text is full; the lines come out last first.
    void Backward()
    {
        struct Word {
            size_t spaces;  // start of the spaces before the word
            size_t start;
            size_t end;
        };
        // Paragraphs from the last to the first.
        std::vector<std::pair<size_t, size_t>> paragraphs;
        // Splits the text at breaks; a text ending in a break gets an empty last paragraph, and an
        // empty text one empty paragraph.
        for (size_t start = 0;;) {
            size_t end = start;
            while (end < text.size() && !IsBreak(text[end]))
                ++end;
            paragraphs.emplace_back(start, end);
            if (end >= text.size())
                break;
            start = end + size_t(BreakLength(text, end));
        }
        std::vector<Word> words;
        for (size_t p = paragraphs.size(); p-- > 0 && !Full();) {
            auto [from, to] = paragraphs[p];
            words.clear();
            for (size_t pos = from; pos < to;) {
                size_t spaces = pos;
                while (pos < to && text[pos] == ' ')
                    ++pos;
                size_t start = pos;
                // Spaces at the end of a paragraph become a last word with start equal to end, so
                // they count in the gap before it and stay on the paragraph's last line; for ab
                // followed by two spaces the line is all four bytes.
                pos = pos < to ? std::min(WordEnd(pos), to) : pos;
                words.push_back(Word{spaces, start, pos});
            }
            if (words.empty()) {
                // A paragraph with no characters still takes one empty line at its start.
                Add(from, from, 0);
                continue;
            }
            size_t lineStart = words.back().start;
            size_t lineEnd = words.back().end;
            int64_t lineUnits = Units(lineStart, lineEnd);
            // Words are taken from the last back; when the gap and the earlier word would make the
            // line too wide, the line so far is emitted and the earlier word starts the next one,
            // the spaces between them belonging to neither line.
            for (size_t i = words.size() - 1; i-- > 0 && !Full();) {
                int64_t wordUnits = Units(words[i].start, words[i].end);
                // The gap is the number of bytes between the two words, priced as spaces.
                int64_t gap = int64_t(words[i + 1].start - words[i].end) * spaceUnits;
                if (LineWidth(lineUnits + gap + wordUnits) > width) {
                    Add(lineStart, lineEnd, lineUnits);
                    lineStart = words[i].start;
                    lineEnd = words[i].end;
                    lineUnits = wordUnits;
                } else {
                    lineStart = words[i].start;
                    lineUnits += gap + wordUnits;
                }
            }
            // The paragraph's first line keeps its leading spaces.
            if (lineStart == words.front().start && words.front().spaces < lineStart) {
                lineUnits += int64_t(lineStart - words.front().spaces) * spaceUnits;
                lineStart = words.front().spaces;
            }
            // Only this line, the paragraph's first, is cut here when it is wider than the
            // rectangle.
            if (UnitsToPixels(lineUnits) > width - 1)
                ReversedCut(lineStart, lineEnd);
            else
                Add(lineStart, lineEnd, lineUnits);
        }
        // Lines were emitted last paragraph first and each paragraph from its end, so one reversal
        // of the whole table gives reading order.
        std::reverse(table.lines.begin(), table.lines.begin() + table.count);
    }

    // A line too wide for the rectangle in the backward wrap: its pieces, last piece first.
    void ReversedCut(size_t from, size_t to)
    {
        // CutWord adds its pieces in reading order; reversing just those pieces puts them in the
        // same last-first order as the other backward lines, so the final reversal in Backward
        // restores them.
        int32_t first = table.count;
        CutWord(from, to);
        std::reverse(table.lines.begin() + first, table.lines.begin() + table.count);
    }

    void Unwrapped()
    {
        // No wrapping: one line per paragraph whatever its width, with the same CR LF handling as
        // the other modes.
        size_t start = 0;
        while (!Full()) {
            size_t end = start;
            while (end < text.size() && !IsBreak(text[end]))
                ++end;
            Add(start, end, Units(start, end));
            if (end >= text.size())
                return;
            start = end + size_t(BreakLength(text, end));
        }
    }

private:
    LineTable& table;
    std::string_view text;
    int32_t width;
    const ResolvedFont& font;
    int64_t spaceUnits;
};

// Both dereference the view of the drawing state.
ResolvedFont CurrentFont() { return ResolveTextFont(GetDrawingState().view->style); }
uint16_t CurrentFlags() { return GetDrawingState().view->style.flags; }

}  // namespace

int32_t MeasureTextWidth(const char* text, int32_t n)
{
    // A null text or a count below 1 measures 0.
    if (text == nullptr || n < 1)
        return 0;
    return UnitsToPixels(MeasureTextUnits(CurrentFont(), std::string_view(text, size_t(n))));
}

int32_t LayoutTextLines(LineTable& table, std::string_view text, const Rect& rect)
{
    return LayoutTextLinesInStyle(table, text, rect, GetDrawingState().view->style);
}

int32_t LayoutTextLinesInStyle(LineTable& table, std::string_view text, const Rect& rect, const TextStyle& style)
{
    // Text past the first NUL is cut off here, before any measuring.
    text = UpToNul(text);
    ResolvedFont font = ResolveTextFont(style);
    uint16_t flags = style.flags;
    table.count = 0;
    table.rect = rect;
    int32_t width = rect.Width();
    Wrapper wrapper(table, text, width, font);
    // Without the wrap flag each paragraph is one line; wrapping into a rect under 5 pixels wide
    // gives no lines at all. Only right and bottom together select the backward wrap; right alone
    // wraps forward and is aligned when drawn.
    if ((flags & kTextWrap) == 0)
        wrapper.Unwrapped();
    else if (width < 5)
        table.count = 0;
    else if ((flags & (kAlignRight | kAlignBottom)) == (kAlignRight | kAlignBottom))
        wrapper.Backward();
    else
        wrapper.Forward();
    // Vertical alignment moves only table.rect.top; e.g. top 0, bottom 100 and 30 pixels of lines
    // put the top at 35 when centred and at 70 when bottom-aligned. The centring sum is taken in
    // int32_t before halving.
    int32_t height = table.count * font.lineHeight;
    if ((flags & kAlignBottom) != 0)
        table.rect.top = ClampCoordinate(rect.bottom - height);
    else if ((flags & kAlignCenterV) != 0)
        table.rect.top = ClampCoordinate((int32_t(rect.top) + rect.bottom - height) / 2);
    return table.count;
}

void FitRectToText(Rect& rect, std::string_view text)
{
    auto table = std::make_unique<LineTable>();
    // The text is laid out in the rect's current width, so the width given in decides where lines
    // wrap; the rect then takes the widest line's width and the number of lines times the line
    // height.
    LayoutTextLines(*table, text, rect);
    int32_t widest = 0;
    for (int32_t i = 0; i < table->count; ++i)
        widest = std::max(widest, table->lines[size_t(i)].width);
    rect.right = ClampCoordinate(rect.left + widest);
    rect.bottom = ClampCoordinate(rect.top + table->count * CurrentFont().lineHeight);
}

namespace {

// Draws one line's bytes [from, to) from x, split by the style runs.
void DrawLineRuns(DrawingPort& port, const ResolvedFont& font, std::string_view text, size_t from, size_t to, double x,
                  double baseline, std::span<const StyleRun> runs)
{
    // Runs must come in ascending start order: the scan below takes the last run starting at or
    // before pos and stops at the first that starts later, which also ends the piece.
    if (runs.empty()) {
        DrawTextRun(port, font, text.substr(from, to - from), x, baseline);
        return;
    }
    RgbColor fore = port.ForeColor();
    size_t pos = from;
    while (pos < to) {
        // The run in force at pos and where the next one starts.
        const StyleRun* current = nullptr;
        size_t next = to;
        // Example: runs at 0 and 5, line bytes 2 to 9: the first piece is 2 to 5 in run 0, the
        // second 5 to 9 in run 1. Before the first run starts, the line's own font and colour are
        // used.
        for (const StyleRun& run : runs) {
            if (run.start <= int32_t(pos))
                current = &run;
            else {
                next = std::min(next, size_t(std::max(run.start, 0)));
                break;
            }
        }
        ResolvedFont runFont = font;
        if (current != nullptr) {
            // A run changes only the face, masked by kFaceMask, and the colour, looked up in the
            // colour table.
            runFont.face = current->face & kFaceMask;
            port.SetForeColor(TableColor(current->color));
        }
        std::string_view piece = text.substr(pos, next - pos);
        DrawTextRun(port, runFont, piece, x, baseline);
        // x advances by the piece's exact width in fractional pixels, so rounding does not add up
        // over many runs; the colour is put back after each piece.
        x += double(MeasureTextUnits(runFont, piece)) / kTextUnitsPerPixel;
        port.SetForeColor(fore);
        pos = next;
    }
}

}  // namespace

void DrawTextInRect(const Rect& rect, std::string_view text, std::span<const StyleRun> runs)
{
    DrawingState& state = GetDrawingState();
    DrawingPort* port = state.port;
    if (port == nullptr)
        return;
    // Drawing is clipped to the part of rect inside the port's clip; the port's clip is saved for
    // restoring at the end, and nothing is drawn when the two do not overlap.
    Region savedClip = port->Clip();
    Region clip(savedClip);
    IntersectRegionWithRect(clip, rect);
    if (clip.IsEmpty())
        return;
    port->SetClip(clip);
    text = UpToNul(text);
    ResolvedFont font = CurrentFont();
    uint16_t flags = CurrentFlags();
    // Text with no wrap flag and no breaks is drawn as one line, without layout.
    bool single = (flags & kTextWrap) == 0 && text.find_first_of("\r\n") == std::string_view::npos;
    if (single) {
        int32_t width = UnitsToPixels(MeasureTextUnits(font, text));
        // Right alignment ends the text at rect.right, centring halves the spare room rounding up,
        // and left alignment starts one pixel in; e.g. left 0, right 100 and 41 pixels of text
        // start at 30 when centred.
        int32_t x = (flags & kAlignRight) != 0      ? rect.right - width
                    : (flags & kAlignCenterH) != 0 ? (int32_t(rect.left) + rect.right - width + 1) / 2
                                                   : rect.left + 1;
        // y is the baseline: the line's top plus the font's ascent, the top being one line height
        // above the bottom, centred, or rect.top.
        int32_t y = (flags & kAlignBottom) != 0    ? rect.bottom - font.lineHeight + font.ascent
                    : (flags & kAlignCenterV) != 0 ? (int32_t(rect.top) + rect.bottom - font.lineHeight) / 2 + font.ascent
                                                   : rect.top + font.ascent;
        DrawLineRuns(*port, font, text, 0, text.size(), x, y, runs);
    } else {
        auto table = std::make_unique<LineTable>();
        LayoutTextLines(*table, text, rect);
        Rect visible = clip.Bounds();
        for (int32_t i = 0; i < table->count; ++i) {
            const TextLine& line = table->lines[size_t(i)];
            int32_t top = table->rect.top + i * font.lineHeight;
            // Lines run downwards, so once one starts below the visible bounds the rest are
            // skipped too; lines wholly above are passed over.
            if (top >= visible.bottom)
                break;
            if (top + font.lineHeight <= visible.top)
                continue;
            // line.width is pixels plus one, so right - line.width + 1 ends a right-aligned line
            // at rect.right as in the single-line case.
            int32_t x = (flags & kAlignRight) != 0      ? rect.right - line.width + 1
                        : (flags & kAlignCenterH) != 0 ? (int32_t(rect.left) + rect.right - line.width) / 2
                                                       : rect.left + 1;
            DrawLineRuns(*port, font, text, size_t(line.start), size_t(line.start + line.length), x, top + font.ascent,
                         runs);
        }
    }
    port->SetClip(savedClip);
    if (state.patternUsed) {
        // Grey the text on a device without colour: clear the pattern's bits over it.
        PenPattern pattern = ColorPattern(state.view->fore);
        if (state.view->back != kColorBlack) {
            for (uint8_t& row : pattern)
                row = uint8_t(~row);
        }
        PenPattern savedPattern = port->GetPenPattern();
        PenMode savedMode = port->GetPenMode();
        // The pattern is laid in Bic mode over the whole rect under the same clip as the text,
        // then mode, pattern and clip are put back.
        port->SetClip(clip);
        port->SetPenPattern(AlignPattern(pattern, state.phase));
        port->SetPenMode(PenMode::Bic);
        port->PaintRect(rect);
        port->SetPenMode(savedMode);
        port->SetPenPattern(savedPattern);
        port->SetClip(savedClip);
    }
}

int32_t TextOffsetAtWidth(std::string_view text, int32_t x)
{
    // Three pixels of slack on each side: more than 3 pixels left of the text is before its start,
    // more than 3 past its end is after it. With a 50-pixel text, x = 52 gives the full length and
    // x = 60 gives kOffsetAfterEnd.
    if (x < -3)
        return kOffsetBeforeStart;
    ResolvedFont font = CurrentFont();
    int32_t whole = UnitsToPixels(MeasureTextUnits(font, text));
    if (whole <= x + 3)
        return x - 3 > whole ? kOffsetAfterEnd : int32_t(text.size());
    // Otherwise a binary search over the character boundaries, starting with 0, finds the longest
    // prefix no wider than x + 3.
    std::vector<int32_t> bounds{0};
    for (int32_t p = 0; p < int32_t(text.size());) {
        p = Utf8BoundaryAfter(text, p + 1);
        bounds.push_back(p);
    }
    size_t low = 0;
    size_t high = bounds.size() - 1;
    while (low < high) {
        size_t mid = (low + high + 1) / 2;
        if (UnitsToPixels(MeasureTextUnits(font, text.substr(0, size_t(bounds[mid])))) <= x + 3)
            low = mid;
        else
            high = mid - 1;
    }
    return bounds[low];
}

std::string TextCutAtLeft(std::string_view text, int32_t width)
{
    constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // "−"
    text = UpToNul(text);
    ResolvedFont font = CurrentFont();
    auto measure = [&font](std::string_view part) { return UnitsToPixels(MeasureTextUnits(font, part)); };
    if (measure(text) <= width)
        return std::string(text);
    // A negative figure keeps its sign before the mark: its end alone would read as a positive figure.
    const size_t signLength = text.starts_with('-') ? 1 : text.starts_with(kMinusSign) ? kMinusSign.size() : 0;
    const std::string head = std::string(text.substr(0, signLength)) + std::string(kTextCutMark);
    // The character boundaries where the shown end may start; a later start leaves a narrower text.
    std::vector<int32_t> starts;
    // Candidate starts run from one character past the sign up to the last character, so at least
    // one character after the sign is always dropped.
    for (int32_t p = Utf8BoundaryAfter(text, int32_t(signLength) + 1); p < int32_t(text.size());
         p = Utf8BoundaryAfter(text, p + 1))
        starts.push_back(p);
    auto shown = [&](size_t i) {
        std::string_view end = text.substr(size_t(starts[i]));
        // A blank right after the mark only widens it.
        while (!end.empty() && end.front() == ' ')
            end.remove_prefix(1);
        return head + std::string(end);
    };
    // Searches for the first start whose shown text fits, which keeps the longest end; when none
    // fits, the sign and the mark alone are returned.
    size_t low = 0;
    size_t high = starts.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (measure(shown(mid)) <= width)
            high = mid;
        else
            low = mid + 1;
    }
    return low < starts.size() ? shown(low) : head;
}

std::string TextCutAtRight(std::string_view text, int32_t width)
{
    text = UpToNul(text);
    ResolvedFont font = CurrentFont();
    auto measure = [&font](std::string_view part) { return UnitsToPixels(MeasureTextUnits(font, part)); };
    if (measure(text) <= width)
        return std::string(text);
    // The character boundaries where the shown start may end; an earlier end leaves a narrower text.
    std::vector<int32_t> ends;
    // Candidate ends run from after the first character to before the last, so at least one
    // character is dropped and the shortest start keeps one character.
    for (int32_t p = Utf8BoundaryAfter(text, 1); p < int32_t(text.size()); p = Utf8BoundaryAfter(text, p + 1))
        ends.push_back(p);
    auto shown = [&](size_t i) {
        std::string_view start = text.substr(0, size_t(ends[i]));
        // A blank right before the mark only widens it.
        while (!start.empty() && start.back() == ' ')
            start.remove_suffix(1);
        return std::string(start) + std::string(kTextCutMark);
    };
    // The longest start that fits: the last i whose text fits, found from the shortest up.
    size_t low = 0;
    size_t high = ends.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (measure(shown(mid)) <= width)
            low = mid + 1;
        else
            high = mid;
    }
    // If even the first character with the mark is too wide, the mark alone is returned.
    return low > 0 ? shown(low - 1) : std::string(kTextCutMark);
}

int32_t TextOffsetAtPoint(const Rect& rect, std::string_view text, Point point)
{
    // Points above or below the rect fall outside the text at once, before any layout.
    if (point.v < rect.top)
        return kOffsetBeforeStart;
    if (point.v >= rect.bottom)
        return kOffsetAfterEnd;
    text = UpToNul(text);
    auto table = std::make_unique<LineTable>();
    LayoutTextLines(*table, text, rect);
    ResolvedFont font = CurrentFont();
    int32_t dy = int32_t(point.v) - table->rect.top;
    if (dy < 0)
        return kOffsetBeforeStart;
    int32_t index = dy / font.lineHeight;
    if (index >= table->count)
        return kOffsetAfterEnd;
    const TextLine& line = table->lines[size_t(index)];
    // The line's left edge matches DrawTextInRect's for right and left alignment.
    int32_t lineLeft = (CurrentFlags() & kAlignRight) != 0 ? rect.right - line.width + 1 : rect.left + 1;
    int32_t offset = TextOffsetAtWidth(text.substr(size_t(line.start), size_t(line.length)), point.h - lineLeft);
    // Left of any line but the first gives that line's start, and past the end of any line but the
    // last gives that line's end; only the first and last lines report positions outside the text.
    if (offset == kOffsetBeforeStart)
        return index > 0 ? line.start : kOffsetBeforeStart;
    if (offset == kOffsetAfterEnd)
        return index < table->count - 1 ? line.start + line.length : kOffsetAfterEnd;
    return line.start + offset;
}

void TextPointAtOffset(Point& out, const Rect& rect, std::string_view text, int32_t offset)
{
    text = UpToNul(text);
    int32_t n = int32_t(text.size());
    // The before-start and after-end markers and offsets past the end become real offsets, and
    // negative ones become 0.
    if (offset == kOffsetBeforeStart)
        offset = 0;
    else if (offset == kOffsetAfterEnd || offset > n)
        offset = n;
    offset = std::max(offset, 0);
    auto table = std::make_unique<LineTable>();
    LayoutTextLines(*table, text, rect);
    ResolvedFont font = CurrentFont();
    int32_t index = 0;
    // Takes the last line starting at or before the offset, so an offset at a wrap point lands at
    // the start of the next line rather than the end of the one before; with no lines, an empty
    // line at index 0 is used.
    for (int32_t i = 0; i < table->count; ++i) {
        if (table->lines[size_t(i)].start <= offset)
            index = i;
    }
    TextLine line = table->count > 0 ? table->lines[size_t(index)] : TextLine{};
    int32_t inLine = std::clamp(offset - line.start, 0, line.length);
    std::string_view lineText = text.substr(size_t(line.start), size_t(line.length));
    int32_t h;
    // Right-aligned text measures back from rect.right by the width of the rest of the line; other
    // text measures forward from rect.left by the width before the offset.
    if ((CurrentFlags() & kAlignRight) != 0)
        h = rect.right - UnitsToPixels(MeasureTextUnits(font, lineText.substr(size_t(inLine))));
    else
        h = rect.left + UnitsToPixels(MeasureTextUnits(font, lineText.substr(0, size_t(inLine))));
    out.h = ClampCoordinate(h);
    // v is the baseline of the line: its top plus the font's ascent.
    out.v = ClampCoordinate(font.ascent + table->rect.top + index * font.lineHeight);
}

void MakeTextEditStyle(const TextStyle& style, const Rect& rect, EditTextStyle& out)
{
    ResolvedFont font = ResolveTextFont(style);
    out.family = font.family;
    out.size = font.size;
    out.face = font.face;
    out.ascent = font.ascent;
    out.lineHeight = font.lineHeight;
    // Centre is checked before right, so a style with both flags is centred.
    out.justification = (style.flags & kAlignCenterH) != 0 ? EditJustification::Center
                        : (style.flags & kAlignRight) != 0 ? EditJustification::Right
                                                           : EditJustification::Left;
    out.wordWrap = (style.flags & kTextWrap) != 0;
    out.destination = rect;
    out.view = rect;
    // Without word wrap the destination is widened by 9999 pixels on the side away from the
    // justification: to the right for left, to the left for right, and on both sides when centred.
    if (!out.wordWrap) {
        if (out.justification == EditJustification::Left)
            out.destination.right = ClampCoordinate(rect.right + 9999);
        else if (out.justification == EditJustification::Right)
            out.destination.left = ClampCoordinate(rect.left - 9999);
        else
            OutsetRectHV(out.destination, 9999, 0);
    }
    // For right justification the view reaches one pixel past rect.right.
    if (out.justification == EditJustification::Right)
        out.view.right = ClampCoordinate(rect.right + 1);
}

}  // namespace vek
