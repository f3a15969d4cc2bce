/*
 * Gives tests scratch folders and small files. scratch_dir records each folder it makes in g_dirs,
 * and a handler set on its first call deletes them all when the process exits.
 */
#include "shortcut-fixture.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <vector>

namespace tcc::test {

namespace {

std::vector<std::string> g_dirs;

void remove_tree(const std::string& path)
{
    // Children go first, because g_rmdir removes only an empty folder; a path that cannot be
    // opened as a folder is unlinked as a file.
    if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
        while (const char* name = g_dir_read_name(dir))
            remove_tree(path + "/" + name);
        g_dir_close(dir);
        g_rmdir(path.c_str());
    } else {
        g_unlink(path.c_str());
    }
}

}  // namespace

std::string scratch_dir(const char* name)
{
    g_autofree char* tmpl = g_strdup_printf("tarvo-%s-XXXXXX", name);
    g_autofree char* dir = g_dir_make_tmp(tmpl, nullptr);
    static bool registered = false;
    // One handler serves every folder, since it walks g_dirs as it stands at exit.
    if (!registered) {
        registered = true;
        atexit([] {
            for (const auto& d : g_dirs)
                remove_tree(d);
        });
    }
    g_dirs.emplace_back(dir);
    return dir;
}

void write_file(const std::string& path, const std::string& text)
{
    g_file_set_contents(path.c_str(), text.data(), gssize(text.size()), nullptr);
}

}  // namespace tcc::test
