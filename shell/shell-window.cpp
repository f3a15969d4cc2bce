#include "shell-window.h"

#include <glib/gi18n.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "command-line.h"
#include "config.h"
#include "export-settings.h"
#include "home-search.h"
#include "outside/outside-panels.h"
#include "page-table.h"
#include "panel-calls.h"
#include "shell-pages.h"
#include "ui-util.h"

extern "C" {

GtkBuilder* builder = nullptr;
GtkWidget* window = nullptr;
// Both stay null until init_signals() fetches them; set_notebook_page() does nothing for a null
// notebook.
GtkWidget* notebook1 = nullptr;
GtkWidget* notebook2 = nullptr;

GtkWidget *vp_time, *vp_count, *vp_theme, *vp_app, *vp_network, *vp_key, *vp_mouse, *vp_printer,
    *vp_sound, *vp_net, *vp_start, *vp_display, *vp_power, *vp_system;
GtkWidget *bt_time, *bt_count, *bt_theme, *bt_app, *bt_connection, *bt_key, *bt_mouse,
    *bt_printer, *bt_sound, *bt_net, *bt_start, *bt_display, *bt_power, *bt_system;
GtkWidget *button1, *button2, *button3, *button4, *button5, *button6, *button7, *button8,
    *button9, *button10, *button11, *button12, *button13, *button14;
GtkWidget* bt_startpage;

// Click handlers get these by address, so they must live as long as the connections do.
PageEntry data_time, data_count, data_theme, data_app, data_key, data_mouse, data_printer,
    data_sound, data_net, data_start, data_display, data_power, data_system;

// shell_setup() sets this before init_signals() reads it to show or hide the system check.
int isPMQ = 0;
// Written by set_up_entry() in panel-calls.cpp: 1 once the display panel's set-up succeeded, 0
// before that or after a failure.
int dispalyIsOk = 0;
// GdkRGBA channels run from 0 to 1, so 0xc0 becomes 192 / 255, about 0.753.
GdkRGBA vp_blue = {0xc0 / 255.0, 0xdd / 255.0, 0xf9 / 255.0, 1.0};

}  // extern "C"

namespace {

// The globals behind each row of the page table, in the table's order.
struct PageWidgets {
    // Addresses of the globals, through which init_signals() stores the widgets it fetches.
    GtkWidget** viewport;
    GtkWidget** nav_button;
    GtkWidget** home_button;
    // nullptr for a row that opens no page.
    PageEntry* entry;
};

// Row i belongs to row i of page_table(); moving a row in only one of them would tie buttons to
// the wrong page.
const PageWidgets kPageWidgets[] = {
    {&vp_time, &bt_time, &button1, &data_time},
    {&vp_count, &bt_count, &button2, &data_count},
    {&vp_theme, &bt_theme, &button3, &data_theme},
    {&vp_app, &bt_app, &button4, &data_app},
    {&vp_network, &bt_connection, &button5, nullptr},
    {&vp_key, &bt_key, &button6, &data_key},
    {&vp_mouse, &bt_mouse, &button7, &data_mouse},
    {&vp_printer, &bt_printer, &button8, &data_printer},
    {&vp_sound, &bt_sound, &button9, &data_sound},
    {&vp_net, &bt_net, &button10, &data_net},
    {&vp_start, &bt_start, &button11, &data_start},
    {&vp_display, &bt_display, &button12, &data_display},
    {&vp_power, &bt_power, &button13, &data_power},
    {&vp_system, &bt_system, &button14, &data_system},
};
// Catches a missing or extra row, but not a changed order.
static_assert(std::size(kPageWidgets) == 14);

// The viewports reset by modify_vp_color(), in its order.
PageEntry* const kColouredEntries[] = {
    &data_theme, &data_start, &data_app, &data_count, &data_net, &data_power,
    &data_display, &data_key, &data_mouse, &data_sound, &data_time, &data_system,
};

// bt_connection and bt_printer are not listed, so init_button_text_color() leaves them as they
// are.
GtkWidget** const kTextColouredButtons[] = {
    &bt_time, &bt_count, &bt_theme, &bt_app, &bt_key, &bt_mouse,
    &bt_sound, &bt_net, &bt_start, &bt_display, &bt_power, &bt_system,
};

// Kept as ids and looked up on each sec_hide() call, so a widget loaded since the last call is
// found too.
const char* const kProtectedWidgets[] = {
    "button1", "vp_time", "time_date_layout", "button5", "button10", "vp_net", "layout28",
};

GtkWidget* fetch(const char* id)
{
    return tcc::builder_widget(builder, id);
}

void set_title(const char* title)
{
    // A page without a title has null here and leaves the previous title standing.
    if (window && title)
        gtk_window_set_title(GTK_WINDOW(window), title);
}

void set_notebook_page(GtkWidget* notebook, int page)
{
    if (notebook)
        gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), page);
}

// The keyboard focus left on a page that is not shown (the home page's search
// field when a page opens from the command line, a home button, a control a
// panel focused while it was set up) goes: the next Tab then starts at the top
// of what is shown instead of nowhere.
bool inside(GtkWidget* widget, GtkWidget* container)
{
    return widget && container && (widget == container || gtk_widget_is_ancestor(widget, container));
}

void drop_focus_in_hidden_page()
{
    if (!window || !notebook1)
        return;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    GtkNotebook* top = GTK_NOTEBOOK(notebook1);
    GtkWidget* shown = gtk_notebook_get_nth_page(top, gtk_notebook_get_current_page(top));
    if (focus && !inside(focus, shown)) {
        gtk_window_set_focus(GTK_WINDOW(window), nullptr);
        return;
    }
    if (notebook2 && inside(focus, notebook2)) {
        GtkNotebook* pages = GTK_NOTEBOOK(notebook2);
        if (!inside(focus, gtk_notebook_get_nth_page(pages, gtk_notebook_get_current_page(pages))))
            gtk_window_set_focus(GTK_WINDOW(window), nullptr);
    }
}

void colour_entry(PageEntry* entry)
{
    // The viewport is null for the system check in an edition without it.
    if (entry && entry->viewport)
        tcc::set_widget_background(entry->viewport, TCC_VP_BLUE);
}

// The display buttons work only when the display panel came up.
void show_display_page(GtkWidget* button, PageEntry* entry)
{
    // Asked at the click because the panel may still be waiting when the buttons are connected;
    // the question itself sets it up.
    if (tcc::display_panel_usable())
        show_next_page(button, entry);
}

void switch_display_page(GtkWidget* button, PageEntry* entry)
{
    if (tcc::display_panel_usable())
        switch_page(button, entry);
}

void on_program_exited(GPid pid, gint, gpointer)
{
    // GLib has already collected the exit status when it calls this, so no zombie process stays
    // behind.
    g_spawn_close_pid(pid);
}

const char* page_title(const tcc::PageInfo& info)
{
    // Titles are stable strings: the catalogue's or the table's literals.
    std::string title(info.title);
    return info.title.empty() ? nullptr
        : info.translate_title ? g_intern_string(_(title.c_str())) : g_intern_string(title.c_str());
}

const char* program_name(std::string_view program)
{
    return g_intern_string(std::string(program).c_str());
}

// The home page's part of a row of the page table: its button (tooltip,
// image, handler) and the page entry, whose viewport comes with the
// navigation.
void set_up_home_row(size_t i)
{
    const tcc::PageInfo& info = tcc::page_table()[i];
    const PageWidgets& w = kPageWidgets[i];
    std::string home_id(info.home_button), icon(info.icon), tooltip(info.tooltip);
    GtkWidget* home = *w.home_button = fetch(home_id.c_str());
    if (home) {
        gtk_widget_set_tooltip_text(home, _(tooltip.c_str()));
        set_button_image(home, icon.c_str());
    }
    if (w.entry)
        *w.entry = PageEntry{nullptr, info.page, page_title(info)};
    if (!home)
        return;
    switch (info.kind) {
    case tcc::PageKind::Network:
        g_signal_connect(home, "clicked", G_CALLBACK(direct_call_program),
                         const_cast<char*>(program_name(tcc::kNetworkTool)));
        break;
    case tcc::PageKind::Printer:
        g_signal_connect(home, "clicked", G_CALLBACK(direct_call_program),
                         const_cast<char*>(program_name(tcc::kPrinterTool)));
        break;
    case tcc::PageKind::Display:
        g_signal_connect(home, "clicked", G_CALLBACK(show_display_page), w.entry);
        break;
    case tcc::PageKind::SystemCheck:
        if (!isPMQ)
            hide_widget_object(home_id.c_str());
        g_signal_connect(home, "clicked", G_CALLBACK(show_next_page), w.entry);
        break;
    case tcc::PageKind::Panel:
        g_signal_connect(home, "clicked", G_CALLBACK(show_next_page), w.entry);
        break;
    }
}

// The navigation row's part: the viewport and the navigation button.
void set_up_nav_row(size_t i)
{
    const tcc::PageInfo& info = tcc::page_table()[i];
    const PageWidgets& w = kPageWidgets[i];
    std::string viewport_id(info.viewport), nav_id(info.nav_button);
    *w.viewport = fetch(viewport_id.c_str());
    GtkWidget* nav = *w.nav_button = fetch(nav_id.c_str());
    GCallback handler = G_CALLBACK(switch_page);
    switch (info.kind) {
    case tcc::PageKind::Network:
        return;  // no page entry, no handler
    case tcc::PageKind::Printer:
        hide_widget_object(viewport_id.c_str());
        hide_widget_object(nav_id.c_str());
        w.entry->viewport = *w.viewport;
        break;
    case tcc::PageKind::Display:
        w.entry->viewport = *w.viewport;
        handler = G_CALLBACK(switch_display_page);
        break;
    case tcc::PageKind::SystemCheck:
        w.entry->viewport = isPMQ ? *w.viewport : nullptr;
        if (!isPMQ)
            hide_widget_object(nav_id.c_str());
        break;
    case tcc::PageKind::Panel:
        w.entry->viewport = *w.viewport;
        break;
    }
    if (nav)
        g_signal_connect(nav, "clicked", handler, w.entry);
}

bool g_navigation_pending = false;

void set_up_navigation()
{
    for (size_t i = 0; i < tcc::page_table().size(); i++)
        set_up_nav_row(i);
    if ((bt_startpage = fetch("bt_startpage")))
        g_signal_connect(bt_startpage, "clicked", G_CALLBACK(show_mainpage), nullptr);
    sec_hide();
    init_button_text_color(TCC_BUTTON_TEXT);
    tcc::set_widget_background(fetch("viewport11"), TCC_PAGE_BUTTON_BG);
    // Made hidden (shell.ui), so that its viewport did not measure it while
    // it was being made.
    if (GtkWidget* rows = fetch("nav_box"))
        gtk_widget_show(rows);
}

}  // namespace

namespace tcc {

void ensure_navigation(void)
{
    if (!g_navigation_pending || !builder)
        return;
    if (!attach_panel_area(builder, UIDIR "/shell.ui"))
        return;
    g_navigation_pending = false;
    notebook2 = fetch("notebook2");
    set_up_navigation();
}

void init_mainwindow_without_pages(void)
{
    builder = gtk_builder_new();
    g_autoptr(GError) error = nullptr;
    // On failure the builder still exists but lacks objects; shell_setup() then falls back to an
    // empty window.
    if (!load_shell_objects(builder, UIDIR "/shell.ui", &error))
        g_warning("Could not load user interface file: %s", error->message);
}

PageEntry* page_entry_by_name(const char* name)
{
    const auto& table = page_table();
    // The name must not be null, as it is compared as a string. The result is null for an unknown
    // name, which open_page_entry() accepts.
    for (size_t i = 0; i < table.size(); i++)
        if (table[i].entry == name)
            return kPageWidgets[i].entry;
    return nullptr;
}

void open_page_entry(PageEntry* entry, bool run_sec_hide)
{
    if (!entry)
        return;
    // Comes before the switch because GtkNotebook does not switch to a page whose widget is
    // hidden, and the set-up is what shows it.
    tcc::prepare_panel_page(entry->page);
    set_notebook_page(notebook1, 1);
    set_notebook_page(notebook2, int(entry->page));
    // Resets the highlights first; after colour_entry() it would wipe out the new one.
    modify_vp_color();
    // Runs after the page was prepared, so that widgets just added to the builder can be found and
    // hidden.
    if (run_sec_hide)
        sec_hide();
    colour_entry(entry);
    set_title(entry->title);
}

}  // namespace tcc

extern "C" {

void init_mainwindow(void)
{
    // shell.ui names its translation domain itself.  Setting it here as
    // well makes GtkBuilder copy its own freed domain string when the file's
    // domain is applied.
    builder = gtk_builder_new();
    g_autoptr(GError) error = nullptr;
    if (!gtk_builder_add_from_file(builder, UIDIR "/shell.ui", &error))
        g_warning("Could not load user interface file: %s", error->message);
    tcc::attach_loaded_pages(builder);
    // The panel area is made hidden for a start that shows it with the first
    // page opened; with every page loaded at once it is shown with the rest.
    if (GtkWidget* area = fetch("panel_area"))
        gtk_widget_show(area);
}

void modify_vp_color(void)
{
    for (PageEntry* entry : kColouredEntries)
        if (entry->viewport)
            tcc::set_widget_background(entry->viewport, TCC_PAGE_BUTTON_BG);
}

void show_next_page(GtkWidget*, PageEntry* entry)
{
    if (!entry)
        return;
    tcc::prepare_panel_page(entry->page);
    modify_vp_color();
    colour_entry(entry);
    set_notebook_page(notebook1, 1);
    set_notebook_page(notebook2, int(entry->page));
    drop_focus_in_hidden_page();
    set_title(entry->title);
}

void switch_page(GtkWidget*, PageEntry* entry)
{
    if (!entry)
        return;
    tcc::prepare_panel_page(entry->page);
    modify_vp_color();
    colour_entry(entry);
    set_notebook_page(notebook2, int(entry->page));
    drop_focus_in_hidden_page();
    set_title(entry->title);
}

void show_mainpage(void)
{
    set_notebook_page(notebook1, 0);
    drop_focus_in_hidden_page();
    set_title(_("Control Center"));
}

void modify_font_color(GtkWidget* button, const char* colour)
{
    // The colour goes to the child inside the button, so a widget that cannot hold one is passed
    // over.
    if (!button || !GTK_IS_BIN(button))
        return;
    tcc::set_widget_foreground(gtk_bin_get_child(GTK_BIN(button)), colour);
}

void init_button_text_color(const char* colour)
{
    GdkRGBA rgba;
    // Parsed only as a test, so that a bad colour changes no widget at all.
    if (!gdk_rgba_parse(&rgba, colour)) {
        g_warning("Could not parse colour %s", colour);
        return;
    }
    tcc::set_widget_foreground(fetch("label6"), colour);
    for (GtkWidget** button : kTextColouredButtons)
        modify_font_color(*button, colour);
}

void set_button_image(GtkWidget* button, const char* icon)
{
    if (!button || !GTK_IS_BUTTON(button))
        return;
    g_autofree char* path = g_strdup_printf("%s/%s.png", ICONSDIR, icon);
    g_autoptr(GdkPixbuf) pixbuf = tcc::home_icon(icon, path);
    GtkWidget* image = pixbuf ? gtk_image_new_from_pixbuf(pixbuf) : gtk_image_new_from_file(path);
    gtk_button_set_image(GTK_BUTTON(button), image);
    gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
}

gboolean on_expose_event(GtkWidget*, cairo_t* cr, gpointer)
{
    // Saving and restoring keeps the separator's drawing settings out of whatever is drawn next.
    cairo_save(cr);
    tcc::draw_separator(cr, 0, 18, 800, 18);
    cairo_restore(cr);
    // FALSE lets the other draw handlers run.
    return FALSE;
}

void init_lines(void)
{
    for (const char* id : {"sys_line", "hard_line"})
        if (GtkWidget* line = fetch(id))
            g_signal_connect(line, "draw", G_CALLBACK(on_expose_event), nullptr);
}

void hide_widget_object(const char* id)
{
    GtkWidget* widget = fetch(id);
    if (!widget)
        return;
    // Hiding alone would not last: gtk_widget_show_all() on the window or on a page would bring
    // the widget back.
    gtk_widget_set_no_show_all(widget, TRUE);
    gtk_widget_hide(widget);
}

void sec_hide(void)
{
    if (!tcc::protected_pages_hidden(tasec_get_func_status(3), getuid(), geteuid()))
        return;
    for (const char* id : kProtectedWidgets)
        // The navigation's widgets are hidden when it is made.
        if (!g_navigation_pending || gtk_builder_get_object(builder, id))
            hide_widget_object(id);
}

void direct_call_program(GtkWidget*, const char* program)
{
    // The tool is started without a shell, so the outcome is the real one:
    // an error when it cannot be run, else its process id.
    const char* argv[] = {program, nullptr};
    GPid pid = 0;
    g_autoptr(GError) error = nullptr;
    // The child is left unreaped because the watch added below needs to collect it; the program is
    // searched for in PATH.
    if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                       GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
                       &pid, &error)) {
        g_debug("%s", error->message);
        g_warning("Call program %s has occured error\n", program);
        return;
    }
    if (pid == 0) {
        g_warning("Call program %s successfully, but no pid return\n", program);
        return;
    }
    g_child_watch_add(pid, on_program_exited, nullptr);
    g_warning("Successful\n");
}

int getRunCmdOutput(const char* command, char* buffer, int length)
{
    if (!command || !buffer || length <= 0)
        return 0;
    // popen() runs the command through a shell, so shell syntax works here, unlike in
    // direct_call_program().
    FILE* pipe = popen(command, "r");
    if (!pipe)
        return 0;
    size_t n = fread(buffer, 1, size_t(length), pipe);
    pclose(pipe);
    if (n < size_t(length))
        buffer[n] = '\0';
    // 1 means that at least one byte was read; the command's exit status is not considered.
    return n > 0 ? 1 : 0;
}

void init_signals(void)
{
    init_lines();
    notebook1 = fetch("notebook1");
    for (size_t i = 0; i < tcc::page_table().size(); i++)
        set_up_home_row(i);
    if (tcc::panel_area_attached(builder)) {
        g_navigation_pending = false;
        notebook2 = fetch("notebook2");
        set_up_navigation();
    } else {
        // Made when a page is first needed (tcc::ensure_navigation()).
        g_navigation_pending = true;
    }
    tcc::connect_export_button(builder);
    sec_hide();
    init_button_text_color(TCC_BUTTON_TEXT);
    tcc::home_search_init(builder, window);
    tcc::unique_open_requested_page();
}

gboolean on_all_quit(GtkWidget*, GdkEvent*, gpointer data)
{
    // The panels get the builder for their tear-down, so it has to be released after this call.
    tcc::run_panel_teardown(static_cast<GtkBuilder*>(data));
    g_clear_object(&builder);
    tcc_drop_unique_app();
    gtk_main_quit();
    // TRUE stops GTK from destroying the window itself; the program ends by leaving the main loop.
    return TRUE;
}

}  // extern "C"
