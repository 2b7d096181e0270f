# Figures as a person reads them: whole in their columns, current after a card is saved, and no empty
# row between a card and its lines. Sourced by scenarios.sh, whose helpers it uses (and those of
# charts-and-questions.sh, analysis-windows.sh and pictures.sh).

# The window's own rectangle on the screen, without the window manager's frame: "LEFT TOP WIDTH HEIGHT".
window_content() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                           /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}

# A picture of the window's content (its own pixels, the frame left out) as the file given.
content_picture() {
  local left top width height
  read -r left top width height <<<"$(window_content "$1")"
  sleep 0.5
  "$shot" "$2" --crop "$left" "$top" "$width" "$height" || fail "no picture $2"
}

# The example with every amount times 100 000: its sums run to ten digits.
ten_digit_base() {
  perl -pe 's/(^|\r)L(-?[0-9.]+)/$1 . "L" . ($2 * 100000)/ge' "$1" >"$2"
}

# Reads a window's picture (PNG) against the table it exported (TEXT): in each row of the grid (a band
# of ink in the first column) the ink of each figure's cell falls into as many separate marks as the
# figure has groups of digits (its sign with the first), the first clear of the cell's left edge.
# COLUMNS names the exported columns that hold figures: "1-" every column after the first, else
# indexes separated by commas (negative ones counted from the row's end). Prints a line a cell:
# "whole" or "CUT", the row's top, the cell's left, the marks, the groups, the first ink's offset and
# the figure.
figures_in_picture() {
  png_python "$1" "
import re
exported = [line.rstrip('\\n').split('\\t') for line in open('$2', encoding='utf-8')]
wanted = '$3'
def figureColumns(row):
    if wanted == '1-':
        return list(range(1, len(row)))
    return [c if c >= 0 else len(row) + c for c in map(int, wanted.split(','))]
# The exported rows of the grid: each figure with its column.
figures = [[(i, r[i]) for i in figureColumns(r) if 0 < i < len(r)] for r in exported if len(r) > 1]
figures = [r for r in figures if any(ch.isdigit() for _, f in r for ch in f)]
ink = lambda x, y: sum(int(pixel(x, y)[i:i + 2], 16) * w for i, w in ((0, 299), (2, 587), (4, 114))) < 200000
grey = lambda x, y: pixel(x, y) == '808080'
# The header's foot: the long grey line above the white of the rows; the columns' right edges are the grey lines
# standing in the header just above it (a grey pixel of a title's letters is none).
white = lambda y: sum(pixel(x, y) == 'ffffff' for x in range(0, width - 30)) > width * 2 // 3
foot = min(y for y in range(100, height - 40) if sum(grey(x, y) for x in range(0, width - 30)) > width * 2 // 3
           and (white(y + 1) or white(y + 2)))
edges = [x for x in range(width) if all(grey(x, foot - d) for d in (3, 5, 7))]
cells = list(zip(edges, edges[1:]))
bands, y = [], foot + 2
while y < height - 20:
    if any(ink(x, y) for x in range(2, edges[0] - 4)):
        top = y
        while y < height - 20 and any(ink(x, y) for x in range(2, edges[0] - 4)):
            y += 1
        bands.append((top, y))
    y += 1
# A figure as the grid writes it: its integer digits in groups of three, the decimals with the last.
def groups(figure):
    digits = sum(ch.isdigit() for ch in re.split('[.,]', figure.strip())[0])
    return (digits + 2) // 3
# The runs of ink along a cell's row (a blank of 3 pixels or more between them: the blank between
# two groups), and how far its first ink stands from the cell's left edge.
def runs(left, right, top, bottom):
    columns = [any(ink(x, y) for y in range(top - 1, bottom + 1)) for x in range(left + 1, right)]
    count, gap = 0, 3
    for filled in columns:
        if filled:
            count, gap = count + (gap >= 3), 0
        else:
            gap += 1
    first = next((i for i, filled in enumerate(columns) if filled), len(columns))
    return count, first
print('rows', len(bands), 'exported', len(figures), 'columns', len(cells))
for (top, bottom), row in zip(bands, figures):
    for i, figure in row:
        if i - 1 >= len(cells):
            continue
        left, right = cells[i - 1]
        count, first = runs(left, right, top, bottom)
        whole = count == groups(figure) and first >= 4
        print('whole' if whole else 'CUT', top, left, count, groups(figure), first, figure)
"
}

# "Accounts by cost centre" on a base of ten-digit sums, its window at 900 x 600 and calculated: in
# every row the value cells show each figure of the exported table whole, sign and leading digits
# included. The picture's text is read as its glyphs: in each row of the grid (a band of ink in the
# title column) the ink right of the title column falls into as many separate marks as the row's
# figures have characters other than blanks. Before, the default columns of 84 pixels cut
# -1 250 000 000.00 to "250 000 000.00" with nothing to tell.
readonly figuresTitleColumnRight=222
scenario_figures_wider_than_their_column_are_whole() {
  ten_digit_base "$base" "$out/ten-digits.vkx"
  local base="$out/ten-digits.vkx" window found
  start || return 1
  open_accounts_by_cost_centre || return 1
  xdotool windowsize "$window" 900 600
  sleep 0.5
  activate "$window"
  keys Return  # Calculate, the default button
  sleep 1
  export_window_to "$window" "$dir/figures.txt" || return 1
  activate "$window"
  xdotool mousemove 1279 1023
  content_picture "$window" "$dir/figures.png" || return 1
  found=$(figures_in_picture "$dir/figures.png" "$dir/figures.txt" "1-") || { fail "the picture does not read"; return 1; }
  echo "$found" >"$dir/marks.txt"
  [ "$(echo "$found" | grep -c "^whole")" -gt 20 ] || { fail "too few figures found in the picture (see marks.txt)"; return 1; }
  echo "$found" | grep -q "^CUT" && fail "a figure is not shown whole: $(echo "$found" | grep "^CUT" | head -1) (see marks.txt)"
  alive || fail "vek died"
}

# The text pixels of a rectangle of a window's content ("LEFT TOP RIGHT BOTTOM"): prints "DARK GREY",
# the pixels of black text and those of the grey (808080) of stale figures.
text_pixels() {
  content_picture "$1" "$2" || return 1
  png_python "$2" "
left, top, right, bottom = map(int, '$3'.split())
dark = grey = 0
for y in range(top, min(bottom, height - 20)):
    for x in range(left, min(right, width - 20)):
        r, g, b = (int(pixel(x, y)[i:i + 2], 16) for i in (0, 2, 4))
        if max(r, g, b) < 100:
            dark += 1
        elif max(r, g, b) - min(r, g, b) < 12 and 112 <= r <= 144:
            grey += 1
print(dark, grey)
"
}

# "Sales by month" and "Sales by card" open and calculated; a card opened from "Sales by card", its
# line text edited and saved as the card window closes. With "Recalculate automatically" (the
# default) both windows show their figures again at once; without it (the preference "AutoRecalc"
# off) "Sales by month" keeps its figures, grey, and "Sales by card", whose rows named the saved card,
# says in its grid that its figures may be out of date. Before, both windows were blank until
# Calculate was pressed, ticked or not. The pictures months.png and cards.png show them.
readonly figuresGridArea="4 226 600 330"
card_saved_beside_open_analyses() {
  local automatic=$1 marker=Zebra$RANDOM months_pixels cards_pixels dark grey
  if [ "$automatic" = no ]; then
    mkdir -p "$dir/config/VEK"
    printf '##Preferences\rAutoRecalc\t-\r##End\r' >"$dir/config/VEK/VEK Preferences"
  fi
  start --user ABC || return 1
  open_sales_by_month || return 1
  type_into_card "$marker" || return 1
  menu 5 Down Return  # Window > Close Window
  answer 240115-001 Return || return 1
  wait_gone 240115-001 || { fail "the answer left the card open"; return 1; }
  sleep 1.5
  activate "$months"
  xdotool mousemove 1279 1023
  months_pixels=$(text_pixels "$months" "$dir/months.png" "$figuresGridArea") || { fail "no picture of Sales by month"; return 1; }
  activate "$sales"
  cards_pixels=$(text_pixels "$sales" "$dir/cards.png" "$figuresGridArea") || { fail "no picture of Sales by card"; return 1; }
  echo "  text pixels (dark grey): Sales by month $months_pixels, Sales by card $cards_pixels"
  if [ "$automatic" = yes ]; then
    read -r dark grey <<<"$months_pixels"
    ((dark > 200)) || fail "Sales by month shows no figures after the card was saved ($months_pixels)"
    read -r dark grey <<<"$cards_pixels"
    ((dark > 200)) || fail "Sales by card shows no rows after the card was saved ($cards_pixels)"
  else
    read -r dark grey <<<"$months_pixels"
    ((dark < 20 && grey > 200)) || fail "Sales by month does not keep its figures marked as stale ($months_pixels)"
    read -r dark grey <<<"$cards_pixels"
    ((dark < 20 && grey > 40)) || fail "Sales by card does not say that its figures may be out of date ($cards_pixels)"
  fi
  alive || fail "vek died"
}
scenario_open_analyses_recalculate_after_a_card_is_saved() { card_saved_beside_open_analyses yes; }
scenario_open_analyses_keep_stale_figures_after_a_card_is_saved() { card_saved_beside_open_analyses no; }

# "Sales by month" as a chart: "Sales in thousands" (values near 20 beside sales near 20 000) lies on
# the zero line, so the legend says it is too small to show: the legend's ink reaches past where its
# three titles alone end (the picture months-chart.png). The value axis's labels group their digits
# as the language does: the top label, 20 000, is two runs of ink. Before, the series lay unseen with
# nothing said, and the labels read "20000".
readonly figuresLegendBand="0 192 685 206" figuresTitlesEnd=500
scenario_charts_show_every_series_and_group_their_labels() {
  local found
  start || return 1
  open_sales_by_month || return 1
  choose_months_view 1  # the chart
  xdotool mousemove 1279 1023
  content_picture "$months" "$dir/months-chart.png" || return 1
  found=$(png_python "$dir/months-chart.png" "
ink = lambda x, y: max(int(pixel(x, y)[i:i + 2], 16) for i in (0, 2, 4)) < 120
left, top, right, bottom = map(int, '$figuresLegendBand'.split())
legendEnd = max([x for x in range(left, min(right, width)) for y in range(top, bottom) if ink(x, y)] or [0])
# The value labels: left of the plot, each a band of ink rows; its runs of ink along x.
def runs(y0, y1, x0, x1):
    count, gap = 0, 3
    for x in range(x0, x1):
        if any(ink(x, y) for y in range(y0, y1)):
            count, gap = count + (gap >= 3), 0
        else:
            gap += 1
    return count
labels, y = [], 230
while y < height - 30:
    if any(ink(x, y) for x in range(2, 44)):
        top = y
        while any(ink(x, y) for x in range(2, 44)):
            y += 1
        labels.append(runs(top, y, 2, 44))
    y += 1
# The topmost label is the highest value, positive: its digits in two groups, two runs.
print(legendEnd, labels[0] if labels else 0, len(labels))
") || { fail "the picture does not read"; return 1; }
  echo "  legend's end, runs of the top value label, labels: $found"
  local legendEnd topRuns
  read -r legendEnd topRuns _ <<<"$found"
  ((legendEnd > figuresTitlesEnd)) || fail "the legend does not say that a series is too small to show (it ends at $legendEnd)"
  ((topRuns == 2)) || fail "the value axis's top label (20 000) is not written in two groups ($topRuns runs)"
  alive || fail "vek died"
}

# "Turnover by cost centre" opened from the Analyses menu and calculated; its window id goes to the
# caller's window.
open_turnover_by_cost_centre() {
  local id
  id=$(base_window) && activate "$id"
  menu 4 Down Down Down Down Down Down Down Down Down Down Return  # Analyses > Turnover by cost centre
  window=$(wait_window "Turnover by cost centre") || { fail "no Turnover by cost centre window"; return 1; }
  activate "$window"
  keys Return  # Calculate, the default button
  sleep 1
}

# "Turnover by cost centre" as a chart: its bars are at least 5 pixels thick, and the value axis labels
# every other tick from zero evenly (the picture functions-chart.png). Before, the bars were 3 pixels
# thick and the labels read -20 000, 0, 20 000, 60 000: 40 000 went without one.
scenario_component_functions_chart_bars_and_labels() {
  local window found
  start || return 1
  open_turnover_by_cost_centre || return 1
  xdotool mousemove --window "$window" $functionsChartView click 1
  sleep 0.5
  xdotool mousemove 1279 1023
  content_picture "$window" "$dir/functions-chart.png" || return 1
  found=$(png_python "$dir/functions-chart.png" "
bar = lambda x, y: pixel(x, y) in ('4040ff', '008000', 'ed1c24')
# The thickest bar: the longest run down a pixel column of one bar colour, in the plot.
thickest = 0
for x in range(150, width - 20, 3):
    run = 0
    for y in range(230, height - 20):
        run = run + 1 if bar(x, y) and (run == 0 or pixel(x, y) == pixel(x, y - 1)) else (1 if bar(x, y) else 0)
        thickest = max(thickest, run)
# The axis labels: the bottom rows' runs of ink, their centres.
ink = lambda x, y: max(int(pixel(x, y)[i:i + 2], 16) for i in (0, 2, 4)) < 120
inked = [y for y in range(height - 20, height) if any(ink(x, y) for x in range(150, width - 20))]
# The lowest band of inked rows: the labels, below the plot's own lines.
axisRows = [y for y in inked if all(z in inked for z in range(y, inked[-1] + 1))] if inked else []
centres, start, gap = [], None, 0
for x in range(140, width - 18):
    filled = any(ink(x, y) for y in axisRows)
    if filled:
        if start is None:
            start = x
        last, gap = x, 0
    elif start is not None:
        gap += 1
        if gap > 6:
            centres.append((start + last) // 2)
            start = None
if start is not None:
    centres.append((start + last) // 2)
steps = [b - a for a, b in zip(centres, centres[1:])]
print(thickest, ' '.join(map(str, steps)))
") || { fail "the picture does not read"; return 1; }
  echo "  thickest bar and the steps between the axis labels: $found"
  local thickest steps
  read -r thickest steps <<<"$found"
  ((thickest >= 5)) || fail "the bars are $thickest pixels thick"
  [ -n "$steps" ] || { fail "no axis labels found"; return 1; }
  echo "$steps" | awk '{ for (i = 2; i <= NF; ++i) if ($i - $1 > 3 || $1 - $i > 3) bad = 1 } END { exit bad }' ||
    fail "the axis labels are not evenly spaced (steps $steps)"
  alive || fail "vek died"
}
