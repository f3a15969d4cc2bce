#include "display-logic.h"

#include <glib.h>
#include <glib/gi18n.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tcc::display {

// Both minimums must be met: 1280x720 is listed, 1024x576 is not. 1152x864 is left out although it
// is large enough.
bool resolution_listed(int width, int height)
{
    if (width < 1024 || height < 600)
        return false;
    return !(width == 1152 && height == 864);
}

// Returns -1 for an empty list. Of equal areas the first wins, because only a larger one replaces
// it.
int largest_size_index(const std::vector<Size>& sizes)
{
    int best = -1;
    long long best_area = -1;
    for (size_t i = 0; i < sizes.size(); i++) {
        // Widened before multiplying so that large sizes do not overflow int.
        long long area = static_cast<long long>(sizes[i].width) * sizes[i].height;
        if (area > best_area) {
            best_area = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

namespace {

// Takes ownership of a GLib string and frees it; null becomes an empty string.
std::string take(char* text)
{
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// The right and bottom borders lie outside a rectangle: one ending at x = 1920 and one starting
// there share an area of 0.
long long intersection_area(const Rect& a, const Rect& b)
{
    int x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
    int x2 = std::min(a.x + a.width, b.x + b.width);
    int y2 = std::min(a.y + a.height, b.y + b.height);
    if (x2 <= x1 || y2 <= y1)
        return 0;
    return static_cast<long long>(x2 - x1) * (y2 - y1);
}

bool horizontal(const Edge& e) { return e.y1 == e.y2; }
bool vertical(const Edge& e) { return e.x1 == e.x2; }

// Corner snaps reach this far (screen pixels) on one axis at least.
constexpr int kCornerSnapLimit = 200;

void add_snap(std::vector<Snap>& snaps, const Edge& snapper, const Edge& snappee, int dx, int dy)
{
    Snap snap;
    snap.snapper = snapper;
    snap.snappee = snappee;
    snap.dx = dx;
    snap.dy = dy;
    snaps.push_back(snap);
}

void add_corner_snap(std::vector<Snap>& snaps, const Edge& snapper, const Edge& snappee, int dx,
                     int dy)
{
    if (std::abs(dx) <= kCornerSnapLimit || std::abs(dy) <= kCornerSnapLimit)
        add_snap(snaps, snapper, snappee, dx, dy);
}

}  // namespace

std::string resolution_text(int width, int height)
{
    return take(g_strdup_printf(_("%d x %d"), width, height));
}

std::string rate_text(int hz)
{
    return take(g_strdup_printf(_("%d Hz"), hz));
}

// Plain joining without escaping: "A" and "B" give "A<B>".
std::string output_text(std::string_view display_name, std::string_view name)
{
    std::string text(display_name);
    text += '<';
    text += name;
    text += '>';
    return text;
}

// Zero inside the span, otherwise the number of pixels to its nearest one. For start 0 and size
// 1920, c = 1919 gives 0, c = 1920 gives 1 and c = -5 gives 5.
int axis_distance(int start, int size, int c)
{
    if (c < start)
        return start - c;
    if (c < start + size)
        return 0;
    return c - (start + size) + 1;
}

// Prefers the connected output sharing the largest area with the window. If none shares any, the
// active output with the smallest distance to the window's centre is taken, using the smaller of
// the two axis distances. Returns -1 when no output qualifies; the earlier output wins a tie.
int output_for_window(const std::vector<OutputPlace>& outputs, const Rect& window)
{
    int best = -1;
    long long best_area = 0;
    for (size_t i = 0; i < outputs.size(); i++) {
        if (!outputs[i].connected)
            continue;
        long long area = intersection_area(outputs[i].rect, window);
        if (area > best_area) {
            best_area = area;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0)
        return best;

    int cx = static_cast<int>(std::trunc(window.x + window.width / 2.0));
    int cy = static_cast<int>(std::trunc(window.y + window.height / 2.0));
    int best_distance = 0;
    for (size_t i = 0; i < outputs.size(); i++) {
        const OutputPlace& o = outputs[i];
        if (!o.connected || !o.active)
            continue;
        int distance = std::min(axis_distance(o.rect.x, o.rect.width, cx),
                                axis_distance(o.rect.y, o.rect.height, cy));
        // The first candidate is taken whatever its distance, since best_distance has no meaning
        // until then.
        if (best < 0 || distance < best_distance) {
            best = static_cast<int>(i);
            best_distance = distance;
        }
    }
    return best;
}

// Returns new positions in the order of others, treating the axes separately. If an output at 0,0
// shrinks from 1920 to 1280 wide, a neighbour at x = 1920 follows to 1280. One below it, 1024 wide
// at x = 896, ended at the same right border and moves to 256 to stay aligned. The rest keep their
// coordinate.
std::vector<Point> reflow_after_resize(const std::vector<Rect>& others, const Rect& old_rect,
                                       int new_width, int new_height)
{
    const int right = old_rect.x + old_rect.width;
    const int bottom = old_rect.y + old_rect.height;
    const int dx = new_width - old_rect.width;
    const int dy = new_height - old_rect.height;
    std::vector<Point> moved;
    moved.reserve(others.size());
    for (const Rect& o : others) {
        Point p{o.x, o.y};
        if (o.x >= right)
            p.x = o.x + dx;
        else if (o.x + o.width == right)
            p.x = old_rect.x + new_width - o.width;
        if (o.y >= bottom)
            p.y = o.y + dy;
        else if (o.y + o.height == bottom)
            p.y = old_rect.y + new_height - o.height;
        moved.push_back(p);
    }
    return moved;
}

// Widths of 1920 and 1280 give places at x = 0 and x = 1920, both at y = 0.
std::vector<Point> row_layout(const std::vector<int>& widths)
{
    std::vector<Point> places;
    int x = 0;
    for (int w : widths) {
        places.push_back({x, 0});
        x += w;
    }
    return places;
}

// Allows one margin per output plus one more, then takes the tighter axis: 768x400 available for
// totals of 3840x2160 gives 0.2 and about 0.185, so 0.185 is used. The result can be negative when
// the margins exceed the viewport.
double compute_scale(int viewport_width, int viewport_height, int n_outputs, int total_width,
                     int total_height)
{
    double available_w = viewport_width - kCanvasMargin * n_outputs - kCanvasMargin;
    double available_h = viewport_height - kCanvasMargin * n_outputs - kCanvasMargin;
    // The three tests keep a total of zero from becoming a divisor.
    if (total_width <= 0 && total_height <= 0)
        return 1.0;
    if (total_width <= 0)
        return available_h / total_height;
    if (total_height <= 0)
        return available_w / total_width;
    return std::min(available_w / total_width, available_h / total_height);
}

// Centres the whole arrangement in the viewport. With a viewport 600 wide, a scale of 0.125 and a
// total width of 3840, the arrangement takes 480 and starts at 60; an output at x = 1920 is then
// drawn at 300. The margin taken off twice in vw and added back once cancels out.
CanvasRect output_rect_on_canvas(int viewport_width, int viewport_height, double scale,
                                 int total_width, int total_height, int x, int y, int w, int h)
{
    double vw = viewport_width - 2 * kCanvasMargin;
    double vh = viewport_height - 2 * kCanvasMargin;
    CanvasRect r;
    r.x = (vw - scale * total_width) / 2 + scale * x + kCanvasMargin;
    r.y = (vh - scale * total_height) / 2 + scale * y + kCanvasMargin;
    // Adding 0.5 before the cast rounds to the nearest pixel: 136.6 becomes 137.
    r.width = static_cast<int>(scale * w + 0.5);
    r.height = static_cast<int>(scale * h + 0.5);
    return r;
}

// Leaves 6 pixels free across the width and only ever shrinks. The test on ink_width avoids
// dividing by zero for an empty label.
double label_factor(double rect_width, double ink_width)
{
    if (rect_width - 6 < ink_width && ink_width > 0)
        return (rect_width - 6) / ink_width;
    return 1.0;
}

// Adds the top, bottom, left and right edge of each output. They run left to right or top to
// bottom, an order the range tests in corner_on_edge() and collect_snaps() depend on. Borders are
// at x + width, not one less, so adjoining outputs have equal coordinates.
std::vector<Edge> list_edges(const std::vector<Rect>& outputs)
{
    std::vector<Edge> edges;
    edges.reserve(outputs.size() * 4);
    for (size_t i = 0; i < outputs.size(); i++) {
        const Rect& r = outputs[i];
        int o = static_cast<int>(i);
        edges.push_back({o, r.x, r.y, r.x + r.width, r.y});
        edges.push_back({o, r.x, r.y + r.height, r.x + r.width, r.y + r.height});
        edges.push_back({o, r.x, r.y, r.x, r.y + r.height});
        edges.push_back({o, r.x + r.width, r.y, r.x + r.width, r.y + r.height});
    }
    return edges;
}

// The ends of the edge count, so outputs meeting only at a corner still touch.
bool corner_on_edge(int x, int y, const Edge& edge)
{
    if (edge.x1 == x && edge.x2 == x && edge.y1 <= y && y <= edge.y2)
        return true;
    if (edge.y1 == y && edge.y2 == y && edge.x1 <= x && x <= edge.x2)
        return true;
    return false;
}

// Orders by the larger of the two offsets, so 10,0 comes before 0,20. At equal size a snap that
// moves both axes comes first: 10,10 before 10,0, which favours aligned corners.
int compare_snaps(const Snap& a, const Snap& b)
{
    int da = std::max(std::abs(a.dx), std::abs(a.dy));
    int db = std::max(std::abs(b.dx), std::abs(b.dy));
    if (da != db)
        return da < db ? -1 : 1;
    bool a_diagonal = a.dx != 0 && a.dy != 0;
    bool b_diagonal = b.dx != 0 && b.dy != 0;
    if (a_diagonal && !b_diagonal)
        return -1;
    if (!a_diagonal && b_diagonal)
        return 1;
    return 0;
}

bool rects_overlap(const Rect& a, const Rect& b)
{
    return intersection_area(a, b) > 0;
}

// Requires that each output touches another and overlaps none. A single output therefore fails,
// while an empty list passes.
bool arrangement_ok(const std::vector<Rect>& outputs)
{
    const std::vector<Edge> edges = list_edges(outputs);
    for (size_t i = 0; i < outputs.size(); i++) {
        bool touches = false;
        for (const Edge& e : edges) {
            if (e.output != static_cast<int>(i))
                continue;
            for (const Edge& f : edges) {
                if (f.output == e.output)
                    continue;
                // Testing the first end of each edge is enough because it is done in both
                // directions: where two outputs meet, one of them has such a corner on the other's
                // border.
                if (corner_on_edge(e.x1, e.y1, f) || corner_on_edge(f.x1, f.y1, e)) {
                    touches = true;
                    break;
                }
            }
            if (touches)
                break;
        }
        if (!touches)
            return false;
        for (size_t j = 0; j < outputs.size(); j++)
            if (j != i && rects_overlap(outputs[i], outputs[j]))
                return false;
    }
    return true;
}

// Pairs the dragged output's edges with those of the others. An offset is the target minus the
// dragged edge: a left edge at x = 1930 beside a right edge at x = 1920 gives dx = -10.
std::vector<Snap> collect_snaps(const std::vector<Rect>& outputs, int dragged)
{
    const std::vector<Edge> edges = list_edges(outputs);
    std::vector<Snap> snaps;
    for (const Edge& e : edges) {
        if (e.output != dragged)
            continue;
        for (const Edge& f : edges) {
            if (f.output == dragged)
                continue;
            // Parallel edges snap along one axis only, and only if their ranges meet; the other
            // coordinate stays free.
            if (horizontal(e) && horizontal(f) && e.x1 < f.x2 && e.x2 >= f.x1)
                add_snap(snaps, e, f, 0, f.y1 - e.y1);
            else if (vertical(e) && vertical(f) && e.y1 < f.y2 && e.y2 >= f.y1)
                add_snap(snaps, e, f, f.x1 - e.x1, 0);
            add_corner_snap(snaps, e, f, f.x1 - e.x1, f.y1 - e.y1);
            add_corner_snap(snaps, e, f, f.x2 - e.x1, f.y2 - e.y1);
            add_corner_snap(snaps, e, f, f.x2 - e.x2, f.y2 - e.y2);
            add_corner_snap(snaps, e, f, f.x1 - e.x2, f.y1 - e.y2);
        }
    }
    // The stable sort keeps equal snaps in the order found, so the same position leads to the same
    // choice.
    std::stable_sort(snaps.begin(), snaps.end(),
                     [](const Snap& a, const Snap& b) { return compare_snaps(a, b) < 0; });
    return snaps;
}

// Works on its own copy of the rectangles, so trial positions do not reach the caller. dragged
// must be a valid index.
Point drag_position(std::vector<Rect> outputs, int dragged, Point unsnapped, Point at_press)
{
    Rect& moving = outputs[dragged];
    moving.x = unsnapped.x;
    moving.y = unsnapped.y;
    // Without any snap the arrangement cannot stay connected either: the
    // output keeps its place, as when no snap passes.
    const std::vector<Snap> snaps = collect_snaps(outputs, dragged);
    for (const Snap& snap : snaps) {
        // Offsets were measured from the unsnapped position, so each try starts from there. The
        // list is sorted, so the first accepted place is the nearest.
        moving.x = unsnapped.x + snap.dx;
        moving.y = unsnapped.y + snap.dy;
        if (arrangement_ok(outputs))
            return {moving.x, moving.y};
        moving.x = at_press.x;
        moving.y = at_press.y;
    }
    return at_press;
}

int output_in_direction(const std::vector<Rect>& outputs, int current, int dx, int dy)
{
    if (current < 0 || current >= int(outputs.size()))
        return outputs.empty() ? -1 : 0;
    // Centres doubled, so that they stay whole numbers.
    auto centre = [](const Rect& r) { return Point{2 * r.x + r.width, 2 * r.y + r.height}; };
    Point from = centre(outputs[current]);
    int best = -1;
    long best_score = 0;
    for (int i = 0; i < int(outputs.size()); i++) {
        if (i == current)
            continue;
        Point to = centre(outputs[i]);
        long along = long(to.x - from.x) * dx + long(to.y - from.y) * dy;
        if (along <= 0)
            continue;
        long across = dx != 0 ? std::labs(long(to.y - from.y)) : std::labs(long(to.x - from.x));
        if (across > along)
            continue;  // more beside than that way
        long score = along + 2 * across;
        if (best < 0 || score < best_score) {
            best = i;
            best_score = score;
        }
    }
    return best;
}

Point keyboard_move(const std::vector<Rect>& outputs, int moved, int dx, int dy, int step)
{
    Point from{outputs[moved].x, outputs[moved].y};
    if (step <= 0 || (dx == 0 && dy == 0))
        return from;
    // Far enough to go round every other output.
    long limit = 2 * kCornerSnapLimit;
    for (const Rect& r : outputs)
        limit += r.width + r.height;
    for (long k = step; k <= limit; k += step) {
        Point unsnapped{from.x + int(dx * k), from.y + int(dy * k)};
        Point p = drag_position(outputs, moved, unsnapped, from);
        if (long(p.x - from.x) * dx + long(p.y - from.y) * dy > 0)
            return p;
    }
    return from;
}

// Divides the pointer's movement by the scale: 40 canvas pixels at 0.125 are 320 screen pixels,
// added to the output's position at the press. The scale must not be zero, and fractions are cut
// off toward zero.
Point unsnapped_position(int pointer_x, int pointer_y, int press_x, int press_y, int output_x,
                         int output_y, double scale)
{
    double x = (pointer_x - press_x) / scale + output_x;
    double y = (pointer_y - press_y) / scale + output_y;
    return {static_cast<int>(x), static_cast<int>(y)};
}

bool within_apply_interval(std::int64_t now, std::int64_t last)
{
    // Only the low 32 bits of both times are compared. The 64-bit subtraction keeps the sign, so a
    // time up to 2 before last counts as well as one up to 2 after it.
    std::int64_t d = static_cast<std::int64_t>(static_cast<std::uint32_t>(now)) -
                     static_cast<std::int64_t>(static_cast<std::uint32_t>(last));
    return std::llabs(d) <= 2;
}

ApplyReaction apply_reaction(int value)
{
    switch (value) {
    case 1: return ApplyReaction::Busy;
    case 2: return ApplyReaction::Done;
    case 3: return ApplyReaction::DoneAndRefresh;
    default: return ApplyReaction::Ignored;
    }
}

bool reaction_refreshes(ApplyReaction reaction)
{
    return reaction == ApplyReaction::Busy || reaction == ApplyReaction::DoneAndRefresh;
}

namespace {
// The position in this table is the index both functions below exchange; a new entry also needs
// their bound of 3 changed.
constexpr const char* kWindowManagers[] = {"mutter", "marco", "tarvo-wm-chooser"};
}

int window_manager_index(std::string_view value)
{
    for (int i = 0; i < 3; i++)
        if (value == kWindowManagers[i])
            return i;
    return -1;
}

// Accepts the -1 that window_manager_index() gives for an unknown value and returns null for it.
const char* window_manager_value(int index)
{
    return index >= 0 && index < 3 ? kWindowManagers[index] : nullptr;
}

// Accepts digits with optional white space around them, so a sign or a decimal point is refused.
// The limits themselves are allowed.
std::optional<int> parse_threshold(std::string_view text)
{
    while (!text.empty() && g_ascii_isspace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && g_ascii_isspace(text.back()))
        text.remove_suffix(1);
    // Nine digits reach at most 999999999, which fits in an int, so the loop below cannot
    // overflow.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!g_ascii_isdigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < kThresholdMin || value > kThresholdMax)
        return std::nullopt;
    return value;
}

// Changes one key and returns the whole text, keeping other groups and comments. A missing group
// or key is created; text that cannot be parsed gives no result.
std::optional<std::string> config_with_threshold(const std::string& contents, int threshold)
{
    g_autoptr(GKeyFile) file = g_key_file_new();
    if (!g_key_file_load_from_data(file, contents.data(), contents.size(),
                                   G_KEY_FILE_KEEP_COMMENTS, nullptr))
        return std::nullopt;
    g_key_file_set_integer(file, "mutter", "threshold", threshold);
    gsize length = 0;
    g_autofree char* data = g_key_file_to_data(file, &length, nullptr);
    if (!data)
        return std::nullopt;
    return std::string(data, length);
}

// Returns the value as written, without checking that it is a number. No result means unreadable
// text or a missing key.
std::optional<std::string> threshold_from_config(const std::string& contents)
{
    g_autoptr(GKeyFile) file = g_key_file_new();
    if (!g_key_file_load_from_data(file, contents.data(), contents.size(), G_KEY_FILE_NONE,
                                   nullptr))
        return std::nullopt;
    g_autofree char* value = g_key_file_get_value(file, "mutter", "threshold", nullptr);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

// Quoting keeps the path a single shell argument: "a b" becomes mv 'a b' /etc/.
std::string move_into_etc_command(const std::string& path)
{
    g_autofree char* quoted = g_shell_quote(path.c_str());
    return std::string("mv ") + quoted + " /etc/";
}

}  // namespace tcc::display
