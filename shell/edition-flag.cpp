#include "edition-flag.h"

#include <glib.h>

#include <string>

namespace tcc {

namespace {

constexpr std::string_view kGuidePackage = "tarvo-user-guide";
constexpr std::string_view kEditionMark = "qeb";

// The value of a "Field: value" line of one stanza, or "".
std::string_view field(std::string_view stanza, std::string_view name)
{
    size_t pos = 0;
    while (pos < stanza.size()) {
        size_t end = stanza.find('\n', pos);
        if (end == std::string_view::npos)
            end = stanza.size();
        std::string_view line = stanza.substr(pos, end - pos);
        if (line.size() > name.size() && line.substr(0, name.size()) == name &&
            line[name.size()] == ':') {
            std::string_view value = line.substr(name.size() + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            return value;
        }
        pos = end + 1;
    }
    return {};
}

// The line "dpkg -l" prints for a stanza, or "" when it lists none: it
// leaves out packages that are not installed.
std::string listed_line(std::string_view stanza)
{
    std::string_view status = field(stanza, "Status");
    if (status.empty() || status.ends_with(" not-installed"))
        return {};
    std::string line;
    for (std::string_view name : {"Package", "Version", "Architecture", "Description"}) {
        line += field(stanza, name);
        line += ' ';
    }
    return line;
}

}  // namespace

bool edition_from_dpkg_status(std::string_view status)
{
    // Most machines do not have the package at all: one search says so.
    if (status.find(kGuidePackage) == std::string_view::npos)
        return false;
    size_t pos = 0;
    while (pos < status.size()) {
        size_t end = status.find("\n\n", pos);
        if (end == std::string_view::npos)
            end = status.size();
        std::string_view stanza = status.substr(pos, end - pos);
        if (stanza.find(kGuidePackage) != std::string_view::npos) {
            std::string line = listed_line(stanza);
            if (line.find(kGuidePackage) != std::string::npos &&
                line.find(kEditionMark) != std::string::npos)
                return true;
        }
        pos = end + 2;
    }
    return false;
}

bool read_edition_flag(const char* path)
{
    g_autofree char* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path, &text, &length, nullptr))
        return false;
    return edition_from_dpkg_status(std::string_view(text, length));
}

}  // namespace tcc
