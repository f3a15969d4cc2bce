// The shortcut tab in the headless session: the installed definition files
// and dialog file, real dconf, the marco window manager (started, replaced
// and stopped through tests/harness/tarvo-wm), and captures through real
// key and button events sent with XTest (xdotool) to the real window, under
// the renderer's real keyboard and pointer grab.  Dialogs are answered
// through their widgets while their modal loops run.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "panels/keyboard/dconf-util.h"
#include "panels/keyboard/egg-cell-editable-event-box.h"
#include "panels/keyboard/eggaccelerators.h"
#include "panels/keyboard/eggcellrendererkeys.h"
#include "panels/keyboard/mate-keybinding-properties.h"
#include "panels/keyboard/wm-common.h"
#include "shell/settings-lock.h"
#include "shortcut-fixture.h"
#include "support/log-capture.h"
#include "support/wait.h"

namespace {

using tcc::test::wait_until;

// The widgets the keyboard page gives the shortcut tab.
const char* kTabUi = R"(<interface>
  <object class="GtkWindow" id="window1">
    <property name="default-width">900</property>
    <property name="default-height">700</property>
    <child>
      <object class="GtkBox" id="shortcuts_vbox">
        <property name="orientation">vertical</property>
        <child>
          <object class="GtkScrolledWindow" id="actions_swindow">
            <property name="vexpand">True</property>
            <child>
              <object class="GtkTreeView" id="shortcut_treeview"/>
            </child>
          </object>
        </child>
        <child>
          <object class="GtkLabel" id="shorcutTipLabel">
            <property name="label">tip</property>
          </object>
        </child>
        <child>
          <object class="GtkButton" id="add-button"><property name="label">Add</property></object>
        </child>
        <child>
          <object class="GtkButton" id="edit-button"><property name="label">Edit</property></object>
        </child>
        <child>
          <object class="GtkButton" id="remove-button"><property name="label">Remove</property></object>
        </child>
      </object>
    </child>
  </object>
</interface>)";

// Ends in a slash because paths are built by plain appending: custom_settings adds "customN/", and
// the tests add "custom0/" to find a row by its settings path.
constexpr const char* kCustomDir = "/org/mate/desktop/keybindings/";

// TARVO_SOURCE_ROOT has to be set in the environment, since a std::string cannot be built from the
// null that g_getenv returns for an unset variable.
std::string source_path(const char* rel)
{
    return std::string(g_getenv("TARVO_SOURCE_ROOT")) + "/" + rel;
}

// Runs a program to its end, letting the main loop run meanwhile (X events
// that the program causes are handled while it waits on them).
std::string run(const std::vector<std::string>& args, int* status = nullptr)
{
    // The array only borrows the characters of args, which stays alive for the whole call. The
    // closing null pointer is what tells the spawn call where the arguments end.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    GPid pid = 0;
    int out_fd = -1;
    g_autoptr(GError) error = nullptr;
    // DO_NOT_REAP_CHILD leaves the exit status to the child watch below; without it GLib would
    // collect the child itself and the watch could not report. Only standard output is piped, so
    // error messages of the program go where those of the test go.
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr,
                                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                  nullptr, nullptr, &pid, nullptr, &out_fd, nullptr, &error)) {
        ADD_FAILURE() << args[0] << ": " << error->message;
        return "";
    }
    struct Child {
        bool done = false;
        int status = 0;
    } child;
    g_child_watch_add(pid, [](GPid, int st, gpointer data) {
        auto* c = static_cast<Child*>(data);
        c->status = st;
        c->done = true;
    }, &child);
    // wait_until keeps the main loop turning, which is needed twice over: the child watch is
    // delivered by that loop, and a program that talks to the test's window may need an answer to
    // its X events before it can finish.
    EXPECT_TRUE(wait_until([&] { return child.done; }, 60)) << args[0];
    std::string output;
    char buf[4096];
    ssize_t n;
    while ((n = read(out_fd, buf, sizeof buf)) > 0)
        output.append(buf, size_t(n));
    close(out_fd);
    g_spawn_close_pid(pid);
    // A caller that passes status judges the exit itself. Otherwise an exit code other than zero,
    // or death by a signal, counts as a test failure, so wm() and xdotool() need no checks of
    // their own.
    if (status)
        *status = child.status;
    else
        EXPECT_TRUE(g_spawn_check_wait_status(child.status, nullptr)) << args[0];
    // Without its trailing newlines the output can be compared directly: an empty string from
    // wm("window") means that no window manager runs, and a window id can be matched against text
    // printed with "0x%lx".
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// Runs one command of the harness script and returns what it prints. The argument is left out
// entirely when null, rather than passed as an empty string.
std::string wm(const char* command, const char* arg = nullptr)
{
    std::vector<std::string> args = {"/usr/bin/python3", source_path("tests/harness/tarvo-wm"),
                                     command};
    if (arg)
        args.emplace_back(arg);
    return run(args);
}

// Takes the list by value so that the program name can be put in front of it. When this returns,
// xdotool has ended, but the effect of its events on the page may still be to come, so callers
// wait for the result they expect.
void xdotool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    run(args);
}

// The caller owns the returned object. The schema has no fixed path, so the number picks the
// entry: 2 gives /org/mate/desktop/keybindings/custom2/.
GSettings* custom_settings(int n)
{
    g_autofree char* path = g_strdup_printf("%scustom%d/", kCustomDir, n);
    return g_settings_new_with_path(CUSTOM_SHORTCUT_SCHEMA, path);
}

// g_settings_sync holds the test until the writes have been handed to dconf, so a tab opened
// afterwards finds the complete entry. Tests that want a shortcut listed from the start call this
// before open_tab. The binding "disabled" stands for no key.
void write_custom(int n, const char* name, const char* action, const char* binding)
{
    g_autoptr(GSettings) s = custom_settings(n);
    g_settings_set_string(s, "name", name);
    g_settings_set_string(s, "action", action);
    g_settings_set_string(s, "binding", binding);
    g_settings_sync();
}

// Reads through a fresh settings object, so it tells what is stored and not what the page shows.
// The two can change at different moments, which is why tests check this and cell_text separately.
std::string custom_key(int n, const char* key)
{
    g_autoptr(GSettings) s = custom_settings(n);
    g_autofree char* value = g_settings_get_string(s, key);
    return value;
}

// Looks for the directory itself, because reading a key of a removed entry would still succeed and
// give the schema default. The name is compared with its trailing slash, the form in which the
// list is requested here.
bool custom_exists(int n)
{
    g_auto(GStrv) dirs = dconf_util_list_subdirs(kCustomDir, FALSE);
    g_autofree char* name = g_strdup_printf("custom%d/", n);
    return g_strv_contains(dirs, name);
}

// Answers the dialogs that the page runs, one planned answer per dialog,
// from a timeout that runs inside their modal loops.
class Answers {
public:
    // Which fields count depends on the dialog that turns up. An unset name or command leaves that
    // entry as it was, while an empty string clears it. A plan without file never answers a file
    // chooser; it stays at the front of the queue until a dialog of another kind appears.
    struct Plan {
        int response;
        std::optional<std::string> name;     // custom-shortcut dialog
        std::optional<std::string> command;  // custom-shortcut dialog
        std::optional<std::string> file;     // file chooser
        std::string button;                  // message dialog button label to press
    };

    // The timer keeps a pointer to this object, so an Answers has to stay in place for its whole
    // life. A modal dialog runs the same main context, which is how a tick every 30 ms can reach a
    // dialog while the call that opened it has not returned.
    Answers() { source_ = g_timeout_add(30, tick, this); }
    // Removing the source stops ticks from reaching a destroyed object. This relies on tick always
    // returning G_SOURCE_CONTINUE; had the source ended by itself, its id would no longer be valid
    // here.
    ~Answers() { g_source_remove(source_); }

    void plan(Plan p) { plans_.push_back(std::move(p)); }
    bool done() const { return plans_.empty(); }
    // "text\nsecondary" of every message dialog seen.
    std::vector<std::string> seen;
    // Filled together with seen, so the same index in both lists means the same message dialog.
    std::vector<std::string> titles;

private:
    static gboolean tick(gpointer data)
    {
        static_cast<Answers*>(data)->answer();
        return G_SOURCE_CONTINUE;
    }

    void answer()
    {
        // With the queue empty nothing is pressed, so a dialog that no test planned for stays open
        // instead of being answered by chance. Plans therefore have to be queued before the action
        // that opens the dialog.
        if (plans_.empty())
            return;
        GList* windows = gtk_window_list_toplevels();
        for (GList* l = windows; l; l = l->next) {
            GtkWidget* w = GTK_WIDGET(l->data);
            // Visibility is what marks a dialog as running: the custom-shortcut dialog already
            // exists after open_tab, hidden, and must not use up a plan meant for another dialog.
            if (!GTK_IS_DIALOG(w) || !gtk_widget_get_visible(w))
                continue;
            Plan& p = plans_.front();
            if (GTK_IS_FILE_CHOOSER(w)) {
                if (!p.file)
                    continue;
                g_autofree char* current = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(w));
                // The chooser takes up a file name asynchronously, so the answer is spread over
                // several ticks: set the name, leave the plan queued, and respond only once the
                // chooser reports that very file. Responding at once could return no file or the
                // previous one.
                if (g_strcmp0(current, p.file->c_str()) != 0) {
                    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(w), p.file->c_str());
                    continue;
                }
            } else if (GTK_IS_MESSAGE_DIALOG(w)) {
                g_autofree char* text = nullptr;
                g_autofree char* secondary = nullptr;
                g_object_get(w, "text", &text, "secondary-text", &secondary, nullptr);
                // A missing secondary text becomes an empty string, so the entry then ends in the
                // newline. That is why several expected texts in the tests below end in "\n".
                seen.push_back(std::string(text ? text : "") + "\n" + (secondary ? secondary : ""));
                titles.emplace_back(gtk_window_get_title(GTK_WINDOW(w)) ?: "");
                EXPECT_STREQ(gtk_widget_get_name(w), "tarvocc");
            } else if (w == custom_shortcut_dialog) {
                // The texts go into the entries before the response is sent, so the code that
                // resumes after the dialog reads them as if they had been typed.
                if (p.name)
                    gtk_entry_set_text(GTK_ENTRY(custom_shortcut_name_entry), p.name->c_str());
                if (p.command)
                    gtk_entry_set_text(GTK_ENTRY(custom_shortcut_command_entry),
                                       p.command->c_str());
            } else {
                continue;
            }
            // The response is copied first because p refers to the front element, which pop_front
            // destroys. Popping before responding also means that done() is already true when the
            // response handlers run.
            int response = p.response;
            plans_.pop_front();
            gtk_dialog_response(GTK_DIALOG(w), response);
            // One dialog per tick. The response may hide or destroy windows, and the list holds no
            // references to them, so walking on through it could touch a widget that is gone.
            break;
        }
        g_list_free(windows);
    }

    guint source_ = 0;
    std::deque<Plan> plans_;
};

class ShortcutPage : public testing::Test {
protected:
    void SetUp() override
    {
        // dconf outlives a single test, so bindings, workspace counts and custom shortcuts written
        // by an earlier one are cleared first. Each test then starts from the defaults and adds
        // what it needs with write_custom.
        for (const char* dir : {kCustomDir, "/org/mate/marco/", "/org/gnome/desktop/wm/",
                                "/org/mate/settings-daemon/plugins/media-keys/"})
            dconf_util_recursive_reset(dir, nullptr);
        // Starts the window manager only if none is running, so consecutive tests share one. The
        // virtual needs_wm lets a derived fixture reuse the reset above without starting it.
        if (needs_wm() && wm("window").empty())
            wm("start");
    }

    virtual bool needs_wm() const { return true; }

    void open_tab()
    {
        // Scrolling to a row jumps instead of gliding, so a click goes where it was aimed.
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        // Builds the tab from the small interface above in place of the full keyboard page. The
        // object ids there have to match the names that are looked up here and in the tab's own
        // code.
        builder_ = gtk_builder_new_from_string(kTabUi, -1);
        window_ = GTK_WIDGET(gtk_builder_get_object(builder_, "window1"));
        view_ = GTK_TREE_VIEW(gtk_builder_get_object(builder_, "shortcut_treeview"));
        init_keybinding_tabs(builder_);
        gtk_widget_show_all(window_);
        gtk_window_present(GTK_WINDOW(window_));
        // A widget that has not been laid out yet reports a height of 1, so more than 1 shows that
        // the view has its real size and cells can be located. A failed ASSERT in a helper like
        // this one leaves only the helper; the test itself goes on.
        ASSERT_TRUE(wait_until([&] {
            return gtk_widget_get_mapped(GTK_WIDGET(view_)) &&
                   gtk_widget_get_allocated_height(GTK_WIDGET(view_)) > 1;
        }));
        settle();
    }

    void TearDown() override
    {
        // A test that never opened the tab has no builder and nothing to take down. Otherwise the
        // order matters: the tab is shut down while its widgets still exist, then the window is
        // destroyed explicitly, since GTK holds its own reference to a toplevel and dropping the
        // builder would not close it.
        if (builder_) {
            destroy_keybinding_tabs(builder_);
            gtk_widget_destroy(window_);
            g_clear_object(&builder_);
        }
        settle();
    }

    // The round trip to the X server brings in the events caused by requests made so far, and the
    // loop then handles everything that is ready. It does not wait for timers that are not yet due
    // or for other processes; use wait_until for those.
    static void settle()
    {
        gdk_display_sync(gdk_display_get_default());
        while (gtk_events_pending())
            gtk_main_iteration();
    }

    GtkTreeModel* model() { return gtk_tree_view_get_model(view_); }

    // Walks the top level only, where the section titles are, and keeps their order, so a test can
    // check which section comes first.
    std::vector<std::string> sections()
    {
        std::vector<std::string> titles;
        GtkTreeIter iter;
        for (bool ok = gtk_tree_model_get_iter_first(model(), &iter); ok;
             ok = gtk_tree_model_iter_next(model(), &iter)) {
            g_autofree char* title = nullptr;
            gtk_tree_model_get(model(), &iter, DESCRIPTION_COLUMN, &title, -1);
            titles.emplace_back(title ? title : "");
        }
        return titles;
    }

    bool has_section(const std::string& title)
    {
        auto all = sections();
        return std::find(all.begin(), all.end(), title) != all.end();
    }

    // The row of a shortcut by description (or by settings path).
    std::optional<GtkTreeIter> row(const std::string& what)
    {
        // The callback is a plain C function pointer and cannot capture, so the wanted text goes
        // in and the result comes out through this struct.
        struct Search {
            std::string what;
            std::optional<GtkTreeIter> found;
        } search{what, std::nullopt};
        gtk_tree_model_foreach(
            model(),
            [](GtkTreeModel* m, GtkTreePath*, GtkTreeIter* iter, gpointer data) -> gboolean {
                auto* s = static_cast<Search*>(data);
                KeyEntry* e = nullptr;
                gtk_tree_model_get(m, iter, KEYENTRY_COLUMN, &e, -1);
                // Rows without an entry, such as the section titles, are passed over. The walk is
                // depth first and stops at the first match, so where two shortcuts share a
                // description a test should search by settings path. The iterator describes the
                // list as it is now; look the row up again after the list has changed.
                if (e && ((e->description && *e->description == s->what) ||
                          (e->gsettings_path && *e->gsettings_path == s->what))) {
                    s->found = *iter;
                    return TRUE;
                }
                return FALSE;
            },
            &search);
        return search.found;
    }

    // Returns null if the row does not exist. The entry still belongs to the page: the pointer is
    // not to be freed, nor kept across a change that may rebuild the list.
    KeyEntry* entry(const std::string& what)
    {
        auto iter = row(what);
        if (!iter)
            return nullptr;
        KeyEntry* e = nullptr;
        gtk_tree_model_get(model(), &*iter, KEYENTRY_COLUMN, &e, -1);
        return e;
    }

    int children(const std::string& section)
    {
        GtkTreeIter iter;
        for (bool ok = gtk_tree_model_get_iter_first(model(), &iter); ok;
             ok = gtk_tree_model_iter_next(model(), &iter)) {
            g_autofree char* title = nullptr;
            gtk_tree_model_get(model(), &iter, DESCRIPTION_COLUMN, &title, -1);
            if (section == (title ? title : ""))
                return gtk_tree_model_iter_n_children(model(), &iter);
        }
        // Minus one tells a section that is absent from one that is present with no rows, which
        // would give 0.
        return -1;
    }

    GtkTreeViewColumn* accel_column() { return gtk_tree_view_get_column(view_, 1); }

    GtkCellRenderer* accel_renderer()
    {
        // The list of cells is a copy that has to be freed, but the renderer in it belongs to the
        // column. The column must hold at least one renderer, and the first is taken to be the
        // accelerator cell.
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(accel_column()));
        auto* cell = GTK_CELL_RENDERER(cells->data);
        g_list_free(cells);
        return cell;
    }

    // The accelerator cell as drawn for a row: its text and style.
    std::string cell_text(const std::string& what, PangoStyle* style = nullptr,
                          gboolean* editable = nullptr)
    {
        auto iter = row(what);
        // An impossible cell text instead of a crash: the comparison in the test then fails with a
        // message that names the reason. style and editable are left untouched in this case.
        if (!iter)
            return "<no row>";
        // One renderer draws the whole column and keeps the values of the last row it was given.
        // This loads the wanted row into it, through the same attributes and data function as a
        // real redraw, before its properties are read.
        gtk_tree_view_column_cell_set_cell_data(accel_column(), model(), &*iter, FALSE, FALSE);
        g_autofree char* text = nullptr;
        PangoStyle s = PANGO_STYLE_NORMAL;
        gboolean e = FALSE;
        g_object_get(accel_renderer(), "text", &text, "style", &s, "editable", &e, nullptr);
        if (style)
            *style = s;
        if (editable)
            *editable = e;
        return text ? text : "";
    }

    bool capturing()
    {
        bool found = false;
        // During a capture the view holds an event box as the cell's editing widget, and that
        // child is the sign looked for. forall is used because it also visits children that a
        // container treats as internal.
        gtk_container_forall(
            GTK_CONTAINER(view_),
            [](GtkWidget* child, gpointer data) {
                if (EGG_IS_CELL_EDITABLE_EVENT_BOX(child))
                    *static_cast<bool*>(data) = true;
            },
            &found);
        return found;
    }

    // The text the cell shows while it waits for keys, or "" when it does not wait.
    std::string capture_text()
    {
        std::string text;
        gtk_container_forall(
            GTK_CONTAINER(view_),
            [](GtkWidget* child, gpointer data) {
                if (EGG_IS_CELL_EDITABLE_EVENT_BOX(child) &&
                    GTK_IS_LABEL(gtk_bin_get_child(GTK_BIN(child))))
                    *static_cast<std::string*>(data) =
                        gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(child))));
            },
            &text);
        return text;
    }

    void wait_for_focus()
    {
        // A window without the focus gets its first click through the
        // window manager, which holds the pointer meanwhile: the capture's
        // grab would be refused.
        ASSERT_TRUE(wait_until(
            [&] { return wm_window == 0 || gtk_window_is_active(GTK_WINDOW(window_)); }, 10,
            "the window has the focus"));
    }

    // A real click on the row's accelerator cell.
    void click_accel(const std::string& what)
    {
        auto iter = row(what);
        ASSERT_TRUE(iter) << what;
        g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model(), &*iter);
        gtk_tree_view_scroll_to_cell(view_, path, accel_column(), TRUE, 0.5, 0);
        ASSERT_TRUE(wait_until([&] {
            settle();
            GdkRectangle area;
            gtk_tree_view_get_cell_area(view_, path, accel_column(), &area);
            GdkRectangle visible;
            gtk_tree_view_get_visible_rect(view_, &visible);
            int by = 0;
            gtk_tree_view_convert_tree_to_bin_window_coords(view_, 0, visible.y, nullptr, &by);
            return area.height > 0 && area.y >= by && area.y + area.height <= by + visible.height;
        }));
        // Rows not yet measured have estimated heights, and the window
        // manager may still move the window: aim again until the pointer
        // rests on the cell, then click.
        ASSERT_TRUE(wait_until([&] {
            settle();
            GdkRectangle area;
            gtk_tree_view_get_cell_area(view_, path, accel_column(), &area);
            GdkWindow* bin = gtk_tree_view_get_bin_window(view_);
            int ox = 0, oy = 0;
            gdk_window_get_origin(bin, &ox, &oy);
            int x = area.x + area.width / 2, y = area.y + area.height / 2;
            xdotool({"mousemove", std::to_string(ox + x), std::to_string(oy + y)});
            settle();
            int px = 0, py = 0;
            GdkDevice* pointer =
                gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
            gdk_window_get_device_position(bin, pointer, &px, &py, nullptr);
            GtkTreePath* under = nullptr;
            GtkTreeViewColumn* column = nullptr;
            bool on_cell = px == x && py == y &&
                           gtk_tree_view_get_path_at_pos(view_, px, py, &under, &column, nullptr,
                                                         nullptr) &&
                           column == accel_column() && gtk_tree_path_compare(under, path) == 0;
            if (under)
                gtk_tree_path_free(under);
            return on_cell;
        }, 10, "the pointer rests on the shortcut's cell"));
        xdotool({"click", "1"});
    }

    // Click, wait for the capture to hold the grab, press the keys.
    void capture(const std::string& what, const std::string& keys)
    {
        wait_for_focus();
        click_accel(what);
        ASSERT_TRUE(wait_until([&] { return capturing(); }, 10, "the click starts a capture on " + what));
        ASSERT_TRUE(block_accels);
        xdotool({"key", keys});
    }

    // Returns when the capture has ended, which is not yet proof that the new binding is stored,
    // so tests wait for the setting as well. A lone modifier does not end a capture; for that use
    // capture().
    void capture_and_wait(const std::string& what, const std::string& keys)
    {
        capture(what, keys);
        ASSERT_TRUE(wait_until([&] { return !capturing(); }));
        settle();
    }

    // A builder that is not null is what tells TearDown that the tab was opened. window_ and view_
    // are borrowed from it and must not be used after TearDown.
    GtkBuilder* builder_ = nullptr;
    GtkWidget* window_ = nullptr;
    GtkTreeView* view_ = nullptr;
};

TEST_F(ShortcutPage, SectionsOfTheRunningWindowManagerAndCustomShortcutsFirst)
{
    write_custom(0, "Terminal", "mate-terminal", "<Control><Alt>t");
    open_tab();
    auto titles = sections();
    ASSERT_GE(titles.size(), 4u);
    EXPECT_EQ(titles[0], "Custom Shortcuts");
    EXPECT_TRUE(has_section("Window Management"));
    EXPECT_TRUE(has_section("Sound and Media"));
    EXPECT_TRUE(has_section("Desktop"));
    EXPECT_EQ(cell_text("Terminal"), "Ctrl+Alt+T");
    EXPECT_EQ(cell_text("Close window"), "Alt+F4");
    // The workspace count was put back to its default in SetUp, and rows are listed only up to
    // that count: the fourth is present, the fifth is not.
    EXPECT_NE(row("Switch to workspace 4"), std::nullopt);
    EXPECT_EQ(row("Switch to workspace 5"), std::nullopt);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(gtk_builder_get_object(builder_, "shortcuts_vbox"))));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(gtk_builder_get_object(builder_, "shorcutTipLabel"))));
    EXPECT_FALSE(tcc::keys::system_entries().empty());
}

TEST_F(ShortcutPage, NewShortcutTakesTheFirstFreeNumber)
{
    // Entries 0 and 2 leave a gap at 1. The first new shortcut has to fill it, and with 0, 1 and 2
    // taken the next one becomes 3.
    write_custom(0, "Zero", "zero", "disabled");
    write_custom(2, "Two", "two", "disabled");
    open_tab();
    EXPECT_EQ(children("Custom Shortcuts"), 2);
    Answers answers;
    answers.plan({GTK_RESPONSE_OK, "One", "one --flag", {}, ""});
    // The call returns only after its dialog has been answered, so the plan must be queued
    // beforehand and done() can be checked right after. The button argument may be null here; the
    // builder is what the test supplies.
    cb_add_button_clicked(nullptr, builder_);
    EXPECT_TRUE(answers.done());
    ASSERT_TRUE(wait_until([] { return custom_exists(1); }));
    EXPECT_EQ(custom_key(1, "name"), "One");
    EXPECT_EQ(custom_key(1, "action"), "one --flag");
    // A new shortcut starts without a key, and one is assigned later by a capture on its row.
    EXPECT_EQ(custom_key(1, "binding"), "disabled");
    EXPECT_EQ(children("Custom Shortcuts"), 3);
    // A second one right after takes the next number, listed or not yet.
    answers.plan({GTK_RESPONSE_OK, "Three", "three", {}, ""});
    cb_add_button_clicked(nullptr, builder_);
    ASSERT_TRUE(wait_until([] { return custom_exists(3); }));
    EXPECT_EQ(custom_key(3, "name"), "Three");
    EXPECT_EQ(custom_key(1, "name"), "One");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(custom_shortcut_dialog)), "Add Shortcuts");
}

TEST_F(ShortcutPage, CancelledOrEmptyNewShortcutIsNotStored)
{
    open_tab();
    Answers answers;
    // Two separate reasons for storing nothing: here both fields are filled but the dialog is
    // cancelled, and next it is accepted with an empty command.
    answers.plan({GTK_RESPONSE_CANCEL, "Nothing", "nothing", {}, ""});
    cb_add_button_clicked(nullptr, builder_);
    answers.plan({GTK_RESPONSE_OK, "No command", "", {}, ""});
    cb_add_button_clicked(nullptr, builder_);
    EXPECT_TRUE(answers.done());
    EXPECT_FALSE(custom_exists(0));
    EXPECT_FALSE(has_section("Custom Shortcuts"));
}

TEST_F(ShortcutPage, TakenAcceleratorIsRefusedNamingItsShortcut)
{
    write_custom(0, "Terminal", "mate-terminal", "<Control><Alt>t");
    write_custom(1, "Editor", "pluma", "disabled");
    open_tab();
    Answers answers;
    answers.plan({GTK_RESPONSE_CANCEL, {}, {}, {}, ""});
    capture_and_wait(kCustomDir + std::string("custom1/"), "ctrl+alt+t");
    ASSERT_TRUE(wait_until([&] { return answers.done(); }));
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0],
              "The shortcut \"Ctrl+Alt+T\" is already used for \"Terminal\".\n"
              "Choose another key combination, or change the other shortcut first.");
    EXPECT_EQ(answers.titles[0], "Shortcut already in use");
    EXPECT_EQ(custom_key(1, "binding"), "disabled");
    EXPECT_EQ(cell_text(kCustomDir + std::string("custom1/")), "Disabled");
    EXPECT_FALSE(block_accels);
}

TEST_F(ShortcutPage, TypingKeysNeedAModifier)
{
    write_custom(0, "Editor", "pluma", "disabled");
    open_tab();
    const std::string path = kCustomDir + std::string("custom0/");
    Answers answers;
    answers.plan({GTK_RESPONSE_CANCEL, {}, {}, {}, ""});
    capture_and_wait(path, "a");
    ASSERT_TRUE(wait_until([&] { return answers.done(); }));
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0],
              "The shortcut \"A\" cannot be used because it will become impossible to type using "
              "this key.\nPlease try with a key such as Control, Alt or Shift at the same time.");
    EXPECT_EQ(answers.titles[0], "Shortcut not changed");
    EXPECT_EQ(custom_key(0, "binding"), "disabled");

    capture_and_wait(path, "F5");
    ASSERT_TRUE(wait_until([&] { return custom_key(0, "binding") == "F5"; }));
    ASSERT_TRUE(wait_until([&] { return cell_text(path) == "F5"; }));

    capture_and_wait(path, "shift+a");
    ASSERT_TRUE(wait_until([&] { return custom_key(0, "binding") == "<Shift>a"; }));
    EXPECT_EQ(answers.seen.size(), 1u);
}

TEST_F(ShortcutPage, BackspaceDisablesAndEscapeCancels)
{
    write_custom(0, "Editor", "pluma", "<Control><Alt>e");
    open_tab();
    const std::string path = kCustomDir + std::string("custom0/");
    capture_and_wait(path, "Escape");
    EXPECT_FALSE(block_accels);
    EXPECT_EQ(custom_key(0, "binding"), "<Control><Alt>e");

    // A modifier alone keeps the capture waiting.
    capture(path, "ctrl");
    settle();
    EXPECT_TRUE(capturing());
    // No second click: this key goes to the capture that the lone Ctrl left open. Plain BackSpace
    // clears the binding, while with a modifier, as in the next step, it is a key like any other
    // and gets stored.
    xdotool({"key", "BackSpace"});
    ASSERT_TRUE(wait_until([&] { return custom_key(0, "binding") == "disabled"; }));
    ASSERT_TRUE(wait_until([&] { return cell_text(path) == "Disabled"; }));

    capture_and_wait(path, "ctrl+BackSpace");
    // Both spellings name the same modifier, so either is accepted.
    ASSERT_TRUE(wait_until([&] { return custom_key(0, "binding") == "<Primary>BackSpace" ||
                                        custom_key(0, "binding") == "<Control>BackSpace"; }));

    // With Shift held, X usually reports this key as ISO_Left_Tab. The stored binding has to name
    // the Tab key together with Shift.
    capture_and_wait(path, "shift+Tab");
    ASSERT_TRUE(wait_until([&] { return custom_key(0, "binding") == "<Shift>Tab"; }));
}

TEST_F(ShortcutPage, NumLockIsNeverPartOfACapture)
{
    write_custom(0, "Editor", "pluma", "disabled");
    open_tab();
    // Turned on so that the key event carries the Num Lock modifier, which the expected
    // "<Primary>F7" must not contain.
    xdotool({"key", "Num_Lock"});
    capture_and_wait(kCustomDir + std::string("custom0/"), "ctrl+F7");
    // Switched back before the checks below, since a failed ASSERT would end the test here and
    // leave the lock on for the tests that follow.
    xdotool({"key", "Num_Lock"});
    ASSERT_TRUE(wait_until([&] { return custom_key(0, "binding") != "disabled"; }));
    EXPECT_EQ(custom_key(0, "binding"), "<Primary>F7");
}

TEST_F(ShortcutPage, EnterOnAShortcutRowWaitsForItsKeysAndSaysSo)
{
    write_custom(0, "Editor", "pluma", "disabled");
    open_tab();
    // Were the name dialog to open instead, it is cancelled.
    Answers answers;
    answers.plan({GTK_RESPONSE_CANCEL, {}, {}, {}, ""});
    auto iter = row("Editor");
    ASSERT_TRUE(iter);
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model(), &*iter);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    gtk_tree_view_set_cursor(view_, path, gtk_tree_view_get_column(view_, 0), FALSE);
    wait_for_focus();
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return capturing(); }, 10, "Enter starts a capture"));
    EXPECT_EQ(capture_text(), "New shortcut...");
    EXPECT_FALSE(answers.done());
    xdotool({"key", "ctrl+alt+e"});
    ASSERT_TRUE(wait_until([] { return custom_key(0, "binding") == "<Primary><Alt>e"; }));
}

// The home page's search selects a row, scrolls to it and focuses the list:
// Enter then waits for that row's keys.
TEST_F(ShortcutPage, EnterOnARowSelectedFromElsewhereWaitsForItsKeys)
{
    write_custom(0, "Editor", "pluma", "disabled");
    write_custom(1, "Files", "caja", "disabled");
    open_tab();
    auto first = row("Files");
    g_autoptr(GtkTreePath) first_path = gtk_tree_model_get_path(model(), &*first);
    gtk_tree_view_set_cursor(view_, first_path, nullptr, FALSE);
    auto iter = row("Editor");
    ASSERT_TRUE(iter);
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view_), &*iter);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    wait_for_focus();
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return capturing(); }, 10, "Enter starts a capture"));
    xdotool({"key", "ctrl+alt+e"});
    ASSERT_TRUE(wait_until([] { return custom_key(0, "binding") == "<Primary><Alt>e"; }));
    EXPECT_EQ(custom_key(1, "binding"), "disabled");
}

TEST_F(ShortcutPage, EditButtonOpensTheNameAndCommandOfTheSelectedCustomShortcut)
{
    write_custom(0, "Editor", "pluma", "disabled");
    open_tab();
    GtkWidget* edit = GTK_WIDGET(gtk_builder_get_object(builder_, "edit-button"));
    EXPECT_FALSE(gtk_widget_get_sensitive(edit));
    auto close = row("Close window");
    ASSERT_TRUE(close);
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view_), &*close);
    EXPECT_FALSE(gtk_widget_get_sensitive(edit));
    auto iter = row("Editor");
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view_), &*iter);
    EXPECT_TRUE(gtk_widget_get_sensitive(edit));
    Answers answers;
    answers.plan({GTK_RESPONSE_OK, "Text editor", "pluma --new-window", {}, ""});
    gtk_button_clicked(GTK_BUTTON(edit));
    EXPECT_TRUE(answers.done());
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(custom_shortcut_dialog)), "Edit Custom Shortcut");
    ASSERT_TRUE(wait_until([] { return custom_key(0, "name") == "Text editor"; }));
    EXPECT_EQ(custom_key(0, "action"), "pluma --new-window");
}

TEST_F(ShortcutPage, CommonApplicationShortcutWarnsWithUseAnywayAndCancel)
{
    write_custom(0, "Editor", "pluma", "<Control><Alt>e");
    open_tab();
    const std::string path = kCustomDir + std::string("custom0/");
    Answers answers;
    answers.plan({GTK_RESPONSE_CANCEL, {}, {}, {}, ""});
    capture_and_wait(path, "ctrl+c");
    ASSERT_TRUE(wait_until([&] { return answers.done(); }));
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_NE(answers.seen[0].find("\"Copy\""), std::string::npos) << answers.seen[0];
    EXPECT_EQ(custom_key(0, "binding"), "<Control><Alt>e");
    EXPECT_EQ(cell_text(path), "Ctrl+Alt+E");

    answers.plan({GTK_RESPONSE_YES, {}, {}, {}, ""});
    capture_and_wait(path, "ctrl+c");
    ASSERT_TRUE(wait_until([&] { return answers.done(); }));
    ASSERT_TRUE(wait_until([&] { return custom_key(0, "binding") == "<Primary>c"; }));
}

TEST_F(ShortcutPage, RemovingTheLastCustomShortcutRemovesItsSection)
{
    write_custom(0, "Editor", "pluma", "disabled");
    open_tab();
    GtkWidget* remove = GTK_WIDGET(gtk_builder_get_object(builder_, "remove-button"));
    // Nothing is selected yet, so there is nothing to remove. The button follows the selection: a
    // custom shortcut enables it, a system shortcut disables it again.
    EXPECT_FALSE(gtk_widget_get_sensitive(remove));
    auto iter = row("Editor");
    ASSERT_TRUE(iter);
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view_), &*iter);
    EXPECT_TRUE(gtk_widget_get_sensitive(remove));

    Answers answers;
    answers.plan({GTK_RESPONSE_NO, {}, {}, {}, ""});
    // The click runs the handler directly and returns only when its question has been answered, so
    // the store can be checked on the next line without waiting.
    gtk_button_clicked(GTK_BUTTON(remove));
    EXPECT_TRUE(custom_exists(0));
    answers.plan({GTK_RESPONSE_YES, {}, {}, {}, ""});
    gtk_button_clicked(GTK_BUTTON(remove));
    EXPECT_TRUE(answers.done());
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.seen[0], "确定要删除该快捷键么?\n");
    EXPECT_EQ(answers.titles[0], "删除快捷键");
    EXPECT_FALSE(custom_exists(0));
    EXPECT_FALSE(has_section("Custom Shortcuts"));

    // A system shortcut cannot be removed.
    auto close = row("Close window");
    ASSERT_TRUE(close);
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view_), &*close);
    EXPECT_FALSE(gtk_widget_get_sensitive(remove));
}

TEST_F(ShortcutPage, EditingAndClearingTheCommandRemovesTheShortcut)
{
    write_custom(0, "Editor", "pluma", "<Control><Alt>e");
    write_custom(1, "Files", "caja", "disabled");
    open_tab();
    Answers answers;
    answers.plan({GTK_RESPONSE_OK, "Text editor", "pluma --new-window", {}, ""});
    auto iter = row("Editor");
    ASSERT_TRUE(iter);
    update_custom_shortcut(model(), &*iter);
    ASSERT_TRUE(wait_until([&] { return custom_key(0, "name") == "Text editor"; }));
    EXPECT_EQ(custom_key(0, "action"), "pluma --new-window");
    ASSERT_TRUE(wait_until([&] { return row("Text editor").has_value(); }));

    answers.plan({GTK_RESPONSE_OK, "Text editor", "", {}, ""});
    iter = row("Text editor");
    update_custom_shortcut(model(), &*iter);
    EXPECT_TRUE(answers.done());
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(custom_shortcut_dialog)), "Edit Custom Shortcut");
    EXPECT_FALSE(custom_exists(0));
    EXPECT_EQ(row("Text editor"), std::nullopt);
    EXPECT_EQ(children("Custom Shortcuts"), 1);
}

TEST_F(ShortcutPage, ChosenDesktopFileGivesOnlyItsProgram)
{
    open_tab();
    ensure_custom_shortcut_dialog();
    ASSERT_NE(custom_shortcut_dialog, nullptr);
    std::string dir = tcc::test::scratch_dir("programs");
    std::string file = dir + "/viewer.desktop";
    tcc::test::write_file(file, "[Desktop Entry]\nType=Application\nName=Viewer\n"
                                "Exec=eom --fullscreen %U\n");
    std::string noexec = dir + "/broken.desktop";
    tcc::test::write_file(noexec, "[Desktop Entry]\nType=Application\nName=Broken\n");
    gtk_entry_set_text(GTK_ENTRY(custom_shortcut_command_entry), "old");
    Answers answers;
    answers.plan({GTK_RESPONSE_ACCEPT, {}, {}, file, ""});
    filechoose_result(nullptr, nullptr);
    EXPECT_TRUE(answers.done());
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(custom_shortcut_command_entry)), "eom");

    answers.plan({GTK_RESPONSE_ACCEPT, {}, {}, noexec, ""});
    answers.plan({GTK_RESPONSE_OK, {}, {}, {}, ""});
    filechoose_result(nullptr, nullptr);
    EXPECT_TRUE(wait_until([&] { return answers.done(); }));
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0], "Cannot Get Exec Path from Desktop\n"
                               "Cannot Get Exec Path from Desktop, Command not change!");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(custom_shortcut_command_entry)), "eom");
}

TEST_F(ShortcutPage, WorkspaceCountAppliesTheVisibilityRulesAnew)
{
    open_tab();
    g_autoptr(GSettings) prefs = g_settings_new("org.gnome.desktop.wm.preferences");
    EXPECT_TRUE(row("Move window to workspace 4").has_value());
    // Written through a settings object of the test's own, so the page hears of it only by the
    // change notification, hence the waits. Going from the default down to 2 and up to 6 covers
    // rows that vanish as well as rows that appear.
    g_settings_set_int(prefs, "num-workspaces", 2);
    ASSERT_TRUE(wait_until([&] { return !row("Move window to workspace 3").has_value(); }));
    EXPECT_TRUE(row("Move window to workspace 2").has_value());
    g_settings_set_int(prefs, "num-workspaces", 6);
    ASSERT_TRUE(wait_until([&] { return row("Switch to workspace 6").has_value(); }));
    EXPECT_FALSE(row("Switch to workspace 7").has_value());
}

TEST_F(ShortcutPage, ReplacedOrStoppedWindowManagerRebuildsTheList)
{
    open_tab();
    g_autofree char* name = wm_common_get_current_window_manager();
    EXPECT_STREQ(name, "Metacity (Marco)");
    ASSERT_TRUE(has_section("Window Management"));

    wm("stop");
    ASSERT_TRUE(wait_until([&] { return !has_section("Window Management"); }));
    g_autofree char* unknown = wm_common_get_current_window_manager();
    EXPECT_STREQ(unknown, "Unknown");
    EXPECT_TRUE(has_section("Sound and Media"));

    wm("start");
    ASSERT_TRUE(wait_until([&] { return has_section("Window Management"); }));
    // The window id stands for the running instance: a different id after the replacement proves
    // that another one has taken over.
    std::string first = wm("window");
    wm("replace");
    std::string second = wm("window");
    EXPECT_NE(second, first);
    // wm_window is the page's own record and is updated from X events some time after the harness
    // returns. It is printed in the same hexadecimal form as the script's output so that the two
    // can be compared as text.
    ASSERT_TRUE(wait_until([&] {
        char text[32];
        snprintf(text, sizeof text, "0x%lx", wm_window);
        return second == text;
    }));
    EXPECT_TRUE(has_section("Window Management"));

    // The uneven spaces around the comma are deliberate: the list has to be split at commas and
    // each name trimmed.
    wm("set-keybindings", "Marco ,  Metacity");
    g_auto(GStrv) sets = wm_common_get_current_keybindings();
    ASSERT_EQ(g_strv_length(sets), 2u);
    EXPECT_STREQ(sets[0], "Marco");
    EXPECT_STREQ(sets[1], "Metacity");
}

// The reset from the base class still runs, but starts no window manager, and one left over from
// an earlier test is then stopped. TearDown starts it again once the tab is closed.
class ShortcutPageWithoutWm : public ShortcutPage {
protected:
    bool needs_wm() const override { return false; }
    void SetUp() override
    {
        ShortcutPage::SetUp();
        if (!wm("window").empty())
            wm("stop");
    }
    void TearDown() override
    {
        ShortcutPage::TearDown();
        wm("start");
    }
};

TEST_F(ShortcutPageWithoutWm, WindowManagerBindingBlocksOnlyWithItsModifiers)
{
    write_custom(0, "Editor", "pluma", "disabled");
    open_tab();
    ASSERT_FALSE(has_section("Window Management"));
    const std::string path = kCustomDir + std::string("custom0/");
    Answers answers;
    answers.plan({GTK_RESPONSE_CANCEL, {}, {}, {}, ""});
    capture_and_wait(path, "alt+F4");
    ASSERT_TRUE(wait_until([&] { return answers.done(); }));
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0], "The shortcut \"Alt+F4\" is already used for \"close\".\n"
                               "Choose another key combination, or change the other shortcut "
                               "first.");
    EXPECT_EQ(custom_key(0, "binding"), "disabled");

    capture_and_wait(path, "ctrl+F4");
    ASSERT_TRUE(wait_until([&] { return custom_key(0, "binding") == "<Primary>F4"; }));
    EXPECT_EQ(answers.seen.size(), 1u);
}

// True once another client holds a passive grab of the key with exactly
// these modifiers on the root window (a grab of our own is then refused).
bool key_grabbed_elsewhere(guint keyval, unsigned int modifiers)
{
    GdkDisplay* display = gdk_display_get_default();
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    KeyCode code = XKeysymToKeycode(xdisplay, keyval);
    Window root = DefaultRootWindow(xdisplay);
    gdk_x11_display_error_trap_push(display);
    XGrabKey(xdisplay, code, modifiers, root, False, GrabModeAsync, GrabModeAsync);
    XSync(xdisplay, False);
    int error = gdk_x11_display_error_trap_pop(display);
    if (error == 0) {
        XUngrabKey(xdisplay, code, modifiers, root);
        XSync(xdisplay, False);
    }
    return error == BadAccess;
}

bool settings_daemon_on_bus()
{
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.mate.SettingsDaemon"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply)
        g_variant_get(reply, "(b)", &owned);
    return owned;
}

// With the real settings daemon and its keybindings plugin, started the
// way the X session starts it (its start scripts give it the desktop's
// custom-shortcut schema).
class ShortcutDaemon : public ShortcutPage {
protected:
    bool needs_wm() const override { return false; }
};

TEST_F(ShortcutDaemon, AddedShortcutRunsItsCommandAndTheDaemonStays)
{
    ASSERT_TRUE(settings_daemon_on_bus());
    const std::string mark = tcc::test::scratch_dir("shortcut-ran") + "/ran";
    open_tab();
    Answers answers;
    answers.plan({GTK_RESPONSE_OK, "Mark", "touch " + mark, {}, ""});
    gtk_button_clicked(GTK_BUTTON(gtk_builder_get_object(builder_, "add-button")));
    EXPECT_TRUE(answers.done());
    ASSERT_TRUE(wait_until([] { return custom_exists(0); }));
    capture_and_wait(kCustomDir + std::string("custom0/"), "ctrl+alt+k");
    ASSERT_TRUE(wait_until([] { return custom_key(0, "binding") == "<Primary><Alt>k"; }));
    ASSERT_TRUE(wait_until([] { return key_grabbed_elsewhere(GDK_KEY_k, ControlMask | Mod1Mask); },
                           10, "the settings daemon grabs the new shortcut's key"));
    xdotool({"key", "ctrl+alt+k"});
    EXPECT_TRUE(wait_until([&] { return g_file_test(mark.c_str(), G_FILE_TEST_EXISTS); }, 10,
                           "the shortcut's command ran"));
    EXPECT_TRUE(settings_daemon_on_bus());
}

// The page's messages: an error box over a modal dialog (the custom-shortcut
// dialog while it runs) is modal itself, or it could not be answered; a
// question returns the user's choice.
TEST(Messages, ErrorOverAModalDialogIsModalAndAQuestionReturnsTheChoice)
{
    for (bool modal : {true, false}) {
        GtkWidget* parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_modal(GTK_WINDOW(parent), modal);
        gtk_widget_show(parent);
        GtkWidget* box = tcc::show_error(parent, "primary", nullptr);
        EXPECT_EQ(bool(gtk_window_get_modal(GTK_WINDOW(box))), modal);
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), GTK_WINDOW(parent));
        gtk_widget_destroy(parent);
    }
    for (int response : {GTK_RESPONSE_YES, GTK_RESPONSE_NO, GTK_RESPONSE_DELETE_EVENT}) {
        Answers answers;
        answers.plan({response, {}, {}, {}, ""});
        bool yes = tcc::ask_question(nullptr, "Title", "Go on?", "Really.", "_No", "_Yes");
        EXPECT_EQ(yes, response == GTK_RESPONSE_YES);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Title");
        EXPECT_EQ(answers.seen[0], "Go on?\nReally.");
    }
}

TEST(Accelerators, ParseNameAndLabelAgainstTheKeyboard)
{
    guint key = 0, code = 0;
    EggVirtualModifierType mods = EggVirtualModifierType(0);
    // The capital T comes back as the lower-case key value; Shift is not added to the modifiers
    // for it.
    EXPECT_TRUE(egg_accelerator_parse_virtual("<Control><Alt>T", &key, &code, &mods));
    EXPECT_EQ(key, guint(GDK_KEY_t));
    EXPECT_NE(code, 0u);
    EXPECT_EQ(guint(mods), guint(EGG_VIRTUAL_CONTROL_MASK | EGG_VIRTUAL_ALT_MASK));
    // A hexadecimal number is a raw key code: the key value becomes 0 and the code is 0x5e.
    EXPECT_TRUE(egg_accelerator_parse_virtual("0x5e", &key, &code, &mods));
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(code, 0x5eu);
    // Code 0 names no key, so parsing fails when the caller asks for the code. The next line
    // passes null for it, and the same text is accepted.
    EXPECT_FALSE(egg_accelerator_parse_virtual("0x00", &key, &code, &mods));
    EXPECT_TRUE(egg_accelerator_parse_virtual("0x00", &key, nullptr, &mods));
    EXPECT_FALSE(egg_accelerator_parse_virtual("0xqq", &key, &code, &mods));
    // A key that this keyboard does not have.
    EXPECT_FALSE(egg_accelerator_parse_virtual("Arabic_ha", &key, &code, &mods));
    // The name itself is valid; it failed above only because no key code on this keyboard could be
    // found for it.
    EXPECT_TRUE(egg_accelerator_parse_virtual("Arabic_ha", &key, nullptr, &mods));
    {
        // Announced beforehand so that the critical message provoked by the null accelerator is
        // expected. The log is cleared so that the check below can only find a message from this
        // one call.
        tcc::test::expect_critical("accelerator != NULL");
        tcc::test::clear_log();
        EXPECT_FALSE(egg_accelerator_parse_virtual(nullptr, &key, &code, &mods));
        EXPECT_TRUE(tcc::test::logged("accelerator != NULL"));
    }

    // The key value wins over the code: 28 does not appear in the name. Only with a key value of
    // 0, as in the next call, is the code written out, as 0x5e.
    g_autofree char* name = egg_virtual_accelerator_name(
        GDK_KEY_t, 28, EggVirtualModifierType(EGG_VIRTUAL_CONTROL_MASK | EGG_VIRTUAL_ALT_MASK));
    EXPECT_STREQ(name, "<Primary><Alt>t");
    g_autofree char* keycode_only =
        egg_virtual_accelerator_name(0, 0x5e, EggVirtualModifierType(EGG_VIRTUAL_SHIFT_MASK));
    EXPECT_STREQ(keycode_only, "<Shift>0x5e");
    g_autofree char* label =
        egg_virtual_accelerator_label(0, 0x5e, EggVirtualModifierType(EGG_VIRTUAL_SHIFT_MASK));
    EXPECT_STREQ(label, "Shift0x5e");
    // Super lives on Mod4 on this keyboard.
    g_autofree char* super =
        egg_virtual_accelerator_name(GDK_KEY_e, 0, EggVirtualModifierType(EGG_VIRTUAL_SUPER_MASK));
    EXPECT_STREQ(super, "<Mod4>e");
    const EggModmap* map = egg_keymap_get_modmap(nullptr);
    // A null keymap means the one of the default display, and the same table is returned for both.
    EXPECT_EQ(map, egg_keymap_get_modmap(gdk_keymap_get_for_display(gdk_display_get_default())));
    // The table follows the order of X modifiers: Shift 0, Lock 1, Control 2, Mod1 to Mod5 from 3
    // to 7. Index 6 is thus Mod4, and index 4 is Mod2.
    EXPECT_TRUE(map->mapping[6] & EGG_VIRTUAL_SUPER_MASK);
    EXPECT_TRUE(map->mapping[4] & EGG_VIRTUAL_NUM_LOCK_MASK);

    EXPECT_TRUE(binding_from_string("disabled", &key, &code, &mods));
    // One sum checks three outputs: "disabled" has to clear the key, the code and the modifiers
    // left over from the calls above.
    EXPECT_EQ(key + code + guint(mods), 0u);
    EXPECT_TRUE(binding_from_string(nullptr, &key, &code, &mods));
    // Modifiers without a key are not a binding.
    EXPECT_FALSE(binding_from_string("<Control>", &key, &code, &mods));
    g_autofree char* disabled = binding_name(0, 0, EggVirtualModifierType(0), TRUE);
    EXPECT_STREQ(disabled, "Disabled");
    g_autofree char* empty = binding_name(0, 0, EggVirtualModifierType(0), FALSE);
    EXPECT_STREQ(empty, "");
}

TEST(Renderer, PropertiesAndShownText)
{
    // A new renderer has a floating reference. Sinking it makes the test the owner, so that the
    // automatic cleanup releases a reference it really holds.
    g_autoptr(GtkCellRenderer) cell = GTK_CELL_RENDERER(g_object_ref_sink(egg_cell_renderer_keys_new()));
    gint mode = -1;
    g_object_get(cell, "accel_mode", &mode, nullptr);
    EXPECT_EQ(mode, 0);
    g_autofree char* text = nullptr;
    g_object_get(cell, "text", &text, nullptr);
    EXPECT_STREQ(text, "Disabled");
    int notified = 0;
    g_signal_connect(cell, "notify", G_CALLBACK(+[](GObject*, GParamSpec*, int* n) { ++*n; }),
                     &notified);
    egg_cell_renderer_keys_set_accelerator(EGG_CELL_RENDERER_KEYS(cell), GDK_KEY_F5, 71,
                                           GDK_CONTROL_MASK);
    // The handler is connected without a property name and counts every change, and the one call
    // sets three values: key, code and modifiers.
    EXPECT_GE(notified, 3);
    g_clear_pointer(&text, g_free);
    g_object_get(cell, "text", &text, nullptr);
    EXPECT_STREQ(text, "Ctrl+F5");
    // With the key value gone, the text falls back to the code given above: 71 is 0x47, and the
    // label joins it to the modifier without a plus sign.
    g_object_set(cell, "accel_key", 0u, nullptr);
    g_clear_pointer(&text, g_free);
    g_object_get(cell, "text", &text, nullptr);
    EXPECT_STREQ(text, "Ctrl0x47");
    // With neither key nor code the cell counts as disabled, even though the Control modifier is
    // still set.
    g_object_set(cell, "keycode", 0u, nullptr);
    g_clear_pointer(&text, g_free);
    g_object_get(cell, "text", &text, nullptr);
    EXPECT_STREQ(text, "Disabled");
    g_object_set(cell, "accel_mode", 2, nullptr);
    g_object_get(cell, "accel_mode", &mode, nullptr);
    EXPECT_EQ(mode, 2);
}

// The text of the tooltip that is shown, or "".
std::string shown_tooltip()
{
    std::string text;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (!gtk_widget_get_visible(w) || gtk_window_get_window_type(GTK_WINDOW(w)) != GTK_WINDOW_POPUP)
            continue;
        std::function<void(GtkWidget*)> walk = [&](GtkWidget* child) {
            if (GTK_IS_LABEL(child) && gtk_widget_get_visible(child))
                text = gtk_label_get_text(GTK_LABEL(child));
            else if (GTK_IS_CONTAINER(child))
                gtk_container_forall(GTK_CONTAINER(child),
                                     [](GtkWidget* c, gpointer f) {
                                         (*static_cast<std::function<void(GtkWidget*)>*>(f))(c);
                                     },
                                     &walk);
        };
        walk(w);
    }
    g_list_free(windows);
    return text;
}

// Run in its own process: the dconf profile with a locked key is read when
// dconf is first used.
TEST_F(ShortcutPage, LockdownReadOnlyKeyIsItalicAndCannotBeCaptured)
{
    open_tab();
    PangoStyle style = PANGO_STYLE_NORMAL;
    gboolean editable = TRUE;
    EXPECT_EQ(cell_text("Close window", &style, &editable), "Alt+F4");
    EXPECT_EQ(style, PANGO_STYLE_ITALIC);
    EXPECT_FALSE(editable);
    EXPECT_EQ(cell_text("Minimize window", &style, &editable), "Alt+F9");
    EXPECT_EQ(style, PANGO_STYLE_NORMAL);
    EXPECT_TRUE(editable);

    click_accel("Close window");
    settle();
    tcc::test::spin(0.5);
    {
        // The click reached the row: the cursor is there, but no capture.
        GtkTreePath* cursor = nullptr;
        gtk_tree_view_get_cursor(view_, &cursor, nullptr);
        auto close = row("Close window");
        g_autoptr(GtkTreePath) close_path = gtk_tree_model_get_path(model(), &*close);
        EXPECT_TRUE(cursor && gtk_tree_path_compare(cursor, close_path) == 0);
        if (cursor)
            gtk_tree_path_free(cursor);
    }
    EXPECT_FALSE(capturing());
    EXPECT_FALSE(block_accels);
    EXPECT_FALSE(entry("Close window")->editable);
    // The pointer moves on the row: its tooltip says why.
    xdotool({"mousemove_relative", "--", "3", "0"});
    EXPECT_TRUE(wait_until([] { return shown_tooltip() == tcc::locked_note(); }, 10,
                           "the locked row's tooltip"))
        << shown_tooltip();

    // The locked custom shortcut's fields are insensitive and it cannot be removed.
    KeyEntry* locked = entry("Locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_FALSE(locked->cmd_editable);
    auto iter = row("Locked");
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view_), &*iter);
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(gtk_builder_get_object(builder_, "remove-button"))));
    // Its name can still be edited; the locked command says why it cannot,
    // and a cancelled dialog writes nothing (so nothing is refused).
    EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(gtk_builder_get_object(builder_, "edit-button"))));
    Answers answers;
    answers.plan({GTK_RESPONSE_CANCEL, {}, {}, {}, ""});
    update_custom_shortcut(model(), &*iter);
    EXPECT_TRUE(answers.done());
    EXPECT_FALSE(gtk_widget_get_sensitive(custom_shortcut_command_entry));
    g_autofree char* note = gtk_widget_get_tooltip_text(custom_shortcut_command_entry);
    EXPECT_STREQ(note, tcc::locked_note());
    EXPECT_TRUE(gtk_widget_get_sensitive(custom_shortcut_name_entry));
    EXPECT_EQ(gtk_widget_get_tooltip_text(custom_shortcut_name_entry), nullptr);
    bool refusal_shown = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l; l = l->next)
        refusal_shown = refusal_shown || (GTK_IS_MESSAGE_DIALOG(l->data) &&
                                          gtk_widget_get_visible(GTK_WIDGET(l->data)));
    g_list_free(windows);
    EXPECT_FALSE(refusal_shown);
}

// A dconf profile over the user database and a file database that locks
// marco's close binding and one custom shortcut.
void setup_lockdown()
{
    // Has to run before anything uses dconf, as the profile is chosen when dconf is first used.
    // The name in the locked entry stays writable; only its action and binding are listed under
    // locks.
    std::string dir = tcc::test::scratch_dir("lockdown");
    g_mkdir_with_parents((dir + "/keyfiles/locks").c_str(), 0700);
    tcc::test::write_file(dir + "/keyfiles/00-locks",
                          "[org/mate/desktop/keybindings/custom0]\nname='Locked'\n"
                          "action='locked-program'\nbinding='<Control><Alt>l'\n");
    tcc::test::write_file(dir + "/keyfiles/locks/00-locks",
                          "/org/mate/marco/window-keybindings/close\n"
                          "/org/mate/desktop/keybindings/custom0/action\n"
                          "/org/mate/desktop/keybindings/custom0/binding\n");
    std::string db = dir + "/locked";
    int status = 0;
    g_autofree char* out = nullptr;
    g_autofree char* err = nullptr;
    std::string command = "dconf compile " + db + " " + dir + "/keyfiles";
    // Ends the program at once, because without the compiled database nothing would be locked and
    // the test would have no subject.
    if (!g_spawn_command_line_sync(command.c_str(), &out, &err, &status, nullptr) || status != 0) {
        fprintf(stderr, "dconf compile failed: %s\n", err ? err : "");
        exit(1);
    }
    // The first line names the writable user database and the second the compiled file beneath it.
    // A lock in the lower database makes its value win over the user's and refuses writes to that
    // key.
    tcc::test::write_file(dir + "/profile", "user-db:user\nfile-db:" + db + "\n");
    g_setenv("DCONF_PROFILE", (dir + "/profile").c_str(), TRUE);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The session of these tests has no accessibility bus.
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    if (g_getenv("TARVO_SHORTCUT_LOCKDOWN")) {
        setup_lockdown();
        GTEST_FLAG_SET(filter, "*Lockdown*");
    } else if (g_getenv("TARVO_SHORTCUT_DAEMON")) {
        GTEST_FLAG_SET(filter, "ShortcutDaemon.*");
    } else {
        std::string filter = GTEST_FLAG_GET(filter);
        GTEST_FLAG_SET(filter, filter + (filter.find('-') == std::string::npos ? "-" : ":") +
                                   "*Lockdown*:ShortcutDaemon.*");
    }
    gtk_init(&argc, &argv);
    tcc::test::install_log_capture();
    return RUN_ALL_TESTS();
}
