#include "shell-startup.h"

#include <glib/gi18n.h>

#include <clocale>

#include "command-line.h"
#include "config.h"
#include "edition-flag.h"
#include "panel-calls.h"
#include "shell-window.h"

namespace tcc {

bool shell_setup(int* argc, char*** argv, int* status)
{
    setlocale(LC_ALL, "");
    bindtextdomain(GETTEXT_PACKAGE, LOCALEDIR);
    bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
    textdomain(GETTEXT_PACKAGE);

    tarvo_init(argc, argv);

    // A later start hands its request to the running instance before any
    // panel is set up, so it leaves no trace and ends quickly.
    if (!unique_register()) {
        *status = 0;
        return false;
    }

    // The edition flag decides what the panels and the navigation show, so
    // it is known before either is built.
    isPMQ = read_edition_flag() ? 1 : 0;

    init_mainwindow_without_pages();

    if (builder) {
        GObject* object = gtk_builder_get_object(builder, _("window1"));
        window = object && GTK_IS_WINDOW(object) ? GTK_WIDGET(object) : nullptr;
    }
    if (!window) {
        g_warning("Could not find widget %s", "window1");
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    }
    gtk_widget_set_name(window, _("tarvocc"));
    g_signal_connect(window, "key_press_event", G_CALLBACK(dealKeyPress), nullptr);

    // The home page is drawn first; the panels are set up after it (a page
    // opened before its panel's turn is set up as it opens).
    defer_panel_setup(builder);
    set_up_panels_after_first_frame(window);
    init_signals();

    g_signal_connect(window, "delete_event", G_CALLBACK(on_all_quit), builder);
    *status = 0;
    return true;
}

int shell_main(int argc, char** argv)
{
    int status = 0;
    if (!shell_setup(&argc, &argv, &status))
        return status;
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

}  // namespace tcc
