# Charts that tell their parts apart and hold every point, undo while typing, and the question an
# analysis window asks before its panel's changes go into its template.

# Decodes a PNG (8-bit RGB or RGBA, as the screenshot tool writes it) and runs the Python code given
# with `width`, `height` and `pixel(x, y)` (six hex digits) defined.
png_python() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat, width, height, channels = 8, b'', 0, 0, 3
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        channels = {2: 3, 6: 4}[colour]
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
stride = width * channels
rows, previous = [], bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - channels] if i >= channels else 0
        b = previous[i]
        c = previous[i - channels] if i >= channels else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    previous = line
pixel = lambda x, y: rows[y][x * channels:x * channels + 3].hex()
exec(sys.argv[2])
PY
}

# The colours of the swatches in a window's picture: every run of 20 pixels of one colour, neither
# white nor black, framed by black on both sides, is a swatch's row; a swatch is its rows one under
# the other. Prints one line per swatch: "LEFT TOP RRGGBB".
swatch_colours() {
  png_python "$1" '
swatches = {}
for y in range(height):
    x = 1
    while x < width - 21:
        colour = pixel(x, y)
        if colour not in ("000000", "ffffff") and pixel(x - 1, y) == "000000" and pixel(x + 20, y) == "000000" \
                and all(pixel(x + k, y) == colour for k in range(20)):
            key = (x, colour)
            if key in swatches and swatches[key][1] == y - 1:
                swatches[key][1] = y
            else:
                swatches[key] = [y, y]
            x += 20
        x += 1
for (x, colour), (top, bottom) in sorted(swatches.items(), key=lambda item: item[1][0]):
    if bottom - top >= 5:
        print(x, top, colour)
'
}

# The components ring of "Accounts by cost centre", its window tall enough for every row: no two
# swatches (and so no two wedges) share a colour. Before, the palette's walk gave the workshop's
# service income and the shop floor's bicycles bought the same brown.
scenario_components_ring_colours_differ() {
  local window left top right bottom colours
  start || return 1
  open_accounts_by_cost_centre || return 1
  xdotool windowsize "$window" 700 900
  keys Return  # Calculate, the default button
  sleep 1
  xdotool mousemove --window "$window" $chartViewSwitch click 1
  sleep 0.5
  xdotool mousemove 1279 1023
  read -r left top right bottom <<<"$(window_rect "$window")"
  "$shot" "$dir/ring.png" --crop $left $top $((right - left)) $((bottom - top)) || { fail "no picture"; return 1; }
  colours=$(swatch_colours "$dir/ring.png") || { fail "the picture does not read"; return 1; }
  echo "$colours" >"$dir/swatches.txt"
  [ "$(echo "$colours" | grep -c .)" -ge 4 ] || fail "fewer than four swatches in the chart: $colours"
  local repeated
  repeated=$(echo "$colours" | awk '{print $3}' | sort | uniq -d | tr '\n' ' ')
  [ -z "$repeated" ] || fail "two swatches share a colour: $repeated"
  alive || fail "vek died"
}

# The balance chart of "Bank account": its lowest balance (-12 500, the first days') is a line of its
# own above the time axis, a row of the plot between them. Before, it lay on the axis's row or next to
# it, where it read as part of the axis: "drawn below the plot". Prints the rows found.
scenario_lines_balance_chart_holds_its_lowest_point() {
  local left top right bottom found
  start || return 1
  open_bank_account || return 1
  choose_view 1  # the balance chart
  xdotool mousemove 1279 1023
  sleep 0.5
  read -r left top right bottom <<<"$(window_rect "$lines")"
  "$shot" "$dir/balance-chart.png" --crop $left $top $((right - left)) $((bottom - top)) || { fail "no picture"; return 1; }
  # The axis: the lowest row with a black run of 200 pixels; the series is drawn in dark blue.
  found=$(png_python "$dir/balance-chart.png" '
def run(y, colour):
    best = length = 0
    for x in range(width):
        length = length + 1 if pixel(x, y) == colour else 0
        best = max(best, length)
    return best
axis = max(y for y in range(height // 2, height) if run(y, "000000") >= 200)
lowest = max(y for y in range(height // 2, axis) if run(y, "0000a0") >= 1)
print(axis, lowest)
') || { fail "the picture does not read"; return 1; }
  echo "  axis row and lowest row of the series: $found"
  local axis lowest
  read -r axis lowest <<<"$found"
  [ -n "$lowest" ] || { fail "no series found above the axis"; return 1; }
  ((lowest <= axis - 2)) || fail "the lowest balance lies on row $lowest, against the axis on row $axis"
  alive || fail "vek died"
}

# Typing in a card's line text is undone by Ctrl+Z (Edit > Undo): the card is as it was, so closing
# it asks nothing and the base stays unchanged. Before, Undo stayed disabled in the line cells and
# closing asked to save the typing.
scenario_card_typing_is_undone() {
  start --user ABC || return 1
  type_into_card "Zebra$RANDOM" || return 1
  keys ctrl+z
  sleep 0.5
  "$shot" "$dir/undone.png" 2>/dev/null
  menu 5 Down Return  # Window > Close Window
  sleep 1
  if [ -n "$(find_window "Close Window: 240115-001")" ]; then
    fail "Undo left the typing: closing the card asks to save it"
    answer 240115-001 d
  fi
  wait_gone 240115-001 || fail "the card did not close"
  alive || { fail "vek died"; return 1; }
  unchanged
}

# The selection page of "Bank account": its Selection node and its Voucher text field.
readonly selectionNode="29 89" voucherField="410 104"
# "Bank account" with a voucher text typed on its selection page, then closed (Ctrl+W): the window
# asks before the change stays in the template, and the answer given ("s" or "d") decides; the base
# saved afterwards holds the text or not. Before, it closed unasked and the template kept it.
template_close_question() {
  local how=$1 id marker=Zebra$RANDOM
  start || return 1
  open_bank_account || return 1
  click_in "$lines" "$selectionNode"
  click_in "$lines" "$voucherField"
  xdotool type --delay 40 "$marker"
  keys Tab
  sleep 0.3
  "$shot" "$dir/typed.png" 2>/dev/null
  keys ctrl+w
  answer "Bank account" "$how" || return 1
  wait_gone "Bank account" || { fail "the answer left the window open"; return 1; }
  alive || { fail "vek died answering the question"; return 1; }
  if [ "$how" = s ]; then
    save_base_holding "$marker"
    return
  fi
  # Opened again, the template shows nothing changed: closing asks nothing.
  open_bank_account || return 1
  keys ctrl+w
  wait_gone "Bank account" || { fail "the window reopened after Don't Save asks again or stays"; answer "Bank account" d; }
  id=$(wait_window "\\*?base.vkx") && activate "$id"
  keys ctrl+s
  sleep 2
  grep -a -q "$marker" "$dir/base.vkx" && fail "Don't Save left the voucher text in the template"
  alive || fail "vek died"
}
scenario_analysis_template_close_save() { template_close_question s; }
scenario_analysis_template_close_dont_save() { template_close_question d; }
