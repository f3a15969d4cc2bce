#include "shell-startup.h"

#include <glib/gi18n.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <clocale>
#include <future>

#include "command-line.h"
#include "config.h"
#include "edition-flag.h"
#include "panel-calls.h"
#include "shell-window.h"

namespace tcc {

namespace {

// The window opens no larger than the work area of the monitor it opens
// on (a 1024x768 screen, or 1920x1080 at scale 2, is smaller than the size
// the interface file asks for); the pages scroll within it.
void fit_default_size(GtkWindow* window)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0, height = 0;
    gtk_window_get_default_size(window, &width, &height);
    if (width > area.width || height > area.height)
        gtk_window_set_default_size(window, std::min(width, area.width),
                                    std::min(height, area.height));
}

// The window's icon is set once the first frame is drawn: its pictures (at
// every size the theme has, an X property) are no part of that frame.
constexpr const char* kWindowIcon = "preferences-desktop";

gboolean set_window_icon(gpointer data)
{
    if (GtkWidget* w = GTK_WIDGET(g_weak_ref_get(static_cast<GWeakRef*>(data)))) {
        gtk_window_set_icon_name(GTK_WINDOW(w), kWindowIcon);
        g_object_unref(w);
    }
    return G_SOURCE_REMOVE;
}

void free_weak_ref(gpointer data)
{
    g_weak_ref_clear(static_cast<GWeakRef*>(data));
    g_free(data);
}

gboolean on_first_draw(GtkWidget* widget, cairo_t*, gpointer)
{
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(on_first_draw), nullptr);
    auto* ref = g_new0(GWeakRef, 1);
    g_weak_ref_init(ref, widget);
    // Before the panels' set-up turns.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE - 10, set_window_icon, ref, free_weak_ref);
    return FALSE;
}

void connected_to_bus(GObject*, GAsyncResult* result, gpointer)
{
    // The registration holds its own reference; a bus that cannot be
    // reached is reported by the registration.
    g_autoptr(GDBusConnection) connection = g_bus_get_finish(result, nullptr);
}

}  // namespace

bool shell_setup(int* argc, char*** argv, int* status)
{
    // The edition flag (a search through dpkg's status file) and the
    // session bus's connection (its handshake with the bus, which the single
    // instance's registration then uses) are made in threads of their own
    // while GTK starts.
    std::future<bool> edition = std::async(std::launch::async, [] { return read_edition_flag(); });
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, connected_to_bus, nullptr);

    setlocale(LC_ALL, "");
    bindtextdomain(GETTEXT_PACKAGE, LOCALEDIR);
    bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
    textdomain(GETTEXT_PACKAGE);

    // The font map reads the font configuration in a thread of its own from
    // its creation: made now, that runs while GTK starts and the home page
    // is made, instead of when the first text is measured.
    pango_cairo_font_map_get_default();

    tarvo_init(argc, argv);

    // A later start hands its request to the running instance before any
    // panel is set up, so it leaves no trace and ends quickly.
    if (!unique_register()) {
        *status = 0;
        return false;
    }

    // The edition flag decides what the panels and the navigation show, so
    // it is known before either is built.
    isPMQ = edition.get() ? 1 : 0;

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
    fit_default_size(GTK_WINDOW(window));
    g_signal_connect_after(window, "draw", G_CALLBACK(on_first_draw), nullptr);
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
