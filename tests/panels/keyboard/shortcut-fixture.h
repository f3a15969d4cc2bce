#pragma once

// Files of the shortcut tests: scratch folders removed at exit.
#include <string>

namespace tcc::test {

// A new folder under the temporary folder, removed with its files at exit.
std::string scratch_dir(const char* name);
void write_file(const std::string& path, const std::string& text);

}  // namespace tcc::test
