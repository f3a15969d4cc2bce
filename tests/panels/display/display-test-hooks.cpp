#include "display-test-hooks.h"

#include "panels/display/display-page-private.h"

namespace tcc::display {

App* page_for_tests()
{
    return page_state;
}

void reset_page_for_tests()
{
    App* app = page_state;
    if (!app)
        return;
    page_state = nullptr;
    if (app->question)
        gtk_widget_destroy(app->question);
    app->question = nullptr;
    if (app->refresh_source)
        g_source_remove(app->refresh_source);
    end_apply(app);
    for (GtkWidget* w : {app->window, app->notebook, app->radio_on, app->radio_off, app->combo_display,
                         app->resolution_combo, app->refresh_combo, app->rotation_combo,
                         app->clone_checkbox, app->primary_button, app->wm_buttons[0],
                         app->wm_buttons[1], app->wm_buttons[2], app->threshold_apply,
                         app->threshold_reset, app->apply_button})
        if (w)
            g_signal_handlers_disconnect_by_data(w, app);
    for (GObject* o : {G_OBJECT(app->settings), G_OBJECT(app->session_settings)})
        if (o)
            g_signal_handlers_disconnect_by_data(o, app);
    g_clear_object(&app->settings);
    g_clear_object(&app->session_settings);
    g_signal_handlers_disconnect_by_data(app->screen, app);
    g_clear_object(&app->current_configuration);
    g_clear_object(&app->screen);
    if (app->area) {
        g_signal_handlers_disconnect_by_data(app->area, app);
        GtkWidget* parent = gtk_widget_get_parent(app->area);
        if (parent)
            gtk_container_remove(GTK_CONTAINER(parent), app->area);
        g_object_unref(app->area);
    }
    forget_rows();
    g_free(app);
}

}  // namespace tcc::display
