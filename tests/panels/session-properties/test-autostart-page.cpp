// The autostart page in the headless session: the installed shell.ui and
// dialog files, real autostart folders with monitors, and the real
// one-second delayed save.  The dialogs are driven through their real
// widgets while their modal loops run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "autostart-fixture.h"
#include "support/log-capture.h"
#include "support/wait.h"
#include "panels/session-properties/gsm-app-dialog.h"
#include "panels/session-properties/gsm-properties-dialog.h"
#include "panels/session-properties/gsp-app-manager.h"
#include "panels/session-properties/gsp-app-private.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "support/keys.h"

namespace {

using tcc::test::desktop_entry;
using tcc::test::desktop_keys;
using tcc::test::dirs;
using tcc::test::exists;
using tcc::test::path_in;
using tcc::test::wait_until;
using tcc::test::write_file;

// Runs during static initialisation, before main(), so the XDG variables are set before gtk_init()
// in PageEnvironment can make GLib read them.
const auto& g_env = tcc::test::setup_environment("autostart-page");

GsmPropertiesDialog* page()
{
    return tcc::gsp::properties_page();
}

GtkTreeModel* store()
{
    return GTK_TREE_MODEL(page()->list_store);
}

GspAppManager* manager()
{
    return page()->manager;
}

// Null means that the manager has no entry of that basename; the tests use this both to wait for
// an entry and to prove that none was made.
GspApp* entry(const char* basename)
{
    return gsp_app_manager_find_app_with_basename(manager(), basename);
}

// A row of a model for the entry, or false.
bool row_for(GtkTreeModel* model, GspApp* app, GtkTreeIter* iter)
{
    // The null check lets callers pass the result of entry() straight in. The iterator is valid
    // only for the model that was searched: one from store() must not be used with the filter, or
    // the other way round.
    return app && find_by_app(model, app, iter);
}

// For strings and objects gtk_tree_model_get() hands out a copy or a new reference, so the caller
// owns the result. The icon check below therefore keeps it in a g_autoptr.
template <typename T>
T column(GtkTreeModel* model, GtkTreeIter* iter, int col)
{
    T value{};
    gtk_tree_model_get(model, iter, col, &value, -1);
    return value;
}

std::string text_column(GtkTreeModel* model, GtkTreeIter* iter, int col)
{
    g_autofree char* value = nullptr;
    gtk_tree_model_get(model, iter, col, &value, -1);
    return value ? value : "";
}

// Names of the listed (filtered) rows, in their order.
std::vector<std::string> listed()
{
    // Walks the filter model and not the store, so entries that have a row but are filtered out do
    // not appear. Each row's app arrives with a reference, which g_autoptr drops at the end of the
    // pass.
    std::vector<std::string> names;
    GtkTreeIter iter;
    GtkTreeModel* filter = page()->tree_filter;
    if (gtk_tree_model_get_iter_first(filter, &iter)) {
        do {
            g_autoptr(GspApp) app = nullptr;
            gtk_tree_model_get(filter, &iter, STORE_COL_APP, &app, -1);
            names.emplace_back(gsp_app_get_basename(app));
        } while (gtk_tree_model_iter_next(filter, &iter));
    }
    return names;
}

bool is_listed(const std::string& basename)
{
    auto names = listed();
    return std::find(names.begin(), names.end(), basename) != names.end();
}

void select(const char* basename)
{
    GtkTreeIter iter;
    // Searches the filter, so the entry has to be listed, not merely known to the manager. A
    // failed ASSERT returns from this helper alone; the calling test goes on with the old
    // selection.
    ASSERT_TRUE(row_for(page()->tree_filter, entry(basename), &iter)) << basename;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(page()->treeview);
    gtk_tree_selection_select_iter(selection, &iter);
    g_autoptr(GtkTreeModel) unused = nullptr;
    GtkTreePath* path = gtk_tree_model_get_path(page()->tree_filter, &iter);
    gtk_tree_view_set_cursor(page()->treeview, path, nullptr, FALSE);
    gtk_tree_path_free(path);
}

// Searches depth first for a builder id, which is separate from the widget name that
// gtk_widget_get_name() returns. Returns null when nothing matches, and callers that do not check
// must be sure that the id exists.
GtkWidget* find_named(GtkWidget* root, const char* id)
{
    if (GTK_IS_BUILDABLE(root) && g_strcmp0(gtk_buildable_get_name(GTK_BUILDABLE(root)), id) == 0)
        return root;
    if (!GTK_IS_CONTAINER(root))
        return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    if (GTK_IS_DIALOG(root)) {
        // The action area's buttons are internal children.
        children = g_list_append(children, gtk_dialog_get_content_area(GTK_DIALOG(root)));
    }
    for (GList* l = children; l && !found; l = l->next)
        found = find_named(GTK_WIDGET(l->data), id);
    g_list_free(children);
    return found;
}

std::string label_text(GtkWidget* dialog, const char* id)
{
    GtkWidget* label = find_named(dialog, id);
    // A missing label gives a marker text, so that the comparison in the test fails with the id in
    // its message instead of crashing on null.
    return label ? gtk_label_get_text(GTK_LABEL(label)) : "<missing " + std::string(id) + ">";
}

void set_entry(GtkWidget* dialog, const char* id, const char* text)
{
    GtkWidget* e = find_named(dialog, id);
    ASSERT_NE(e, nullptr) << id;
    gtk_entry_set_text(GTK_ENTRY(e), text);
}

// A visible top-level window that satisfies the test, newest first.
GtkWidget* find_window(const std::function<bool(GtkWidget*)>& test)
{
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    // The loop does not stop at a match, so when several windows fit, the last one in GTK's list
    // is returned.
    for (GList* l = windows; l; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (gtk_widget_get_visible(w) && test(w))
            found = w;
    }
    g_list_free(windows);
    return found;
}

GtkWidget* app_dialog()
{
    return find_window([](GtkWidget* w) { return GSM_IS_APP_DIALOG(w); });
}

GtkWidget* message_box()
{
    return find_window([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); });
}

std::string message_text(GtkWidget* box)
{
    g_autofree char* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    return text ? text : "";
}

// Steps run one after the other while a modal dialog runs: each waits for
// its window to show and then acts on it.
class DialogScript {
public:
    // `find` is called again on each tick until it returns a mapped window. It may return null for
    // a window that exists but is not ready yet, which makes it a wait condition as well as a
    // lookup.
    struct Step {
        std::function<GtkWidget*()> find;
        std::function<void(GtkWidget*)> act;
    };

    explicit DialogScript(std::vector<Step> steps) : steps_(std::move(steps))
    {
        // gtk_dialog_run() iterates the same default main context, so this timeout keeps firing
        // while a modal dialog blocks the test function. The timeout holds a pointer to this
        // object, so the destructor has to remove it.
        source_ = g_timeout_add(30, tick, this);
    }
    ~DialogScript()
    {
        if (source_)
            g_source_remove(source_);
    }
    // Turns true when the last step has been handed to its idle source, which is just before that
    // step acts. A caller that needs the effect of the last step must also wait for the effect
    // itself.
    bool finished() const { return next_ == steps_.size(); }

private:
    static gboolean tick(gpointer data)
    {
        auto* self = static_cast<DialogScript*>(data);
        if (self->finished()) {
            // Returning G_SOURCE_REMOVE destroys the source, so the stored id is cleared first;
            // otherwise the destructor would remove an id that no longer exists.
            self->source_ = 0;
            return G_SOURCE_REMOVE;
        }
        Step& step = self->steps_[self->next_];
        GtkWidget* w = step.find();
        // Being mapped is required besides being found, because a dialog can exist before it is on
        // screen. `acting_` holds back the next step while the current one is still queued: the
        // timeout has a higher priority than the idle source, so it can fire again before the
        // action starts.
        if (w && gtk_widget_get_mapped(w) && !self->acting_) {
            // Acted on from a source of its own: an action that runs a
            // modal dialog must not block this one.
            self->next_++;
            self->acting_ = true;
            // The pointer to the step stays valid because steps_ is not changed after the
            // constructor.
            auto* call = new std::pair<DialogScript*, std::pair<Step*, GtkWidget*>>(self, {&step, w});
            g_idle_add(
                [](gpointer data) -> gboolean {
                    auto* c = static_cast<std::pair<DialogScript*, std::pair<Step*, GtkWidget*>>*>(data);
                    // Cleared before the action and not after it. An action that starts a nested
                    // modal loop returns only when that loop ends, and the steps that end it could
                    // never be queued if the flag were still set.
                    c->first->acting_ = false;
                    c->second.first->act(c->second.second);
                    delete c;
                    return G_SOURCE_REMOVE;
                },
                call);
        }
        // Keeps polling for the next window, also after a step has been queued. The source ends on
        // the tick that finds the script finished.
        return G_SOURCE_CONTINUE;
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    guint source_ = 0;
    bool acting_ = false;
};

void respond(GtkWidget* dialog, int response)
{
    gtk_dialog_response(GTK_DIALOG(dialog), response);
}

// Waits until the manager lists the entry (after a file was written).
GspApp* wait_for_entry(const char* basename)
{
    // New files reach the manager through its folder monitors, which need the main loop to run.
    // When the time is up the result is null, so callers check it before use.
    wait_until([basename] { return entry(basename) != nullptr; });
    return entry(basename);
}

// Whether the trace message of the page's set-up was logged. It is taken once in PageEnvironment,
// right after add_gsp_app(), and checked later by the first test.
bool g_traced_setup = false;

class PageEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        tcc::test::clear_dirs();
        // Each file stands for one rule of the list. alpha is a plain system entry; nodisplay,
        // hidden and gnome each have exactly one reason to be left out; bravo belongs to the user
        // and names an icon file that does not exist; mate-settings-daemon must not become an
        // entry at all. They are written before the page is built, so the page starts with them in
        // place.
        write_file(path_in(dirs().etc_xdg, "alpha.desktop"),
                   desktop_entry({{"Name", "Alpha"}, {"Exec", "alpha --x"}, {"Comment", "A"}}));
        write_file(path_in(dirs().etc_xdg, "nodisplay.desktop"),
                   desktop_entry({{"Name", "NoDisplay"}, {"Exec", "nd"}, {"NoDisplay", "true"}}));
        write_file(path_in(dirs().etc_xdg, "hidden.desktop"),
                   desktop_entry({{"Name", "Hidden"}, {"Exec", "hd"}, {"Hidden", "true"}}));
        write_file(path_in(dirs().second, "gnome.desktop"),
                   desktop_entry({{"Name", "Gnome"}, {"Exec", "gn"}, {"OnlyShowIn", "GNOME;"}}));
        write_file(path_in(dirs().user, "bravo.desktop"),
                   desktop_entry({{"Name", "Bravo"}, {"Exec", "bravo"},
                                  {"Icon", "/nonexistent/bravo.png"}}));
        write_file(path_in(dirs().etc_xdg, "mate-settings-daemon.desktop"),
                   desktop_entry({{"Name", "MSD"}, {"Exec", "/usr/bin/mate-settings-daemon"}}));

        gtk_init(nullptr, nullptr);
        init_mainwindow();
        ASSERT_NE(builder, nullptr);
        add_gsp_app(builder);
        g_traced_setup = tcc::test::logged("gsm properties dialog");
        window = GTK_WIDGET(gtk_builder_get_object(builder, "window1"));
        ASSERT_NE(window, nullptr);
        init_signals();
        // Connects the shell's real quit handler, which QuitWritesAChangeMadeJustBefore relies on
        // when it closes the window.
        g_signal_connect(window, "delete_event", G_CALLBACK(on_all_quit), builder);
        gtk_widget_show_all(window);
        show_next_page(nullptr, &data_start);
        // The tests ask the tree view for cell areas, focus and screen positions, which need it to
        // be on screen.
        ASSERT_TRUE(wait_until([] { return gtk_widget_get_mapped(GTK_WIDGET(page()->treeview)); }));
    }
};

// Registered during static initialisation; googletest takes ownership and calls SetUp() once,
// before the first test.
const auto* g_page_env = testing::AddGlobalTestEnvironment(new PageEnvironment);

// The window, the page and the folders are shared by all tests of a run, and only the log is
// cleared in between. Entries made by one test are still there in the next, so a test that changes
// an entry writes one under a basename of its own.
class PageTest : public testing::Test {
protected:
    void SetUp() override { tcc::test::clear_log(); }
};

// --- the list ----------------------------------------------------------------

TEST_F(PageTest, ListsTheVisibleProgramsOfEveryFolder)
{
    ASSERT_NE(page()->treeview, nullptr);
    EXPECT_TRUE(g_traced_setup);
    EXPECT_STREQ(tcc::widget_background(GTK_WIDGET(gtk_builder_get_object(builder, "title_vp"))),
                 "#f0f0f0");
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook2)), 10);

    // Rows for all entries; listed only those not hidden, shown in MATE and
    // displayable.
    for (const char* name : {"alpha.desktop", "nodisplay.desktop", "hidden.desktop",
                             "gnome.desktop", "bravo.desktop"}) {
        // The lookup is in the store, where filtered entries keep their rows. The filter is
        // checked separately below, so the two lists together show that an entry is known but not
        // shown.
        GtkTreeIter iter;
        EXPECT_TRUE(row_for(store(), entry(name), &iter)) << name;
    }
    // This program gets no entry at all, unlike the filtered ones, which have a row in the store.
    EXPECT_EQ(entry("mate-settings-daemon.desktop"), nullptr);
    auto names = listed();
    ASSERT_GE(names.size(), 2u);
    EXPECT_TRUE(is_listed("alpha.desktop"));
    EXPECT_TRUE(is_listed("bravo.desktop"));
    for (const char* name : {"nodisplay.desktop", "hidden.desktop", "gnome.desktop"})
        EXPECT_FALSE(is_listed(name)) << name;

    GtkTreeIter iter;
    ASSERT_TRUE(row_for(store(), entry("bravo.desktop"), &iter));
    EXPECT_EQ(text_column(store(), &iter, STORE_COL_DESCRIPTION), "Bravo");
    EXPECT_EQ(text_column(store(), &iter, STORE_COL_SEARCH), "Bravo");
    EXPECT_EQ(text_column(store(), &iter, STORE_COL_LABEL), "enabled");
    EXPECT_EQ(text_column(store(), &iter, STORE_COL_SPACE), std::string(61, ' '));
    EXPECT_TRUE(column<gboolean>(store(), &iter, STORE_COL_ENABLED));
    // A file icon whose file is missing shows "system-run".
    g_autoptr(GIcon) icon = column<GIcon*>(store(), &iter, STORE_COL_GICON);
    ASSERT_TRUE(G_IS_THEMED_ICON(icon));
    EXPECT_STREQ(g_themed_icon_get_names(G_THEMED_ICON(icon))[0], "system-run");

    EXPECT_FALSE(gtk_tree_view_get_headers_visible(page()->treeview));
    EXPECT_EQ(gtk_tree_view_get_search_column(page()->treeview), STORE_COL_SEARCH);
    EXPECT_EQ(gtk_tree_view_get_n_columns(page()->treeview), 5u);
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(page()->treeview)),
              GTK_SELECTION_BROWSE);

    select("alpha.desktop");
    // alpha lies in a system folder, yet it can be deleted and edited like a user's entry.
    // Deleting such an entry writes an override to the user folder, as
    // DeletingUserAndSystemPrograms shows.
    EXPECT_TRUE(gtk_widget_get_sensitive(page()->delete_button));
    EXPECT_TRUE(gtk_widget_get_sensitive(page()->edit_button));
}

TEST_F(PageTest, TogglingAProgramGreysItsRowAndWritesTheFile)
{
    write_file(path_in(dirs().etc_xdg, "toggle.desktop"),
               desktop_entry({{"Name", "Toggle"}, {"Exec", "toggle"}}));
    GspApp* app = wait_for_entry("toggle.desktop");
    ASSERT_NE(app, nullptr);

    GtkTreeView* view = page()->treeview;
    // Column 3 is the one with the toggle. The list of cells is only a container that the caller
    // frees; the renderer itself belongs to the column and stays valid afterwards.
    GtkTreeViewColumn* toggle_column = gtk_tree_view_get_column(view, 3);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(toggle_column));
    auto* toggle = GTK_CELL_RENDERER_TOGGLE(cells->data);
    g_list_free(cells);

    // Emits the renderer's own signal, as a click would. The path string comes from the filter
    // model, which the tree view displays, and it is worked out anew on each call because rows can
    // move when other entries appear.
    auto toggle_row = [&] {
        GtkTreeIter iter;
        ASSERT_TRUE(row_for(page()->tree_filter, app, &iter));
        g_autofree char* path = gtk_tree_model_get_string_from_iter(page()->tree_filter, &iter);
        // The renderer shows the row's state, as when it is drawn.
        gtk_tree_view_column_cell_set_cell_data(toggle_column, page()->tree_filter, &iter, FALSE,
                                                FALSE);
        g_signal_emit_by_name(toggle, "toggled", path);
    };

    toggle_row();
    // The entry changes in memory at once, while the file follows with the delayed save. That is
    // why this check needs no wait and the check of the file below does.
    EXPECT_FALSE(gsp_app_get_enabled(app));
    GtkTreeIter iter;
    ASSERT_TRUE(row_for(page()->tree_filter, app, &iter));
    EXPECT_EQ(text_column(page()->tree_filter, &iter, STORE_COL_LABEL), "disabled");
    // Icon, name and label cells are greyed; the toggle is not.
    for (int i = 0; i < 5; i++) {
        GtkTreeViewColumn* col = gtk_tree_view_get_column(view, i);
        // One renderer serves all rows of a column, so its "sensitive" property holds whatever row
        // was set up last. Applying this row's data right before reading makes the value belong to
        // the toggled row.
        gtk_tree_view_column_cell_set_cell_data(col, page()->tree_filter, &iter, FALSE, FALSE);
        GList* cs = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(col));
        gboolean sensitive = TRUE;
        g_object_get(cs->data, "sensitive", &sensitive, nullptr);
        g_list_free(cs);
        EXPECT_EQ(bool(sensitive), i == 3) << "column " << i;
    }

    std::string user_path = path_in(dirs().user, "toggle.desktop");
    ASSERT_TRUE(wait_until([&] { return !tcc::gsp::app_has_pending_save(app); }));
    // The system file is left alone. The changed state goes into a file of the same basename in
    // the user folder, which takes precedence.
    EXPECT_EQ(desktop_keys(user_path)["X-MATE-Autostart-enabled"], "false");

    toggle_row();
    EXPECT_TRUE(gsp_app_get_enabled(app));
    ASSERT_TRUE(wait_until([&] { return !tcc::gsp::app_has_pending_save(app); }));
    // Switched on again, the entry equals the system file, so the override has no purpose left and
    // must be gone after the save.
    EXPECT_FALSE(exists(user_path));
    ASSERT_TRUE(row_for(page()->tree_filter, app, &iter));
    EXPECT_EQ(text_column(page()->tree_filter, &iter, STORE_COL_LABEL), "enabled");
}

// Recognises the details dialog by a label that it contains, since its title depends on the
// program shown.
GtkWidget* details_dialog()
{
    return find_window([](GtkWidget* w) { return GTK_IS_DIALOG(w) && find_named(w, "pro_size"); });
}

TEST_F(PageTest, TheEnabledCellTogglesFromAssistiveTechnologyAndTheKeyboard)
{
    write_file(path_in(dirs().user, "keys.desktop"),
               desktop_entry({{"Name", "Keys"}, {"Exec", "keys"}}));
    GspApp* app = wait_for_entry("keys.desktop");
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(gsp_app_get_enabled(app));
    GtkTreeIter iter;
    ASSERT_TRUE(row_for(page()->tree_filter, app, &iter));
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(page()->tree_filter, &iter);
    // The list is flat, so the first index of the path is also the row number in the accessible
    // table.
    int row = gtk_tree_path_get_indices(path)[0];

    // The accessible cell of the Enabled column offers "toggle", and it
    // toggles: it opens no details dialog.
    AtkObject* table = gtk_widget_get_accessible(GTK_WIDGET(page()->treeview));
    ASSERT_TRUE(ATK_IS_TABLE(table));
    g_autoptr(AtkObject) cell = atk_table_ref_at(ATK_TABLE(table), row, 3);
    ASSERT_TRUE(ATK_IS_ACTION(cell));
    ASSERT_STREQ(atk_action_get_name(ATK_ACTION(cell), 0), "toggle");
    ASSERT_TRUE(atk_action_do_action(ATK_ACTION(cell), 0));
    // Waits for the state and does not test it right after the action, so that a change arriving
    // through the main loop also counts.
    ASSERT_TRUE(wait_until([app] { return !gsp_app_get_enabled(app); }, 5));
    // A dialog that must not appear can only be ruled out after it has had time to appear, hence
    // the short run of the main loop before the check.
    tcc::test::spin(0.3);
    EXPECT_EQ(details_dialog(), nullptr);

    // Space on the cursor's row toggles it back, in any column.
    gtk_widget_grab_focus(GTK_WIDGET(page()->treeview));
    gtk_tree_view_set_cursor(page()->treeview, path, gtk_tree_view_get_column(page()->treeview, 1),
                             FALSE);
    tcc::test::press_key(GTK_WIDGET(page()->treeview), GDK_KEY_space);
    EXPECT_TRUE(gsp_app_get_enabled(app));
    EXPECT_EQ(details_dialog(), nullptr);

    // Enter opens the details.
    bool shown = false;
    DialogScript script({{details_dialog, [&](GtkWidget* w) {
                              shown = true;
                              respond(w, GTK_RESPONSE_CANCEL);
                          }}});
    tcc::test::press_key(GTK_WIDGET(page()->treeview), GDK_KEY_Return);
    // finished() alone is not enough here, as it turns true before the last action has run.
    // Waiting for the dialog to disappear as well proves that the response was given and that
    // `shown` was set.
    EXPECT_TRUE(wait_until([&] { return script.finished() && !details_dialog(); }));
    EXPECT_TRUE(shown);
    // The two toggles cancel each other out, but a save is still scheduled. Waiting for it here
    // keeps it from running in the middle of a later test.
    ASSERT_TRUE(wait_until([app] { return !tcc::gsp::app_has_pending_save(app); }));
}

// A toggle that cannot be written (a full disk) is told, and the row shows
// what is stored again.
TEST_F(PageTest, ARefusedToggleIsShownAndTheRowShowsTheStoredState)
{
    write_file(path_in(dirs().etc_xdg, "refused.desktop"),
               desktop_entry({{"Name", "Refused"}, {"Exec", "refused"}}));
    GspApp* app = wait_for_entry("refused.desktop");
    ASSERT_NE(app, nullptr);
    {
        // The header line "[Desktop Entry]" with its newline already takes 16 bytes, so the first
        // key of a desktop file goes past the limit. The system file is written before this block,
        // because write_file() would fail under the limit too, and the block lasts until the
        // delayed save has been tried.
        tcc::test::FileSizeLimit limit;
        gsp_app_set_enabled(app, FALSE);
        ASSERT_TRUE(wait_until([&] { return !tcc::gsp::app_has_pending_save(app); }));
    }
    GtkWidget* message = nullptr;
    // Compares the text of each visible message dialog, so that another message on screen cannot
    // be taken for this one. The list is freed on each pass; the dialog pointer stays usable
    // because GTK holds on to its top-level windows.
    ASSERT_TRUE(wait_until([&] {
        GList* tops = gtk_window_list_toplevels();
        for (GList* l = tops; l; l = l->next)
            if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
                g_autofree char* text = nullptr;
                g_object_get(l->data, "text", &text, nullptr);
                if (g_strcmp0(text, "The change of Refused could not be saved.") == 0)
                    message = GTK_WIDGET(l->data);
            }
        g_list_free(tops);
        return message != nullptr;
    }));
    EXPECT_EQ(std::string(gtk_widget_get_name(message)), "tarvocc");
    EXPECT_EQ(GTK_WIDGET(gtk_window_get_transient_for(GTK_WINDOW(message))), window);
    gtk_dialog_response(GTK_DIALOG(message), GTK_RESPONSE_CLOSE);
    // Neither the entry in memory nor the row may keep the refused state. It goes back to what the
    // system file says, which is enabled.
    EXPECT_TRUE(gsp_app_get_enabled(app));
    GtkTreeIter iter;
    ASSERT_TRUE(row_for(page()->tree_filter, app, &iter));
    EXPECT_EQ(text_column(page()->tree_filter, &iter, STORE_COL_LABEL), "enabled");
    // The failed write must not leave a partial override behind, since that file would take
    // precedence over the system one.
    EXPECT_FALSE(exists(path_in(dirs().user, "refused.desktop")));
}

// --- adding -------------------------------------------------------------------

TEST_F(PageTest, AddingThroughTheDialogChecksTheCommand)
{
    g_autoptr(GError) quote_error = nullptr;
    g_auto(GStrv) unused = nullptr;
    // The expected message is taken from GLib itself by parsing the same broken command. The
    // comparison then holds in any language and does not depend on GLib's exact wording.
    ASSERT_FALSE(g_shell_parse_argv("newprog 'oops", nullptr, &unused, &quote_error));
    std::string quote_message = quote_error->message;
    std::vector<std::string> messages;

    // One dialog lives through all five steps. Two refused commands each bring up a message box
    // and lead back to the same dialog, and the third command is accepted. Both ways of confirming
    // are used: the OK response first, then activating an entry.
    DialogScript script({
        {app_dialog, [](GtkWidget* d) {
             EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(d))), "Add programs");
             // Three spaces and not an empty text: a command made of white space alone has to be
             // refused as empty.
             set_entry(d, "session_properties_command_entry", "   ");
             respond(d, GTK_RESPONSE_OK);
         }},
        {message_box, [&](GtkWidget* box) {
             messages.push_back(message_text(box));
             respond(box, GTK_RESPONSE_CLOSE);
         }},
        {app_dialog, [](GtkWidget* d) {
             set_entry(d, "session_properties_command_entry", "newprog 'oops");
             gtk_widget_activate(find_named(d, "session_properties_command_entry"));
         }},
        {message_box, [&](GtkWidget* box) {
             messages.push_back(message_text(box));
             respond(box, GTK_RESPONSE_CLOSE);
         }},
        {app_dialog, [](GtkWidget* d) {
             // The entries are as the user left them.
             EXPECT_STREQ(gsm_app_dialog_get_command(GSM_APP_DIALOG(d)), "newprog 'oops");
             // With an empty name the program's own name has to be used: "newprog --flag" gives
             // the name "newprog" and the file newprog.desktop.
             set_entry(d, "session_properties_name_entry", "");
             set_entry(d, "session_properties_command_entry", "newprog --flag");
             set_entry(d, "session_properties_comment_entry", "Added by the test");
             gtk_widget_activate(find_named(d, "session_properties_name_entry"));
         }},
    });
    gtk_button_clicked(GTK_BUTTON(page()->add_button));
    // The click returns only when the dialog's modal loop has ended, so no wait is needed here. An
    // unfinished script means that the dialog closed before all its steps were reached.
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(messages, (std::vector<std::string>{"The startup command cannot be empty",
                                                  quote_message}));

    GspApp* app = entry("newprog.desktop");
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(is_listed("newprog.desktop"));
    EXPECT_STREQ(gsp_app_get_name(app), "newprog");
    // The entry is listed at once, but its file is complete only after the delayed save.
    ASSERT_TRUE(wait_until([&] { return !tcc::gsp::app_has_pending_save(app); }));
    auto keys = desktop_keys(path_in(dirs().user, "newprog.desktop"));
    EXPECT_EQ(keys["Name"], "newprog");
    EXPECT_EQ(keys["Exec"], "newprog --flag");
    EXPECT_EQ(keys["Comment"], "Added by the test");
    // The dialog was given no icon, so the default one is written.
    EXPECT_EQ(keys["Icon"], "system-run");
}

TEST_F(PageTest, AddingAListedProgramAgainShowsThatItExists)
{
    write_file(path_in(dirs().user, "twice.desktop"),
               desktop_entry({{"Name", "Twice"}, {"Exec", "twice -a"}}));
    ASSERT_NE(wait_for_entry("twice.desktop"), nullptr);
    std::string shown;
    DialogScript script({
        {app_dialog, [](GtkWidget* d) {
             set_entry(d, "session_properties_name_entry", "Twice");
             set_entry(d, "session_properties_command_entry", "twice -a");
             respond(d, GTK_RESPONSE_OK);
         }},
        {message_box, [&](GtkWidget* box) {
             shown = message_text(box);
             EXPECT_STREQ(gtk_widget_get_name(box), "tarvocc");
             respond(box, GTK_RESPONSE_CLOSE);
         }},
    });
    gtk_button_clicked(GTK_BUTTON(page()->add_button));
    // The message does not block the page; it goes with its button.
    ASSERT_TRUE(wait_until([&] { return script.finished() && !message_box(); }));
    EXPECT_EQ(shown, "Twice开机启动已经存在！");
    EXPECT_EQ(entry("twice-1.desktop"), nullptr);

    DialogScript cancel({{app_dialog, [](GtkWidget* d) {
                              set_entry(d, "session_properties_command_entry", "never");
                              respond(d, GTK_RESPONSE_CANCEL);
                          }}});
    gtk_button_clicked(GTK_BUTTON(page()->add_button));
    ASSERT_TRUE(cancel.finished());
    EXPECT_EQ(entry("never.desktop"), nullptr);
}

// A chosen file is read as a key file: also an entry whose program is not
// installed or that has no Type fills the dialog.
struct ChosenFile {
    // Goes into the file name and also into the name of the test, where googletest allows only
    // letters, digits and underscores.
    const char* label;
    const char* exec;
    bool with_type;
};

class ChooseFileTest : public PageTest, public testing::WithParamInterface<ChosenFile> {};

TEST_P(ChooseFileTest, ChoosingADesktopFileFillsTheDialog)
{
    const ChosenFile& c = GetParam();
    std::string chosen = path_in(dirs().scratch, std::string("chosen-") + c.label + ".desktop");
    std::vector<std::pair<std::string, std::string>> keys = {
        {"Name", "Chosen"}, {"Comment", "From a file"}, {"Exec", c.exec},
        {"Icon", "utilities-terminal"}};
    if (c.with_type)
        keys.insert(keys.begin(), {"Type", "Application"});
    write_file(chosen, desktop_entry(keys));
    auto chooser = [] {
        return find_window([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); });
    };
    // Without name, command and comment the dialog opens for adding, with entries that can be
    // edited. With values it shows them read-only, as TheDialogInViewModeShowsItsProperties
    // checks.
    GtkWidget* dialog = gsm_app_dialog_new(nullptr, nullptr, nullptr);
    g_autofree char* name = nullptr;
    g_autofree char* command = nullptr;
    g_autofree char* comment = nullptr;
    g_autofree char* icon = nullptr;
    DialogScript script({
        {app_dialog, [](GtkWidget* d) {
             gtk_button_clicked(GTK_BUTTON(find_named(d, "session_properties_browse_button")));
         }},
        {chooser, [&](GtkWidget* w) {
             EXPECT_STREQ(gtk_widget_get_name(w), "tarvocc");
             EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(w))), "Select command");
             gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(w), chosen.c_str());
         }},
        // Accepted once the chooser has selected the file (it loads the
        // folder first).
        {[&]() -> GtkWidget* {
             GtkWidget* w = chooser();
             if (!w)
                 return nullptr;
             g_autofree char* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(w));
             return g_strcmp0(f, chosen.c_str()) == 0 ? w : nullptr;
         },
         [](GtkWidget* w) { respond(w, GTK_RESPONSE_ACCEPT); }},
        {[] {
             // The dialog is visible all along behind the chooser, so its presence proves nothing.
             // A non-empty name shows that the chosen file has been read into it.
             GtkWidget* d = app_dialog();
             const char* name = d ? gsm_app_dialog_get_name(GSM_APP_DIALOG(d)) : nullptr;
             return name && *name ? d : nullptr;
         },
         [&c](GtkWidget* d) {
             EXPECT_STREQ(gsm_app_dialog_get_name(GSM_APP_DIALOG(d)), "Chosen");
             EXPECT_STREQ(gsm_app_dialog_get_command(GSM_APP_DIALOG(d)), c.exec);
             EXPECT_STREQ(gsm_app_dialog_get_comment(GSM_APP_DIALOG(d)), "From a file");
             gtk_widget_activate(find_named(d, "session_properties_comment_entry"));
         }},
    });
    // A dialog that never fills is cancelled, so the test fails instead of hanging.
    guint guard = g_timeout_add_seconds(20, [](gpointer) -> gboolean {
        if (GtkWidget* d = app_dialog())
            respond(d, GTK_RESPONSE_CANCEL);
        return G_SOURCE_CONTINUE;
    }, nullptr);
    // Blocks until the dialog is answered and fills the four strings, which the test then owns and
    // g_autofree releases.
    gboolean accepted =
        gsm_app_dialog_run(GSM_APP_DIALOG(dialog), &name, &command, &comment, &icon);
    // The guard repeats every 20 seconds until it is removed; left running, it would cancel the
    // dialogs of later tests.
    g_source_remove(guard);
    ASSERT_TRUE(accepted);
    ASSERT_TRUE(script.finished());
    EXPECT_STREQ(name, "Chosen");
    EXPECT_STREQ(command, c.exec);
    EXPECT_STREQ(comment, "From a file");
    EXPECT_STREQ(icon, "utilities-terminal");
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChooseFileTest,
    testing::Values(ChosenFile{"installed", "sh -c chosen", true},
                    ChosenFile{"not_installed", "/nonexistent/chosen --now", true},
                    ChosenFile{"without_type", "sh -c chosen", false}),
    [](const testing::TestParamInfo<ChosenFile>& info) { return info.param.label; });

TEST_F(PageTest, TheDialogInViewModeShowsItsProperties)
{
    GtkWidget* dialog = gsm_app_dialog_new("Shown", "shown --x", nullptr);
    // The extra reference keeps the object's memory until the end of the test, past the
    // gtk_widget_destroy() call below.
    g_autoptr(GtkWidget) ref = GTK_WIDGET(g_object_ref(dialog));
    g_autofree char* name = nullptr;
    g_object_get(dialog, "name", &name, nullptr);
    EXPECT_STREQ(name, "Shown");
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(dialog))),
              "Boot program property details");
    GtkWidget* command = find_named(dialog, "session_properties_command_entry");
    ASSERT_NE(command, nullptr);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(command)), "shown --x");
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(command)));
    EXPECT_FALSE(gtk_widget_get_sensitive(find_named(dialog, "session_properties_browse_button")));
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(dialog)));
    gtk_widget_destroy(dialog);

    // A null dialog is caught by the getter's own type check, which returns null and logs the
    // failed expression. The next line looks for that text.
    EXPECT_EQ(gsm_app_dialog_get_name(nullptr), nullptr);
    EXPECT_TRUE(tcc::test::logged("GSM_IS_APP_DIALOG (dialog)"));
}

// --- deleting -----------------------------------------------------------------

TEST_F(PageTest, DeletingUserAndSystemPrograms)
{
    write_file(path_in(dirs().user, "gone.desktop"),
               desktop_entry({{"Name", "Gone"}, {"Exec", "gone"}}));
    write_file(path_in(dirs().etc_xdg, "stays.desktop"),
               desktop_entry({{"Name", "Stays"}, {"Exec", "stays"}}));
    GspApp* gone = wait_for_entry("gone.desktop");
    GspApp* stays = wait_for_entry("stays.desktop");
    ASSERT_TRUE(gone && stays);

    select("gone.desktop");
    gtk_button_clicked(GTK_BUTTON(page()->delete_button));
    // An entry that exists only in the user folder is removed together with its file right away,
    // without waiting for a delayed save.
    EXPECT_EQ(entry("gone.desktop"), nullptr);
    EXPECT_FALSE(is_listed("gone.desktop"));
    EXPECT_FALSE(exists(path_in(dirs().user, "gone.desktop")));

    select("stays.desktop");
    gtk_button_clicked(GTK_BUTTON(page()->delete_button));
    GtkTreeIter iter;
    // A system file is not deleted. The entry is marked as hidden, so it stays in the store and in
    // the manager while the filter drops it. The pointer to it therefore remains usable for the
    // wait below.
    EXPECT_TRUE(row_for(store(), stays, &iter));  // a row, but not listed
    EXPECT_FALSE(is_listed("stays.desktop"));
    ASSERT_TRUE(wait_until([&] { return !tcc::gsp::app_has_pending_save(stays); }));
    auto keys = desktop_keys(path_in(dirs().user, "stays.desktop"));
    // The deletion is stored as an override in the user folder. Without it the system file would
    // bring the program back at the next start.
    EXPECT_EQ(keys["Hidden"], "true");
    EXPECT_EQ(keys["X-MATE-Autostart-enabled"], "false");
}

// --- details -------------------------------------------------------------------

std::string formatted(time_t seconds)
{
    // Uses local time and pads no number with zeros: 5 March 2024, 07:08:09 becomes "2024/3/5/
    // 7:8:9", with two spaces before the hour.
    g_autoptr(GDateTime) t = g_date_time_new_from_unix_local(seconds);
    g_autofree char* text = g_strdup_printf(
        "%d/%d/%d/  %d:%d:%d", g_date_time_get_year(t), g_date_time_get_month(t),
        g_date_time_get_day_of_month(t), g_date_time_get_hour(t), g_date_time_get_minute(t),
        g_date_time_get_second(t));
    return text;
}

// Filled while the dialog is open, because its labels go away with it. The texts are copied so
// that the test can compare them afterwards.
struct Details {
    std::string title, des, name, exec, size, modified, created;
};

Details show_details_of(const char* basename, bool by_activation)
{
    Details d;
    select(basename);
    DialogScript script({{[] {
                              return find_window([](GtkWidget* w) {
                                  return GTK_IS_DIALOG(w) && find_named(w, "pro_size");
                              });
                          },
                          [&](GtkWidget* w) {
                              d.title = gtk_window_get_title(GTK_WINDOW(w));
                              d.des = label_text(w, "pro_des");
                              d.name = label_text(w, "pro_name");
                              d.exec = label_text(w, "pro_exec");
                              d.size = label_text(w, "pro_size");
                              d.modified = label_text(w, "pro_cha_time");
                              d.created = label_text(w, "pro_cre_time");
                              respond(w, GTK_RESPONSE_CANCEL);
                          }}});
    // Both ways into the dialog are covered: activating the row, as a double click or Enter does,
    // and clicking the edit button. Either call returns only after the script has closed the
    // dialog, so the texts are complete when the function returns.
    if (by_activation) {
        GtkTreeIter iter;
        row_for(page()->tree_filter, entry(basename), &iter);
        GtkTreePath* path = gtk_tree_model_get_path(page()->tree_filter, &iter);
        gtk_tree_view_row_activated(page()->treeview, path, gtk_tree_view_get_column(page()->treeview, 1));
        gtk_tree_path_free(path);
    } else {
        gtk_button_clicked(GTK_BUTTON(page()->edit_button));
    }
    EXPECT_TRUE(script.finished());
    return d;
}

TEST_F(PageTest, TheDetailsDialogShowsTheProgramFile)
{
    // A bare program name is found through PATH.
    write_file(path_in(dirs().user, "details.desktop"),
               desktop_entry({{"Name", "Details"}, {"Exec", "sh -c true"},
                              {"Comment", "Runs a shell"}, {"Icon", "utilities-terminal"}}));
    ASSERT_NE(wait_for_entry("details.desktop"), nullptr);

    std::string program;
    const char* search = g_getenv("PATH");
    g_auto(GStrv) elements = g_strsplit(search ? search : "", ":", -1);
    // Follows the order of PATH and stops at the first folder that has the program, so the
    // expected file is the one a search through PATH would find.
    for (int i = 0; elements[i] && program.empty(); i++) {
        std::string candidate = std::string(elements[i]) + "/sh";
        if (g_file_test(candidate.c_str(), G_FILE_TEST_EXISTS))
            program = candidate;
    }
    ASSERT_FALSE(program.empty());
    struct statx sx;
    // Plain stat() has no creation time, so statx() is used, and its result mask tells whether the
    // file system supplied one. With flags of 0 a symbolic link is followed: where sh is a link,
    // size and times are those of its target.
    ASSERT_EQ(statx(AT_FDCWD, program.c_str(), 0, STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx), 0);

    Details d = show_details_of("details.desktop", false);
    EXPECT_EQ(d.title, "Details property");
    EXPECT_EQ(d.des, "Runs a shell");
    EXPECT_EQ(d.name, "Details");
    EXPECT_EQ(d.exec, "sh -c true");
    EXPECT_EQ(d.size, std::to_string((unsigned long long)sx.stx_size) + "Byte");
    EXPECT_EQ(d.modified, formatted(sx.stx_mtime.tv_sec));
    // The creation time, where the file system keeps one; never the access
    // time.
    if (sx.stx_mask & STATX_BTIME)
        EXPECT_EQ(d.created, formatted(sx.stx_btime.tv_sec));
    else
        EXPECT_EQ(d.created, "Unknown");
}

TEST_F(PageTest, DetailsOfAProgramWithoutFileOrComment)
{
    write_file(path_in(dirs().user, "nofile.desktop"),
               desktop_entry({{"Name", "No <file>"}, {"Exec", "no-such-program-here --x"}}));
    ASSERT_NE(wait_for_entry("nofile.desktop"), nullptr);
    Details d = show_details_of("nofile.desktop", true);
    // The entry has no comment, so its name serves as the description. The angle brackets must be
    // escaped on the way into the markup, or the label would not show them.
    EXPECT_EQ(d.des, "No <file>");  // the description, shown as markup
    EXPECT_EQ(d.size, "Unknown");
    EXPECT_EQ(d.modified, "Unknown");
    EXPECT_EQ(d.created, "Unknown");
}

// --- drag and drop -----------------------------------------------------------------

// The root-window position of a point of a widget.
void root_point(GtkWidget* widget, int x, int y, int* rx, int* ry)
{
    // Goes in two steps: from the widget to its top-level window, then from that window's origin
    // to the root window. xdotool needs root coordinates.
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int tx = 0, ty = 0;
    gtk_widget_translate_coordinates(widget, top, x, y, &tx, &ty);
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    *rx = ox + tx;
    *ry = oy + ty;
}

void widget_centre(GtkWidget* widget, int* rx, int* ry)
{
    root_point(widget, gtk_widget_get_allocated_width(widget) / 2,
               gtk_widget_get_allocated_height(widget) / 2, rx, ry);
}

// The centre of the entry's row in the list, in root coordinates.
bool row_centre(const char* basename, int* rx, int* ry)
{
    GtkTreeIter iter;
    if (!row_for(page()->tree_filter, entry(basename), &iter))
        return false;
    GtkTreePath* path = gtk_tree_model_get_path(page()->tree_filter, &iter);
    gtk_tree_view_scroll_to_cell(page()->treeview, path, nullptr, FALSE, 0, 0);
    // Scrolling happens once the view has laid itself out.
    GdkRectangle area = {0, 0, 0, 0};
    // The cell area is relative to the visible part of the list, so the row is fully in view when
    // its top is at 0 or more and its bottom is within the visible height. Before the layout is
    // done the height can still be 0, which also keeps the wait going.
    bool shown = wait_until([&] {
        GdkRectangle visible;
        gtk_tree_view_get_visible_rect(page()->treeview, &visible);
        gtk_tree_view_get_cell_area(page()->treeview, path,
                                    gtk_tree_view_get_column(page()->treeview, 1), &area);
        return area.height > 0 && area.y >= 0 && area.y + area.height <= visible.height;
    }, 10, std::string(basename) + "'s row in view");
    gtk_tree_path_free(path);
    if (!shown)
        return false;
    int wx = 0, wy = 0;
    // Cell areas use the coordinates of the view's inner window. They are converted to widget
    // coordinates before root_point() can take them further.
    gtk_tree_view_convert_bin_window_to_widget_coords(page()->treeview, area.x + area.width / 2,
                                                      area.y + area.height / 2, &wx, &wy);
    root_point(GTK_WIDGET(page()->treeview), wx, wy, rx, ry);
    return true;
}

// A real pointer drag from `source` through the X server (XTest, by
// xdotool), while this process's main loop runs; returns once the source
// has seen the drag end (the drop, if any, is done by then).
void drag(GtkWidget* source, int x1, int y1, int x2, int y2)
{
    // The signal handler writes to this local through a pointer, so it is disconnected on both
    // ways out of the function.
    bool ended = false;
    gulong end_handler = g_signal_connect(source, "drag-end",
        G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer data) {
            *static_cast<bool*>(data) = true;
        }), &ended);
    auto n = [](int v) { return std::to_string(v); };
    // The steps imitate a hand. After the press the pointer first moves 12 pixels each way, which
    // is beyond GTK's default drag threshold of 8, so the drag begins; it then passes the
    // midpoint. The small last move gives the target one more motion event before the release, and
    // the pauses let this process handle each stage.
    std::vector<std::string> args = {
        "xdotool", "mousemove", n(x1), n(y1), "sleep", "0.2", "mousedown", "1", "sleep", "0.1",
        "mousemove", n(x1 + 12), n(y1 + 12), "sleep", "0.1",
        "mousemove", n((x1 + x2) / 2), n((y1 + y2) / 2), "sleep", "0.1",
        "mousemove", n(x2), n(y2), "sleep", "0.2",
        "mousemove", n(x2 + 2), n(y2 + 1), "sleep", "0.3", "mouseup", "1"};
    // The array only points into the strings of `args`, which must stay unchanged until the
    // process has been started.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    GPid pid = 0;
    g_autoptr(GError) error = nullptr;
    // Started without waiting, because this process has to run its main loop as source and target
    // of the drag while xdotool moves the pointer. The child must not be reaped automatically, or
    // the child watch below could not report its end.
    if (!g_spawn_async(nullptr, argv.data(), nullptr,
                       GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                       nullptr, &pid, &error)) {
        g_signal_handler_disconnect(source, end_handler);
        FAIL() << error->message;
    }
    bool done = false;
    g_child_watch_add(pid, [](GPid p, gint, gpointer data) {
        *static_cast<bool*>(data) = true;
        g_spawn_close_pid(p);
    }, &done);
    EXPECT_TRUE(wait_until([&] { return done; }, 30, "xdotool"));
    EXPECT_TRUE(wait_until([&] { return ended; }, 10, "the end of the drag"));
    g_signal_handler_disconnect(source, end_handler);
}

// A small window of its own at the top left corner of the screen.
GtkWidget* side_window(GtkWidget** area)
{
    // The caller owns the window and destroys it after the drag. Without decorations the area
    // begins right at the corner, and the event box gives it a window of its own for pointer
    // events.
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(win), FALSE);
    gtk_window_move(GTK_WINDOW(win), 0, 0);
    *area = gtk_event_box_new();
    gtk_widget_set_size_request(*area, 60, 60);
    gtk_container_add(GTK_CONTAINER(win), *area);
    gtk_widget_show_all(win);
    wait_until([&] { return gtk_widget_get_mapped(*area); });
    return win;
}

TEST_F(PageTest, DroppingDesktopFilesAddsThem)
{
    // Static because the signal handler below is a lambda without captures, converted to a plain
    // function pointer, and can reach only static variables. It is cleared in case the test runs
    // more than once.
    static std::vector<std::string> uris;
    uris.clear();
    for (const char* name : {"drop-one", "drop-two"}) {
        std::string path = path_in(dirs().scratch, std::string(name) + ".desktop");
        // The dropped files are marked hidden on purpose. A mere copy would not be listed, so the
        // test can tell that adding a file also switches that mark off.
        write_file(path, desktop_entry({{"Name", name}, {"Exec", name}, {"Hidden", "true"}}));
        g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        uris.emplace_back(uri);
    }
    GtkWidget* source = nullptr;
    GtkWidget* win = side_window(&source);
    gtk_drag_source_set(source, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_uri_targets(source);
    g_signal_connect(source, "drag-data-get",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint) {
                         std::vector<char*> list;
                         for (auto& u : uris)
                             list.push_back(u.data());
                         list.push_back(nullptr);
                         gtk_selection_data_set_uris(data, list.data());
                     }),
                     nullptr);

    int sx, sy, tx, ty;
    widget_centre(source, &sx, &sy);
    widget_centre(GTK_WIDGET(page()->treeview), &tx, &ty);
    drag(source, sx, sy, tx, ty);
    gtk_widget_destroy(win);

    ASSERT_TRUE(wait_until([] { return is_listed("drop-one.desktop") && is_listed("drop-two.desktop"); }));
    for (const char* name : {"drop-one.desktop", "drop-two.desktop"})
        EXPECT_TRUE(exists(path_in(dirs().user, name))) << name;
    GspApp* one = entry("drop-one.desktop");
    // The file in the user folder exists before the changed key has been written, so the delayed
    // save is awaited before its contents are read.
    ASSERT_TRUE(wait_until([&] { return !tcc::gsp::app_has_pending_save(one); }));
    EXPECT_EQ(desktop_keys(path_in(dirs().user, "drop-one.desktop"))["Hidden"], "false");
}

TEST_F(PageTest, DraggingARowOffersItsFileButNotToTheListItself)
{
    // Static for the same reason as the list of addresses in the previous test: the handler has no
    // captures.
    static std::vector<std::string> received;
    received.clear();
    GtkWidget* target = nullptr;
    GtkWidget* win = side_window(&target);
    gtk_drag_dest_set(target, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_dest_add_uri_targets(target);
    g_signal_connect(target, "drag-data-received",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint, gint,
                                    GtkSelectionData* data, guint, guint time) {
                         g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
                         for (int i = 0; uris && uris[i]; i++)
                             received.emplace_back(uris[i]);
                         gtk_drag_finish(context, TRUE, FALSE, time);
                     }),
                     nullptr);

    int rx, ry, tx, ty;
    ASSERT_TRUE(row_centre("bravo.desktop", &rx, &ry));
    widget_centre(target, &tx, &ty);
    drag(GTK_WIDGET(page()->treeview), rx, ry, tx, ty);
    // The data arrives through the main loop, possibly after the drag itself has been reported as
    // ended.
    ASSERT_TRUE(wait_until([] { return !received.empty(); }));
    g_autofree char* expected =
        g_filename_to_uri(path_in(dirs().user, "bravo.desktop").c_str(), nullptr, nullptr);
    EXPECT_EQ(received, std::vector<std::string>{expected});
    gtk_widget_destroy(win);

    // Dropped on the list itself: nothing is copied.
    size_t rows = listed().size();
    // Worked out again because the first drag may have left the list scrolled or laid out
    // differently.
    ASSERT_TRUE(row_centre("bravo.desktop", &rx, &ry));
    int lx, ly;
    widget_centre(GTK_WIDGET(page()->treeview), &lx, &ly);
    drag(GTK_WIDGET(page()->treeview), rx, ry, lx, ly + 40);
    // A copy would show up in three places: as a listed row, as a numbered entry in the manager
    // and as a file in the user folder. All three are checked, because a copy that is filtered out
    // would not change the number of rows.
    EXPECT_EQ(listed().size(), rows);
    EXPECT_EQ(entry("bravo-1.desktop"), nullptr);
    EXPECT_FALSE(exists(path_in(dirs().user, "bravo-1.desktop")));
}

// --- keyboard and screen reader ------------------------------------------------------

TEST_F(PageTest, TheListIsNamedAndTabReachesItBeforeItsButtons)
{
    AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(page()->treeview));
    EXPECT_STREQ(atk_object_get_name(accessible), "Programs started when you log in");

    select("alpha.desktop");
    GtkWidget* autostart = tcc::builder_widget(builder, "autostart_page");
    ASSERT_NE(autostart, nullptr);
    // The window takes the keyboard focus as a window manager would give it
    // (the session has none), so that the list knows it holds the focus.
    GdkEvent* focus_in = gdk_event_new(GDK_FOCUS_CHANGE);
    focus_in->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    focus_in->focus_change.in = TRUE;
    gtk_widget_send_focus_change(window, focus_in);
    gdk_event_free(focus_in);
    gtk_window_set_focus(GTK_WINDOW(window), nullptr);
    std::vector<GtkWidget*> order;
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(gtk_widget_child_focus(autostart, GTK_DIR_TAB_FORWARD)) << i;
        order.push_back(gtk_window_get_focus(GTK_WINDOW(window)));
    }
    std::vector<GtkWidget*> reading = {GTK_WIDGET(page()->treeview), page()->add_button,
                                       page()->delete_button, page()->edit_button};
    EXPECT_EQ(order, reading);
}

// --- many programs -------------------------------------------------------------------

// Many programs are read in parts: the page's set-up returns before it read
// them all, the list is shown once every one has its row, sorted.
TEST_F(PageTest, ManyProgramsAreReadInPartsAndListedSorted)
{
    constexpr int kMany = 1200;
    std::vector<std::string> files;
    for (int i = 0; i < kMany; i++) {
        char name[32], title[32];
        snprintf(name, sizeof name, "many-%04d.desktop", i);
        snprintf(title, sizeof title, "Many %04d", (i * 7919) % kMany);
        files.push_back(path_in(i % 2 ? dirs().user : dirs().second, name));
        write_file(files.back(), desktop_entry({{"Name", title}, {"Exec", "many"}}));
    }
    auto rebuild = [] {
        gtk_tree_view_set_model(page()->treeview, nullptr);
        while (GtkTreeViewColumn* c = gtk_tree_view_get_column(page()->treeview, 0))
            gtk_tree_view_remove_column(page()->treeview, c);
        g_signal_handlers_disconnect_by_data(page()->manager, page());
        g_clear_object(&page()->manager);
        g_clear_object(&page()->tree_filter);
        page()->list_store = nullptr;
        gsm_properties_dialog_new(builder);
    };
    rebuild();
    EXPECT_EQ(page()->tree_filter, nullptr);
    EXPECT_LT(gtk_tree_model_iter_n_children(store(), nullptr), kMany);
    ASSERT_TRUE(wait_until([] { return page()->tree_filter != nullptr; }));
    EXPECT_GE(gtk_tree_model_iter_n_children(store(), nullptr), kMany);
    auto names = listed();
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("many-", 0) == 0; }),
              kMany);
    std::vector<std::string> descriptions;
    GtkTreeIter iter;
    for (bool ok = gtk_tree_model_get_iter_first(page()->tree_filter, &iter); ok;
         ok = gtk_tree_model_iter_next(page()->tree_filter, &iter))
        descriptions.push_back(text_column(page()->tree_filter, &iter, STORE_COL_DESCRIPTION));
    EXPECT_TRUE(std::is_sorted(descriptions.begin(), descriptions.end(), [](auto& a, auto& b) {
        return g_utf8_collate(a.c_str(), b.c_str()) < 0;
    }));

    for (const auto& f : files)
        g_unlink(f.c_str());
    rebuild();
    ASSERT_TRUE(wait_until([] { return page()->tree_filter != nullptr; }));
    EXPECT_TRUE(is_listed("alpha.desktop"));
}

// --- closing the window ---------------------------------------------------------------

// Runs last (its own test program run): the window closes through its real
// delete event and the shell's quit handler.
TEST_F(PageTest, QuitWritesAChangeMadeJustBefore)
{
    write_file(path_in(dirs().etc_xdg, "late.desktop"),
               desktop_entry({{"Name", "Late"}, {"Exec", "late"}}));
    GspApp* app = wait_for_entry("late.desktop");
    ASSERT_NE(app, nullptr);
    std::string user_path = path_in(dirs().user, "late.desktop");

    // The change and the close happen in one callback, so the main loop cannot run the one-second
    // delayed save between them. The value can reach the file only if closing the window writes
    // pending changes.
    g_idle_add(
        [](gpointer data) -> gboolean {
            gsp_app_set_enabled(GSP_APP(data), FALSE);
            gtk_window_close(GTK_WINDOW(window));
            return G_SOURCE_REMOVE;
        },
        app);
    gtk_main();
    // Nothing more has run since the window closed.
    EXPECT_EQ(desktop_keys(user_path)["X-MATE-Autostart-enabled"], "false");
    // The quit handler has also dropped the builder, so the page's widgets must not be used after
    // this point. That is why no other test may follow in the same run.
    EXPECT_EQ(builder, nullptr);
}

}  // namespace
