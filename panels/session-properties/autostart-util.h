#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Display-free helpers of the autostart page and its entries.
namespace tcc::gsp {

// Tells whether a candidate file name is taken: (basename, full path).
using NameTaken = std::function<bool(const std::string& basename, const std::string& path)>;

// A free file name for a new user entry, from a suggestion (a file name or
// a word): the suggestion without a trailing ".desktop" plus ".desktop",
// else "-1.desktop", "-2.desktop", ... up to "-9998.desktop".  Nothing for a
// suggestion that is empty or not a plain file name, or when every
// candidate is taken.
std::optional<std::string> find_free_basename(std::string_view suggestion,
                                              const std::string& user_dir,
                                              const NameTaken& taken);

// The file of a command's program: the first word of the command (split at
// single blanks) when a file of that name exists as given, else the first
// "<element>/<word>" of the search path (elements separated by ':') that
// exists.  Nothing when the command has no first word or no file is found.
std::optional<std::string> find_program_file(std::string_view command,
                                             std::string_view search_path,
                                             const std::function<bool(const std::string&)>& exists);

}  // namespace tcc::gsp
