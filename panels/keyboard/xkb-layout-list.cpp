/*
 * Computes which layout buttons are usable and what the layout list looks like after a move,
 * removal or drop. The functions keep no state and leave the given list alone: they return a
 * changed copy, or nullopt when an index is out of range.
 */
#include "xkb-layout-list.h"

#include <algorithm>

namespace tcc::keyboard {

namespace {

bool in_range(const LayoutList& list, int k)
{
    return k >= 0 && k < static_cast<int>(list.size());
}

}  // namespace

LayoutButtons layout_buttons(int n, int s, int k, int max)
{
    LayoutButtons b;
    // A maximum of 0 or less means no limit.
    b.add = max <= 0 || n < max;
    b.remove = n > 1 && s > 0;
    b.show = s > 0;
    b.move_up = k > 0;
    b.move_down = k >= 0 && k < n - 1;
    return b;
}

bool layout_row_sensitive(int i, int max)
{
    return max <= 0 || i < max;
}

std::optional<MovedList> move_layout(const LayoutList& list, int k, int delta)
{
    int target = k + delta;
    if (!in_range(list, k) || !in_range(list, target))
        return std::nullopt;
    // The target is the final index: moving item 0 of A, B, C by 1 gives B, A, C.
    MovedList moved{list, target};
    std::string id = std::move(moved.list[k]);
    moved.list.erase(moved.list.begin() + k);
    moved.list.insert(moved.list.begin() + target, std::move(id));
    return moved;
}

std::optional<LayoutList> remove_layout(const LayoutList& list, int k)
{
    if (!in_range(list, k))
        return std::nullopt;
    LayoutList rest = list;
    rest.erase(rest.begin() + k);
    return rest;
}

std::optional<LayoutList> drop_layout(const LayoutList& list, int k, std::optional<int> d)
{
    if (!in_range(list, k))
        return std::nullopt;
    if (d && *d == k)
        return std::nullopt;
    LayoutList rest = list;
    std::string id = std::move(rest[k]);
    rest.erase(rest.begin() + k);
    if (!d) {
        rest.push_back(std::move(id));
        return rest;
    }
    // The position counts in the list without the dragged item: dropping item 0 of A, B, C at 2
    // gives B, C, A. Larger values are clamped to the end.
    int at = std::clamp(*d, 0, static_cast<int>(rest.size()));
    rest.insert(rest.begin() + at, std::move(id));
    return rest;
}

}  // namespace tcc::keyboard
