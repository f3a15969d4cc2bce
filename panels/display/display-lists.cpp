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

// The texts of each list, so that a row is added only once without a walk
// through the model.
std::unordered_map<GtkListStore*, std::unordered_set<std::string>>& row_texts()
{
    static std::unordered_map<GtkListStore*, std::unordered_set<std::string>> texts;
    return texts;
}

GtkListStore* combo_store(GtkWidget* combo)
{
    if (!combo)
        return nullptr;
    return GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)));
}

void clear_combo(GtkWidget* combo)
{
    GtkListStore* store = combo_store(combo);
    if (!store)
        return;
    row_texts()[store].clear();
    gtk_list_store_clear(store);
}

void add_row(GtkWidget* combo, const std::string& text, MateRROutputInfo* output, int width,
             int height, int rate, int rotation)
{
    GtkListStore* store = combo_store(combo);
    if (!store)
        return;
    if (!row_texts()[store].insert(text).second)
        return;
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(store, &iter, -1, COL_TEXT, text.c_str(), COL_OUTPUT,
                                      output, COL_WIDTH, width, COL_HEIGHT, height, COL_RATE,
                                      rate, COL_AREA, width * height, COL_ROTATION, rotation, -1);
}

bool select_row(GtkWidget* combo, const std::string& text)
{
    GtkListStore* store = combo_store(combo);
    if (!store || !row_texts()[store].count(text))
        return false;
    GtkTreeModel* model = GTK_TREE_MODEL(store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* row = nullptr;
        gtk_tree_model_get(model, &iter, COL_TEXT, &row, -1);
        if (row && text == row) {
            gtk_combo_box_set_active_iter(GTK_COMBO_BOX(combo), &iter);
            return true;
        }
    }
    return false;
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
    gtk_cell_layout_clear(GTK_CELL_LAYOUT(combo));
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), cell, TRUE);
    gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(combo), cell, "text", COL_TEXT, nullptr);
    g_signal_connect(combo, "changed", handler, app);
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
    row_texts().clear();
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
    clear_combo(app->resolution_combo);
    set_sensitive(app->resolution_combo, TRUE);
    std::vector<MateRRMode*> list = mode_list(modes);
    for (MateRRMode* m : list) {
        int w = int(mate_rr_mode_get_width(m));
        int h = int(mate_rr_mode_get_height(m));
        if (!resolution_listed(w, h))
            continue;
        add_row(app->resolution_combo, resolution_text(w, h), output, w, h, 0, -1);
    }
    Rect r = output_geometry(output);
    if (!select_row(app->resolution_combo, resolution_text(r.width, r.height))) {
        int best = largest_mode(list);
        if (best >= 0)
            select_row(app->resolution_combo,
                       resolution_text(int(mate_rr_mode_get_width(list[best])),
                                       int(mate_rr_mode_get_height(list[best]))));
    }
}

void rebuild_rate_combo(App* app)
{
    clear_combo(app->refresh_combo);
    MateRROutputInfo* output = app->current_output;
    set_sensitive(app->refresh_combo, output && mate_rr_output_info_is_active(output));
    MateRRMode** modes = get_current_modes(app);
    if (!output || !modes)
        return;
    Rect r = output_geometry(output);
    int best = -1;
    for (MateRRMode* m : mode_list(modes)) {
        if (int(mate_rr_mode_get_width(m)) != r.width ||
            int(mate_rr_mode_get_height(m)) != r.height)
            continue;
        int rate = mate_rr_mode_get_freq(m);
        add_row(app->refresh_combo, rate_text(rate), nullptr, 0, 0, rate, -1);
        if (rate > best)
            best = rate;
    }
    if (!select_row(app->refresh_combo, rate_text(mate_rr_output_info_get_refresh_rate(output))))
        select_row(app->refresh_combo, rate_text(best));
}

void rebuild_rotation_combo(App* app)
{
    clear_combo(app->rotation_combo);
    MateRROutputInfo* output = app->current_output;
    set_sensitive(app->rotation_combo, output && mate_rr_output_info_is_active(output));
    if (!output)
        return;
    MateRRRotation current = mate_rr_output_info_get_rotation(output);
    const char* selection = nullptr;
    for (const RotationRow& row : rotations) {
        mate_rr_output_info_set_rotation(output, row.rotation);
        if (mate_rr_config_applicable(app->current_configuration, app->screen, nullptr)) {
            add_row(app->rotation_combo, _(row.name), nullptr, 0, 0, 0, row.rotation);
            if (row.rotation == current)
                selection = _(row.name);
        }
    }
    mate_rr_output_info_set_rotation(output, current);
    if (!selection || !select_row(app->rotation_combo, selection))
        select_row(app->rotation_combo, _("Normal"));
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
    clear_combo(app->combo_display);
    std::vector<MateRROutputInfo*> connected = connected_outputs(app->current_configuration);
    for (MateRROutputInfo* o : connected) {
        const char* display_name = mate_rr_output_info_get_display_name(o);
        const char* name = mate_rr_output_info_get_name(o);
        add_row(app->combo_display, output_text(display_name ? display_name : "", name ? name : ""),
                o, 0, 0, 0, -1);
    }
    if (app->current_output) {
        const char* display_name = mate_rr_output_info_get_display_name(app->current_output);
        const char* name = mate_rr_output_info_get_name(app->current_output);
        select_row(app->combo_display,
                   output_text(display_name ? display_name : "", name ? name : ""));
    }
    set_sensitive(app->combo_display, connected.size() > 1);
}

}  // namespace tcc::display
