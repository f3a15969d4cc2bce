#include "ui-fragment.h"

namespace tcc {

namespace {

// The end of the tag that starts at `at` ('<'), past its '>', respecting
// quoted attribute values; npos when it does not end.
std::size_t tag_end(std::string_view text, std::size_t at)
{
    char quote = 0;
    for (std::size_t i = at + 1; i < text.size(); i++) {
        char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The element's name in a start or end tag.
std::string_view tag_name(std::string_view tag)
{
    std::size_t from = tag.starts_with("</") ? 2 : 1;
    std::size_t to = tag.find_first_of(" \t\n/>", from);
    return tag.substr(from, to == std::string_view::npos ? tag.size() - from : to - from);
}

// The value of attribute `name` in a start tag, or empty.
std::string attribute(std::string_view tag, std::string_view name)
{
    std::size_t from = 0;
    while (true) {
        std::size_t at = tag.find(name, from);
        if (at == std::string_view::npos)
            return {};
        from = at + name.size();
        char before = at > 0 ? tag[at - 1] : '<';
        std::size_t eq = from;
        while (eq < tag.size() && (tag[eq] == ' ' || tag[eq] == '\t' || tag[eq] == '\n'))
            eq++;
        if ((before != ' ' && before != '\t' && before != '\n') || eq >= tag.size() ||
            tag[eq] != '=')
            continue;
        std::size_t open = eq + 1;
        while (open < tag.size() && (tag[open] == ' ' || tag[open] == '\t' || tag[open] == '\n'))
            open++;
        if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\''))
            return {};
        std::size_t close = tag.find(tag[open], open + 1);
        if (close == std::string_view::npos)
            return {};
        return std::string(tag.substr(open + 1, close - open - 1));
    }
}

}  // namespace

UiFragments::UiFragments(std::string_view document)
    : document_(document)
{
    std::vector<std::string_view> open;  // the elements that enclose the place read
    Element current;
    std::size_t i = 0;
    while ((i = document.find('<', i)) != std::string_view::npos) {
        std::string_view rest = document.substr(i);
        std::size_t end;
        if (rest.starts_with("<!--")) {
            end = document.find("-->", i + 4);
            end = end == std::string_view::npos ? end : end + 3;
        } else if (rest.starts_with("<![CDATA[")) {
            end = document.find("]]>", i + 9);
            end = end == std::string_view::npos ? end : end + 3;
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            end = document.find('>', i);
            end = end == std::string_view::npos ? end : end + 1;
        } else {
            end = tag_end(document, i);
            if (end == std::string_view::npos)
                return;
            std::string_view tag = document.substr(i, end - i);
            bool closing = tag.starts_with("</");
            bool empty = !closing && tag.ends_with("/>");
            if (closing) {
                if (open.empty() || open.back() != tag_name(tag))
                    return;
                open.pop_back();
                std::size_t depth = open.size();
                if (depth == 1) {
                    current.end = end;
                    elements_.push_back(current);
                }
                if (depth == 0) {
                    usable_ = header_end_ > 0;
                    return;
                }
            } else {
                std::size_t depth = open.size();
                if (depth == 0) {
                    if (!tag.starts_with("<interface") || empty)
                        return;
                    header_end_ = end;
                } else if (depth == 1) {
                    current = Element{attribute(tag, "id"), i, end};
                    if (empty)
                        elements_.push_back(current);
                }
                if (!empty)
                    open.push_back(tag_name(tag));
            }
        }
        if (end == std::string_view::npos)
            return;
        i = end;
    }
}

std::optional<std::string> UiFragments::fragment(const std::vector<std::string_view>& ids) const
{
    if (!usable_)
        return std::nullopt;
    for (std::string_view id : ids) {
        bool found = false;
        for (const Element& e : elements_)
            found = found || e.id == id;
        if (!found)
            return std::nullopt;
    }
    std::string out(document_.substr(0, header_end_));
    for (const Element& e : elements_) {
        bool wanted = e.id.empty();
        for (std::string_view id : ids)
            wanted = wanted || e.id == id;
        if (wanted) {
            out += '\n';
            out += document_.substr(e.begin, e.end - e.begin);
        }
    }
    out += "\n</interface>\n";
    return out;
}

}  // namespace tcc
