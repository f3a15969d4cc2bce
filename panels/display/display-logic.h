#pragma once

// Display-free logic of the display page: which modes are offered, the
// output under the window, the reflow after a resize, the arrangement
// canvas's scale and snapping, and the window-manager chooser's settings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tcc::display {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// --- Modes and list texts -------------------------------------------------

// Whether a mode of this size appears in the resolution list: at least
// 1024 x 600, and never 1152 x 864.
bool resolution_listed(int width, int height);

struct Size {
    int width = 0;
    int height = 0;
};

// Index of the largest size (width x height; the first on ties), or -1.
int largest_size_index(const std::vector<Size>& sizes);

// "%d x %d", "%d Hz" and "%s<%s>" (the first two translated).
std::string resolution_text(int width, int height);
std::string rate_text(int hz);
std::string output_text(std::string_view display_name, std::string_view name);

// --- The output under the main window -------------------------------------

struct OutputPlace {
    Rect rect;
    bool connected = false;
    bool active = false;
};

// The output with the largest intersection with the window (a later one
// wins only with a strictly larger area); when none intersects, the
// connected and active output nearest to the window's centre.  -1: none.
int output_for_window(const std::vector<OutputPlace>& outputs, const Rect& window);

// Distance of a coordinate from the span [start, start + size) on one axis.
int axis_distance(int start, int size, int c);

// --- Resizing an output ---------------------------------------------------

// New positions of the other outputs after the output at `old_rect` took the
// size new_width x new_height at the same position: those right of or below
// it move along, those whose right side or bottom lined up with it keep
// lining up.
std::vector<Point> reflow_after_resize(const std::vector<Rect>& others, const Rect& old_rect,
                                       int new_width, int new_height);

// Positions of outputs laid out in one row from the left at y 0, in the
// order given, by their widths.
std::vector<Point> row_layout(const std::vector<int>& widths);

// --- The arrangement canvas -----------------------------------------------

constexpr int kCanvasMargin = 15;

// Canvas pixels per screen pixel.
double compute_scale(int viewport_width, int viewport_height, int n_outputs, int total_width,
                     int total_height);

struct CanvasRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Where an output of position (x, y) and drawing size (w, h) is drawn.
CanvasRect output_rect_on_canvas(int viewport_width, int viewport_height, double scale,
                                 int total_width, int total_height, int x, int y, int w, int h);

// The factor that fits a label of this ink width into a rectangle.
double label_factor(double rect_width, double ink_width);

struct Edge {
    int output = 0;  // index into the list of outputs
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Snap {
    Edge snapper;
    Edge snappee;
    int dy = 0;
    int dx = 0;
};

// Top, bottom, left and right edge of each output, in this order.
std::vector<Edge> list_edges(const std::vector<Rect>& outputs);
bool corner_on_edge(int x, int y, const Edge& edge);
// Negative, zero or positive, for sorting: the smaller move first; on equal
// moves a diagonal one before one along an axis.
int compare_snaps(const Snap& a, const Snap& b);
bool rects_overlap(const Rect& a, const Rect& b);
// Every output touches another one and overlaps none.
bool arrangement_ok(const std::vector<Rect>& outputs);
// The snaps of output `dragged`, sorted.
std::vector<Snap> collect_snaps(const std::vector<Rect>& outputs, int dragged);

// The drag step: the position of output `dragged` for the unsnapped
// position, the first snap that keeps the arrangement connected and free of
// overlaps; without one (or without any snap), its position at the press.
Point drag_position(std::vector<Rect> outputs, int dragged, Point unsnapped, Point at_press);

// The output a key in direction (dx, dy) (each -1, 0 or 1) leads to from
// output `current`: the nearest one whose centre lies that way, no farther
// across the direction than along it (distance along it, and twice the
// distance across it); -1 when none does.  0 when there is no current one.
int output_in_direction(const std::vector<Rect>& outputs, int current, int dx, int dy);

// Where a key moves output `moved` in direction (dx, dy): as a drag of
// `step` screen pixels at a time in that direction would, the first
// snapped position that lies that way; its own position when none does.
Point keyboard_move(const std::vector<Rect>& outputs, int moved, int dx, int dy, int step);

// The unsnapped position: the pointer's move in canvas pixels scaled back.
Point unsnapped_position(int pointer_x, int pointer_y, int press_x, int press_y, int output_x,
                         int output_y, double scale);

// --- Applying -------------------------------------------------------------

// A press of the keep-settings button within two seconds of the last
// accepted one (the low 32 bits of the second counts compared).
bool within_apply_interval(std::int64_t now, std::int64_t last);

enum class ApplyReaction { Ignored, Busy, Done, DoneAndRefresh };
// What the page does for a value of the daemon's "xrandr-apply" key.
ApplyReaction apply_reaction(int value);
bool reaction_refreshes(ApplyReaction reaction);

// --- Window-manager chooser -----------------------------------------------

// "mutter" 0, "marco" 1, "tarvo-wm-chooser" 2; others -1.
int window_manager_index(std::string_view value);
// The value for button index 0, 1 or 2; nullptr otherwise.
const char* window_manager_value(int index);

constexpr int kThresholdMin = 1;
constexpr int kThresholdMax = 100000;
constexpr const char* kThresholdDefault = "256";

// A threshold typed by the user: a whole number from kThresholdMin to
// kThresholdMax, spaces around it allowed.
std::optional<int> parse_threshold(std::string_view text);

// The chooser's configuration with `threshold` set in group "mutter",
// comments kept; nullopt when the text is no key file.
std::optional<std::string> config_with_threshold(const std::string& contents, int threshold);
// The value of "threshold" in group "mutter", or nullopt.
std::optional<std::string> threshold_from_config(const std::string& contents);

// The command line that moves `path` into "/etc/", with the path quoted.
std::string move_into_etc_command(const std::string& path);

}  // namespace tcc::display
