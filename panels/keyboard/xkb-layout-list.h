#pragma once

#include <optional>
#include <string>
#include <vector>

// The rules of the keyboard layout list that need no display: which of its
// buttons can be used, and how moving, removing and dropping a row change
// the ordered list of layout ids.
namespace tcc::keyboard {

using LayoutList = std::vector<std::string>;

struct LayoutButtons {
    bool add = false;
    bool remove = false;
    bool show = false;
    bool move_up = false;
    bool move_down = false;

    bool operator==(const LayoutButtons&) const = default;
};

// n rows, s selected rows, k the selected index (-1 for none), max the
// engine's largest number of groups (0 or less: no known limit).
LayoutButtons layout_buttons(int n, int s, int k, int max);

// Whether the row at index i is within the engine's limit.
bool layout_row_sensitive(int i, int max);

// The list with row k moved by delta (-1 up, +1 down) and the new index of
// the moved row; nullopt when k or the target is out of range.
struct MovedList {
    LayoutList list;
    int index;
};
std::optional<MovedList> move_layout(const LayoutList& list, int k, int delta);

// The list without row k; nullopt when k is out of range.
std::optional<LayoutList> remove_layout(const LayoutList& list, int k);

// Dropping row k onto row d, or below the last row (nullopt).  The list to
// write, or nullopt when nothing is to be written (k out of range, or a drop
// onto the dragged row itself).
std::optional<LayoutList> drop_layout(const LayoutList& list, int k, std::optional<int> d);

}  // namespace tcc::keyboard
