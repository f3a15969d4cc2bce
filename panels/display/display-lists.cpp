// The display page's lists: outputs, resolutions, rates and rotations, the
// mirror button and the on and off buttons, rebuilt from the configuration.
#include <glib/gi18n.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "display-page-private.h"
#include "shell/ui-util.h"

namespace tcc::display {

namespace {

struct RotationRow {
    MateRRRotation rotation;
    const char* name;
};

const RotationRow rotations[] = {
    {MATE_RR_ROTATION_0, N_("Normal")},
    {MATE_RR_ROTATION_90, N_("Left")},
    {MATE_RR_ROTATION_270, N_("Right")},
    {MATE_RR_ROTATION_180, N_("Upside-down")},
};

// One row of a list, in the combo row model's columns.
struct ListRow {
    std::string text;
    MateRROutputInfo* output = nullptr;
    int width = 0;
    int height = 0;
    int rate = 0;
    int rotation = -1;
    bool operator==(const ListRow&) const = default;
};

// What each list shows, and its "changed" handler.
struct ListState {
    std::vector<ListRow> rows;
    GCallback handler = nullptr;
    App* app = nullptr;
    bool told_style = false;  // the combo was told of its list style
};

std::unordered_map<GtkWidget*, ListState>& lists()
{
    static std::unordered_map<GtkWidget*, ListState> states;
    return states;
}

// The row to add, unless a row with its text is there already.
void add_row(std::vector<ListRow>& rows, ListRow row)
{
    for (const ListRow& r : rows)
        if (r.text == row.text)
            return;
    rows.push_back(std::move(row));
}

// Puts `rows` into the list (only when they differ from what it shows) and
// selects the first of `wanted` that is there (none when none is).  The
// list's "changed" handler then runs once, as after the list was emptied
// and refilled: the lists that follow this one are rebuilt from it.
void show_rows(GtkWidget* combo, std::vector<ListRow> rows,
               std::initializer_list<std::string> wanted)
{
    if (!combo)
        return;
    auto found = lists().find(combo);
    if (found == lists().end())
        return;
    ListState& state = found->second;
    GtkComboBox* box = GTK_COMBO_BOX(combo);
    GtkTreeModel* model = gtk_combo_box_get_model(box);
    g_signal_handlers_block_by_func(combo, (gpointer)state.handler, state.app);
    if (rows != state.rows) {
        // The combo reads its style only when told it changed, which GTK
        // does later: tell it before the first rows come (not at set-up,
        // where working out the style of a page not yet shown is dear).
        if (!state.told_style) {
            state.told_style = true;
            g_signal_emit_by_name(combo, "style-updated");
        }
        // Filled while detached, so that the combo takes in the rows once.
        g_object_ref(model);
        gtk_combo_box_set_model(box, nullptr);
        GtkListStore* store = GTK_LIST_STORE(model);
        gtk_list_store_clear(store);
        for (const ListRow& r : rows)
            gtk_list_store_insert_with_values(store, nullptr, -1, COL_TEXT, r.text.c_str(),
                                              COL_OUTPUT, r.output, COL_WIDTH, r.width,
                                              COL_HEIGHT, r.height, COL_RATE, r.rate, COL_AREA,
                                              r.width * r.height, COL_ROTATION, r.rotation, -1);
        gtk_combo_box_set_model(box, model);
        g_object_unref(model);
        state.rows = std::move(rows);
    }
    bool selected = false;
    for (const std::string& text : wanted) {
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok && !selected;
             ok = gtk_tree_model_iter_next(model, &iter)) {
            g_autofree char* row = nullptr;
            gtk_tree_model_get(model, &iter, COL_TEXT, &row, -1);
            if (row && text == row) {
                gtk_combo_box_set_active_iter(box, &iter);
                selected = true;
            }
        }
        if (selected)
            break;
    }
    if (!selected)
        gtk_combo_box_set_active(box, -1);
    g_signal_handlers_unblock_by_func(combo, (gpointer)state.handler, state.app);
    reinterpret_cast<void (*)(GtkComboBox*, gpointer)>(state.handler)(box, state.app);
}

// Whether the screen can take the configuration with the rotations
// set as they are now.  Asking the output library is slow (it works out the
// whole assignment of outputs to display controllers), and the lists ask
// the same question again on every rebuild: the answers are kept until the
// screen changes.
std::unordered_map<std::string, bool>& applicable_answers()
{
    static std::unordered_map<std::string, bool> answers;
    return answers;
}

bool config_applicable(App* app)
{
    std::string key = mate_rr_config_get_clone(app->current_configuration) ? "clone" : "";
    for (MateRROutputInfo* o : config_outputs(app->current_configuration)) {
        Rect r = output_geometry(o);
        const char* name = mate_rr_output_info_get_name(o);
        g_autofree char* part = g_strdup_printf(
            "|%s %d%d%d %d,%d %dx%d r%d f%d", name ? name : "",
            int(mate_rr_output_info_is_connected(o)), int(mate_rr_output_info_is_active(o)),
            int(mate_rr_output_info_get_primary(o)), r.x, r.y, r.width, r.height,
            int(mate_rr_output_info_get_rotation(o)), mate_rr_output_info_get_refresh_rate(o));
        key += part;
    }
    auto [it, fresh] = applicable_answers().try_emplace(key, false);
    if (fresh)
        it->second = mate_rr_config_applicable(app->current_configuration, app->screen, nullptr);
    return it->second;
}

bool selected_row(GtkWidget* combo, GtkTreeIter* iter)
{
    return combo && gtk_combo_box_get_active_iter(GTK_COMBO_BOX(combo), iter);
}

}  // namespace

GtkWidget* setup_combo(GtkBuilder* builder, const char* id, int sort_column, GCallback handler,
                       App* app, const char* accessible_name)
{
    GtkWidget* combo = tcc::builder_widget(builder, id);
    if (!combo || !GTK_IS_COMBO_BOX(combo))
        return nullptr;
    GtkListStore* store = gtk_list_store_new(N_COLUMNS, G_TYPE_STRING, G_TYPE_POINTER, G_TYPE_INT,
                                             G_TYPE_INT, G_TYPE_INT, G_TYPE_INT, G_TYPE_INT);
    if (sort_column >= 0)
        gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), sort_column,
                                             GTK_SORT_DESCENDING);
    gtk_combo_box_set_model(GTK_COMBO_BOX(combo), GTK_TREE_MODEL(store));
    g_object_unref(store);
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    // A long monitor name does not widen the page.
    g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    gtk_cell_layout_clear(GTK_CELL_LAYOUT(combo));
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), cell, TRUE);
    gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(combo), cell, "text", COL_TEXT, nullptr);
    tcc::use_list_style(combo);
    g_signal_connect(combo, "changed", handler, app);
    lists()[combo] = ListState{{}, handler, app};
    set_accessible_name(combo, accessible_name);
    return combo;
}

int selected_int(GtkWidget* combo, int column, bool* found)
{
    GtkTreeIter iter;
    int value = 0;
    *found = selected_row(combo, &iter);
    if (*found)
        gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), &iter, column, &value,
                           -1);
    return value;
}

void forget_rows()
{
    lists().clear();
    applicable_answers().clear();
}

void forget_applicable()
{
    applicable_answers().clear();
}

void set_accessible_name(GtkWidget* widget, const char* name)
{
    if (!widget)
        return;
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    if (accessible)
        atk_object_set_name(accessible, name);
}

void rebuild_resolution_combo(App* app)
{
    MateRRMode** modes = get_current_modes(app);
    MateRROutputInfo* output = app->current_output;
    if (!modes || !output || !mate_rr_output_info_is_active(output)) {
        set_sensitive(app->resolution_combo, FALSE);
        return;
    }
    set_sensitive(app->resolution_combo, TRUE);
    std::vector<MateRRMode*> list = mode_list(modes);
    std::vector<ListRow> rows;
    for (MateRRMode* m : list) {
        int w = int(mate_rr_mode_get_width(m));
        int h = int(mate_rr_mode_get_height(m));
        if (resolution_listed(w, h))
            add_row(rows, {resolution_text(w, h), output, w, h, 0, -1});
    }
    Rect r = output_geometry(output);
    int best = largest_mode(list);
    std::string largest = best >= 0 ? resolution_text(int(mate_rr_mode_get_width(list[best])),
                                                      int(mate_rr_mode_get_height(list[best])))
                                    : std::string();
    show_rows(app->resolution_combo, std::move(rows),
              {resolution_text(r.width, r.height), largest});
}

void rebuild_rate_combo(App* app)
{
    MateRROutputInfo* output = app->current_output;
    set_sensitive(app->refresh_combo, output && mate_rr_output_info_is_active(output));
    MateRRMode** modes = get_current_modes(app);
    if (!output || !modes) {
        show_rows(app->refresh_combo, {}, {});
        return;
    }
    Rect r = output_geometry(output);
    int best = -1;
    std::vector<ListRow> rows;
    for (MateRRMode* m : mode_list(modes)) {
        if (int(mate_rr_mode_get_width(m)) != r.width ||
            int(mate_rr_mode_get_height(m)) != r.height)
            continue;
        // A mode without timings (a virtual screen's) has no rate: its
        // figure is garbage, never a row.
        int rate = mate_rr_mode_get_freq(m);
        if (rate <= 0)
            continue;
        add_row(rows, {rate_text(rate), nullptr, 0, 0, rate, -1});
        if (rate > best)
            best = rate;
    }
    show_rows(app->refresh_combo, std::move(rows),
              {rate_text(mate_rr_output_info_get_refresh_rate(output)), rate_text(best)});
}

void rebuild_rotation_combo(App* app)
{
    MateRROutputInfo* output = app->current_output;
    set_sensitive(app->rotation_combo, output && mate_rr_output_info_is_active(output));
    if (!output) {
        show_rows(app->rotation_combo, {}, {});
        return;
    }
    MateRRRotation current = mate_rr_output_info_get_rotation(output);
    std::string selection;
    std::vector<ListRow> rows;
    for (const RotationRow& row : rotations) {
        mate_rr_output_info_set_rotation(output, row.rotation);
        if (config_applicable(app)) {
            add_row(rows, {_(row.name), nullptr, 0, 0, 0, row.rotation});
            if (row.rotation == current)
                selection = _(row.name);
        }
    }
    mate_rr_output_info_set_rotation(output, current);
    show_rows(app->rotation_combo, std::move(rows), {selection, _("Normal")});
}

void rebuild_mirror_button(App* app)
{
    if (!app->clone_checkbox)
        return;
    g_signal_handlers_block_by_func(app->clone_checkbox, (gpointer)on_clone_changed, app);
    if (mate_rr_config_get_clone(app->current_configuration)) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app->clone_checkbox), TRUE);
        gtk_widget_set_sensitive(app->clone_checkbox, TRUE);
    } else {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app->clone_checkbox), FALSE);
        int w = 0, h = 0;
        int supporting = 0;
        if (mirror_size(app, &w, &h))
            for (MateRROutputInfo* o : connected_outputs(app->current_configuration))
                if (output_supports_size(app, o, w, h))
                    supporting++;
        gtk_widget_set_sensitive(app->clone_checkbox, supporting > 1);
    }
    g_signal_handlers_unblock_by_func(app->clone_checkbox, (gpointer)on_clone_changed, app);
}

void rebuild_on_off_radios(App* app)
{
    if (!app->radio_on || !app->radio_off)
        return;
    for (GtkWidget* w : {app->radio_on, app->radio_off})
        g_signal_handlers_block_by_func(w, (gpointer)monitor_on_off_toggled_cb, app);
    MateRROutputInfo* output = app->current_output;
    if (!mate_rr_config_get_clone(app->current_configuration) && output) {
        bool active = mate_rr_output_info_is_active(output);
        // The last active output cannot be switched off.
        gboolean sensitive = count_active(app) > 1 ? TRUE : !active;
        for (GtkWidget* w : {app->radio_on, app->radio_off}) {
            gtk_widget_set_sensitive(w, sensitive);
            gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(w), FALSE);
        }
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(active ? app->radio_on : app->radio_off),
                                     TRUE);
    } else {
        // A radio group always has an active member; "neither" shows as
        // inconsistent.
        for (GtkWidget* w : {app->radio_on, app->radio_off}) {
            gtk_widget_set_sensitive(w, FALSE);
            gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(w), TRUE);
        }
    }
    for (GtkWidget* w : {app->radio_on, app->radio_off})
        g_signal_handlers_unblock_by_func(w, (gpointer)monitor_on_off_toggled_cb, app);
}

void rebuild_output_combo(App* app)
{
    std::vector<MateRROutputInfo*> connected = connected_outputs(app->current_configuration);
    std::vector<ListRow> rows;
    auto text_of = [](MateRROutputInfo* o) {
        const char* display_name = mate_rr_output_info_get_display_name(o);
        const char* name = mate_rr_output_info_get_name(o);
        return output_text(display_name ? display_name : "", name ? name : "");
    };
    for (MateRROutputInfo* o : connected)
        add_row(rows, {text_of(o), o, 0, 0, 0, -1});
    show_rows(app->combo_display, std::move(rows),
              {app->current_output ? text_of(app->current_output) : std::string()});
    set_sensitive(app->combo_display, connected.size() > 1);
}

}  // namespace tcc::display
