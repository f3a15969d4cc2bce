// ./dev bench sound-themes: building the sound theme chooser (which reads
// every theme folder and fills the theme combo) with 100 theme folders
// against 10, and against the floor of the same work: reading and parsing
// the same index.theme files.  Prints the medians of nine runs and the
// growth from 10 to 100, which stays linear.

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "panels/sound/gvc-sound-theme-chooser-private.h"
#include "panels/sound/gvc-sound-theme-chooser.h"
#include "support/commands.h"
#include "support/growth-report.h"

using tcc::test::report_growth;

namespace {

using Clock = std::chrono::steady_clock;

std::string sounds_dir()
{
    g_autofree char* dir = g_build_filename(g_get_user_data_dir(), "sounds", nullptr);
    return dir;
}

// Theme folders "bench-0000" … up to n, each with an index.theme and a sound.
void make_themes(int n)
{
    for (int i = 0; i < n; i++) {
        g_autofree char* dir = g_strdup_printf("%s/bench-%04d/stereo", sounds_dir().c_str(), i);
        if (g_file_test(dir, G_FILE_TEST_IS_DIR))
            continue;
        g_mkdir_with_parents(dir, 0755);
        g_autofree char* index =
            g_strdup_printf("%s/bench-%04d/index.theme", sounds_dir().c_str(), i);
        g_autofree char* text = g_strdup_printf(
            "[Sound Theme]\nName=Bench theme %d\nName[zh_CN]=测试主题 %d\nInherits=freedesktop\n"
            "Directories=stereo\n\n[stereo]\nOutputProfile=stereo\n",
            i, i);
        g_file_set_contents(index, text, -1, nullptr);
        g_autofree char* sound = g_strdup_printf("%s/bell.oga", dir);
        g_file_set_contents(sound, "OggS", -1, nullptr);
    }
}

int combo_rows(GtkWidget* chooser)
{
    GvcSoundThemeChooserParts parts;
    gvc_sound_theme_chooser_get_parts(GVC_SOUND_THEME_CHOOSER(chooser), &parts);
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(parts.combo_box));
    return model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
}

double build_chooser(int expected_rows)
{
    auto t0 = Clock::now();
    GtkWidget* chooser = gvc_sound_theme_chooser_new();
    g_object_ref_sink(chooser);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    int rows = combo_rows(chooser);
    if (rows < expected_rows)
        fprintf(stderr, "only %d of %d theme rows\n", rows, expected_rows);
    gtk_widget_destroy(chooser);
    g_object_unref(chooser);
    return rows < expected_rows ? -1 : s;
}

// The floor: every index.theme of the user's sounds folder read and parsed.
double parse_indexes()
{
    auto t0 = Clock::now();
    g_autoptr(GDir) dir = g_dir_open(sounds_dir().c_str(), 0, nullptr);
    int named = 0;
    while (const char* name = dir ? g_dir_read_name(dir) : nullptr) {
        g_autofree char* path =
            g_build_filename(sounds_dir().c_str(), name, "index.theme", nullptr);
        g_autoptr(GKeyFile) file = g_key_file_new();
        if (g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, nullptr)) {
            g_autofree char* title =
                g_key_file_get_locale_string(file, "Sound Theme", "Name", nullptr, nullptr);
            named += title != nullptr;
        }
    }
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (named == 0)
        fprintf(stderr, "no theme parsed\n");
    return named == 0 ? -1 : s;
}

}  // namespace

int main(int argc, char** argv)
{
    // the theme folders go into the session's home folder, never the user's
    if (!g_getenv("TARVO_SESSION_STATE")) {
        fprintf(stderr, "run this inside tests/harness/tarvo-session\n");
        return 1;
    }
    gtk_init(&argc, &argv);
    tcc::bench::Report report("sound-themes");
    report_growth(report, {10, 100}, 9, {"theme folders", "chooser", "reading the index files"},
                  [](int size) {
                      make_themes(size);
                      build_chooser(0);  // warm: type set-up, settings, the first directory reads
                  },
                  [](int size) { return build_chooser(size + 1); },
                  [](int) { return parse_indexes(); });
    return report.status();
}
