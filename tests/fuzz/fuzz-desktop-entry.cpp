// Autostart desktop entries: load, switch off, save, and load the saved
// file again, which must work and say what was saved.
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <string>

#include "panels/session-properties/gsp-keyfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In memory where there is a place for it: every save is synced.
    static std::string dir = [] {
        // This has to come before g_dir_make_tmp, because GLib reads TMPDIR once and keeps the
        // answer.
        if (g_file_test("/dev/shm", G_FILE_TEST_IS_DIR))
            g_setenv("TMPDIR", "/dev/shm", TRUE);
        // The static initialiser runs once per process, so one folder serves all inputs and each
        // input overwrites the same entry.desktop.
        g_autofree char* d = g_dir_make_tmp("fuzz-desktop-XXXXXX", nullptr);
        return std::string(d ? d : "/tmp");
    }();
    std::string path = dir + "/entry.desktop";
    if (!g_file_set_contents(path.c_str(), reinterpret_cast<const char*>(data), gssize(size),
                             nullptr))
        return 0;
    // Input that does not load as a desktop file ends the run quietly below; the checks are about
    // entries that were accepted once.
    g_autoptr(GKeyFile) keyfile = g_key_file_new();
    if (!tcc::gsp::load_desktop_file(keyfile, path.c_str(),
                                     GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS |
                                                   G_KEY_FILE_KEEP_TRANSLATIONS),
                                     nullptr))
        return 0;
    // The results of the two reads are dropped: these calls are here to run the parsing of
    // whatever value the input gave.
    gsp_key_file_get_boolean(keyfile, "Hidden", FALSE);
    gsp_key_file_get_shown(keyfile, "MATE");
    g_autofree char* name = tcc::gsp::locale_string(keyfile, "Name");
    g_autofree char* exec = tcc::gsp::plain_string(keyfile, "Exec");
    g_key_file_set_boolean(keyfile, tcc::gsp::kDesktopGroup, "X-MATE-Autostart-enabled", FALSE);
    gsp_key_file_set_locale_string(keyfile, "Name", name);
    gsp_key_file_ensure_C_key(keyfile, "Name");
    // A failed save is no finding, since nothing was promised about the file then.
    if (!gsp_key_file_to_file(keyfile, path.c_str(), nullptr))
        return 0;
    g_autoptr(GKeyFile) again = g_key_file_new();
    // The default is TRUE while FALSE was saved, so a key lost on the way traps just like a wrong
    // value. The load comes first in the condition, so the key is read only from a file that
    // loaded.
    if (!tcc::gsp::load_desktop_file(again, path.c_str(), G_KEY_FILE_NONE, nullptr) ||
        gsp_key_file_get_boolean(again, "X-MATE-Autostart-enabled", TRUE))
        __builtin_trap();
    return 0;
}
