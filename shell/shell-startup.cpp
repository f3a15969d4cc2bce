#include "shell-startup.h"

#include <glib/gi18n.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <clocale>
#include <future>
#include <string>

#include "command-line.h"
#include "config.h"
#include "edition-flag.h"
#include "panel-calls.h"
#include "shell-window.h"
#include "ui-util.h"

namespace tcc {

namespace {

// The monitor the window opens on.
GdkMonitor* first_monitor()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    return monitor;
}

// The window opens no larger than the work area of the monitor it opens
// on (a 1024x768 screen, or 1920x1080 at scale 2, is smaller than the size
// the interface file asks for); the pages scroll within it.
void fit_default_size(GtkWindow* window)
{
    GdkMonitor* monitor = first_monitor();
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

// The search field's magnifier is an icon of the icon theme.  Loading the
// theme (the index files of the theme and of those it inherits, their
// caches) would hold up the first frame by some 4 ms, although the window
// needs it only later (for its own icon).  A private icon theme looks the
// picture's file up in a thread while the home page is made; the field shows
// that file (recoloured as a symbolic icon, the same pixels) until the first
// frame is drawn, then names the icon again so that it follows the theme.
constexpr const char* kSearchIcon = "edit-find-symbolic";
constexpr const char* kSearchEntry = "home_search_entry";

struct IconQuery {
    std::string theme;  // the screen's icon theme, "" for the default
    int size = 16;
    int scale = 1;
    GtkIconLookupFlags flags = GtkIconLookupFlags(0);
};

// Runs in a thread: an icon theme of its own, with no screen, touches no
// settings, widget or display.
std::string icon_file(const IconQuery& query)
{
    g_autoptr(GtkIconTheme) theme = gtk_icon_theme_new();
    if (!query.theme.empty())
        gtk_icon_theme_set_custom_theme(theme, query.theme.c_str());
    g_autoptr(GtkIconInfo) info = gtk_icon_theme_lookup_icon_for_scale(
        theme, kSearchIcon, query.size, query.scale, query.flags);
    const char* file = info ? gtk_icon_info_get_filename(info) : nullptr;
    return file ? file : "";
}

// Starts the look-up with what the screen's own theme would use.
std::future<std::string> find_search_icon()
{
    IconQuery query;
    g_autofree char* theme = nullptr;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-icon-theme-name", &theme, nullptr);
    query.theme = theme ? theme : "";
    int width = 16, height = 16;
    if (gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &width, &height))
        query.size = std::min(width, height);
    // Every window of an X display has the same scale.
    if (GdkMonitor* monitor = first_monitor())
        query.scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    query.flags = gtk_widget_get_default_direction() == GTK_TEXT_DIR_RTL ? GTK_ICON_LOOKUP_DIR_RTL
                                                                         : GTK_ICON_LOOKUP_DIR_LTR;
    return std::async(std::launch::async, icon_file, query);
}

GtkEntry* search_entry()
{
    GObject* object = builder ? gtk_builder_get_object(builder, kSearchEntry) : nullptr;
    return object && GTK_IS_ENTRY(object) ? GTK_ENTRY(object) : nullptr;
}

void show_search_icon_file(std::future<std::string>& lookup)
{
    std::string file = lookup.get();
    GtkEntry* entry = search_entry();
    if (!entry || file.empty() || !g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR))
        return;
    g_autoptr(GFile) path = g_file_new_for_path(file.c_str());
    g_autoptr(GIcon) icon = g_file_icon_new(path);
    gtk_entry_set_icon_from_gicon(entry, GTK_ENTRY_ICON_PRIMARY, icon);
}

void name_search_icon()
{
    GtkEntry* entry = search_entry();
    if (entry && gtk_entry_get_icon_storage_type(entry, GTK_ENTRY_ICON_PRIMARY) == GTK_IMAGE_GICON)
        gtk_entry_set_icon_from_icon_name(entry, GTK_ENTRY_ICON_PRIMARY, kSearchIcon);
}

gboolean set_window_icon(gpointer data)
{
    if (GtkWidget* w = GTK_WIDGET(g_weak_ref_get(static_cast<GWeakRef*>(data)))) {
        gtk_window_set_icon_name(GTK_WINDOW(w), kWindowIcon);
        name_search_icon();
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

// What start-up learns in a thread of its own while GTK starts: the edition
// flag (a search through dpkg's status file) and the session bus's
// connection (its handshake with the bus), which the single instance's
// registration then takes up.
struct EarlyFacts {
    bool edition = false;
    GDBusConnection* bus = nullptr;  // owned; nullptr when it cannot be reached
};

EarlyFacts learn_early_facts()
{
    EarlyFacts facts;
    // A bus that cannot be reached is reported by the registration; without
    // an address the registration alone tries to find one.
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS"))
        facts.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    facts.edition = read_edition_flag();
    return facts;
}

}  // namespace

bool shell_setup(int* argc, char*** argv, int* status)
{
    std::future<EarlyFacts> early = std::async(std::launch::async, learn_early_facts);

    setlocale(LC_ALL, "");
    bindtextdomain(GETTEXT_PACKAGE, LOCALEDIR);
    bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
    textdomain(GETTEXT_PACKAGE);

    // The font map reads the font configuration in a thread of its own from
    // its creation: made now, that runs while GTK starts and the home page
    // is made, instead of when the first text is measured.
    pango_cairo_font_map_get_default();

    tarvo_init(argc, argv);

    EarlyFacts facts = early.get();
    // A later start hands its request to the running instance before any
    // panel is set up, so it leaves no trace and ends quickly.
    bool first = unique_register();
    g_clear_object(&facts.bus);
    if (!first) {
        *status = 0;
        return false;
    }

    std::future<std::string> search_icon = find_search_icon();

    // The edition flag decides what the panels and the navigation show, so
    // it is known before either is built.
    isPMQ = facts.edition ? 1 : 0;

    // The home page's title takes the program's text colour.
    prepare_foreground(TCC_BUTTON_TEXT);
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
    show_search_icon_file(search_icon);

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
