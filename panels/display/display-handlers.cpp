// The display page's handlers: the output chosen, its size, rate, rotation,
// on or off, mirroring and the primary output, all edits of the page's
// configuration (applied only with the keep-settings button).
#include <vector>

#include "display-page-private.h"

using namespace tcc::display;

void monitor_on_off_toggled_cb(GtkToggleButton* toggle, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!gtk_toggle_button_get_active(toggle) || !app->current_output)
        return;
    MateRROutputInfo* output = app->current_output;
    if (GTK_WIDGET(toggle) == app->radio_on) {
        mate_rr_output_info_set_active(output, TRUE);
        Rect r = output_geometry(output);
        int pw = mate_rr_output_info_get_preferred_width(output);
        int ph = mate_rr_output_info_get_preferred_height(output);
        if (pw != 0 && ph != 0) {
            mate_rr_output_info_set_geometry(output, r.x, r.y, pw, ph);
        } else {
            std::vector<MateRRMode*> modes = mode_list(get_current_modes(app));
            int best = largest_mode(modes);
            if (best >= 0)
                mate_rr_output_info_set_geometry(output, r.x, r.y,
                                                 int(mate_rr_mode_get_width(modes[best])),
                                                 int(mate_rr_mode_get_height(modes[best])));
        }
    } else {
        mate_rr_output_info_set_active(output, FALSE);
    }
    rebuild_gui(app);
    redraw(app);
}

void on_display_changed(GtkComboBox* box, gpointer data)
{
    auto* app = static_cast<App*>(data);
    GtkTreeIter iter;
    if (!app->current_output || !gtk_combo_box_get_active_iter(box, &iter))
        return;
    gpointer output = nullptr;
    gtk_tree_model_get(gtk_combo_box_get_model(box), &iter, COL_OUTPUT, &output, -1);
    if (!output)
        return;
    app->current_output = static_cast<MateRROutputInfo*>(output);
    // The on and off buttons follow the chosen output, or they would show
    // (and guard) the state of the one chosen before.
    rebuild_on_off_radios(app);
    rebuild_resolution_combo(app);
    rebuild_rotation_combo(app);
    set_sensitive(app->primary_button, !mate_rr_output_info_get_primary(app->current_output));
    redraw(app);
}

void on_resolution_changed(GtkComboBox* box, gpointer data)
{
    auto* app = static_cast<App*>(data);
    MateRROutputInfo* output = app->current_output;
    if (!output)
        return;
    Rect old_rect = output_geometry(output);
    bool found = false;
    int width = selected_int(GTK_WIDGET(box), COL_WIDTH, &found);
    int height = selected_int(GTK_WIDGET(box), COL_HEIGHT, &found);
    if (found) {
        mate_rr_output_info_set_geometry(output, old_rect.x, old_rect.y, width, height);
        mate_rr_output_info_set_active(output, width != 0 && height != 0);
        if (width != old_rect.width || height != old_rect.height) {
            std::vector<MateRROutputInfo*> others;
            std::vector<Rect> rects;
            for (MateRROutputInfo* o : connected_outputs(app->current_configuration)) {
                if (o == output)
                    continue;
                others.push_back(o);
                rects.push_back(output_geometry(o));
            }
            std::vector<Point> moved = reflow_after_resize(rects, old_rect, width, height);
            for (size_t i = 0; i < others.size(); i++)
                mate_rr_output_info_set_geometry(others[i], moved[i].x, moved[i].y,
                                                 rects[i].width, rects[i].height);
        }
    }
    rebuild_rate_combo(app);
    rebuild_rotation_combo(app);
    redraw(app);
}

void on_rate_changed(GtkComboBox* box, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!app->current_output)
        return;
    bool found = false;
    int rate = selected_int(GTK_WIDGET(box), COL_RATE, &found);
    if (found)
        mate_rr_output_info_set_refresh_rate(app->current_output, rate);
    redraw(app);
}

void on_rotation_changed(GtkComboBox* box, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!app->current_output)
        return;
    bool found = false;
    int rotation = selected_int(GTK_WIDGET(box), COL_ROTATION, &found);
    if (found) {
        mate_rr_output_info_set_rotation(app->current_output, MateRRRotation(rotation));
        redraw(app);
    }
}

void on_clone_changed(GtkWidget* box, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!app->current_configuration)
        return;
    gboolean on = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box));
    mate_rr_config_set_clone(app->current_configuration, on);
    std::vector<MateRROutputInfo*> connected = connected_outputs(app->current_configuration);
    if (on) {
        if (!connected.empty())
            app->current_output = connected.front();
        int w = 0, h = 0;
        if (mirror_size(app, &w, &h)) {
            for (MateRROutputInfo* o : connected) {
                if (!output_supports_size(app, o, w, h))
                    continue;
                Rect r = output_geometry(o);
                mate_rr_output_info_set_active(o, TRUE);
                mate_rr_output_info_set_geometry(o, r.x, r.y, w, h);
            }
        }
    } else if (app->current_output &&
               output_overlaps(app->current_output, app->current_configuration)) {
        // One row from the left: the active outputs first, then the others.
        std::vector<MateRROutputInfo*> order;
        for (MateRROutputInfo* o : connected)
            if (mate_rr_output_info_is_active(o))
                order.push_back(o);
        for (MateRROutputInfo* o : config_outputs(app->current_configuration)) {
            bool listed = false;
            for (MateRROutputInfo* p : order)
                listed = listed || p == o;
            if (!listed)
                order.push_back(o);
        }
        std::vector<int> widths;
        for (MateRROutputInfo* o : order)
            widths.push_back(output_geometry(o).width);
        std::vector<Point> places = row_layout(widths);
        for (size_t i = 0; i < order.size(); i++) {
            Rect r = output_geometry(order[i]);
            mate_rr_output_info_set_geometry(order[i], places[i].x, places[i].y, r.width,
                                             r.height);
        }
    }
    rebuild_gui(app);
    redraw(app);
}

void set_primary(GtkWidget* widget, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!app->current_output)
        return;
    for (MateRROutputInfo* o : config_outputs(app->current_configuration))
        mate_rr_output_info_set_primary(o, o == app->current_output);
    set_sensitive(app->primary_button, FALSE);
}

