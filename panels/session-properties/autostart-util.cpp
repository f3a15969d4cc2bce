/*
 * Finds a free file name and locates a command's program, leaving the checks for what is taken or
 * exists to callbacks. Both searches return the first candidate that passes, and std::nullopt when
 * none does.
 */
#include "autostart-util.h"

namespace tcc::gsp {

namespace {

constexpr std::string_view kSuffix = ".desktop";
constexpr int kCounterLimit = 10000;

std::string join(const std::string& dir, std::string_view name)
{
    std::string path = dir;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string file_name(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> find_free_basename(std::string_view suggestion,
                                              const std::string& user_dir,
                                              const NameTaken& taken)
{
    // "foo" and "foo.desktop" give the same stem; a bare ".desktop" becomes empty and is refused
    // below.
    if (suggestion.size() >= kSuffix.size() &&
        suggestion.substr(suggestion.size() - kSuffix.size()) == kSuffix)
        suggestion.remove_suffix(kSuffix.size());
    // The stem must stay a file name inside the user folder.
    if (suggestion.empty() || suggestion == "." || suggestion == ".." ||
        suggestion.find('/') != std::string_view::npos ||
        suggestion.find('\0') != std::string_view::npos)
        return std::nullopt;

    const std::string stem = join(user_dir, suggestion);
    std::string path = stem + std::string(kSuffix);
    std::string base = file_name(path);
    int counter = 1;
    // If foo.desktop is taken, foo-1.desktop is tried, then foo-2.desktop. The suffix is added to
    // the original stem, so numbers do not pile up.
    while (taken(base, path)) {
        path = stem + "-" + std::to_string(counter) + std::string(kSuffix);
        base = file_name(path);
        counter++;
        // Bounds the search when taken keeps answering true; 9998 is the last number tested.
        if (counter == kCounterLimit)
            return std::nullopt;
    }
    return base;
}

std::optional<std::string> find_program_file(std::string_view command,
                                             std::string_view search_path,
                                             const std::function<bool(const std::string&)>& exists)
{
    // Without a space, find() gives npos and the whole command is the word. "vi -R" gives "vi"; a
    // leading space gives an empty word.
    std::string word(command.substr(0, command.find(' ')));
    if (word.empty())
        return std::nullopt;
    if (exists(word))
        return word;
    while (!search_path.empty()) {
        auto colon = search_path.find(':');
        std::string_view element = search_path.substr(0, colon);
        // Drops the element just read and its colon: "/bin:/usr/bin" leaves "/usr/bin", and the
        // last element leaves an empty view, which ends the loop.
        search_path = colon == std::string_view::npos ? std::string_view()
                                                      : search_path.substr(colon + 1);
        std::string candidate = std::string(element) + "/" + word;
        if (exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace tcc::gsp
