#pragma once

// Parts of a GtkBuilder interface file: the top-level objects asked for,
// as an interface of their own.  GtkBuilder parses the whole text for every
// set of objects it is asked to add, so a page of a large file is added from
// its own part of it instead.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tcc {

class UiFragments {
public:
    // Finds the top-level elements of the interface in `document`.  An
    // interface that cannot be read that far has no parts: fragment() then
    // always answers nothing.
    explicit UiFragments(std::string_view document);

    // The interface (its header, its elements without an id such as
    // <requires>, and the top-level elements with these ids, in the file's
    // order), or nothing when one of the ids is not a top-level element.
    std::optional<std::string> fragment(const std::vector<std::string_view>& ids) const;

    bool usable() const { return usable_; }

private:
    struct Element {
        std::string id;  // empty for an element without one
        std::size_t begin = 0, end = 0;
    };
    std::string_view document_;
    std::size_t header_end_ = 0;  // the end of the <interface> start tag
    std::vector<Element> elements_;
    bool usable_ = false;
};

}  // namespace tcc
