#include "sound-page.h"

#include <glib/gi18n-lib.h>

#define WAITING_SECONDS 3

extern "C" {
GtkBuilder* top_builder;
GtkWidget* dialog;
GtkWidget* warning_dialog;
guint popup_id;
}

GvcMixerControl* tcc::sound::page_control;

namespace {

using tcc::sound::page_control;

void on_warning_response(GtkDialog* message, int, gpointer)
{
    gtk_widget_destroy(GTK_WIDGET(message));
}

gboolean on_popup_timeout(gpointer)
{
    popup_id = 0;
    // transient for the window that shows the page
    GtkWindow* parent = nullptr;
    GObject* viewport =
        top_builder ? gtk_builder_get_object(top_builder, "volume_control_viewport") : nullptr;
    if (viewport && GTK_IS_WIDGET(viewport)) {
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(viewport));
        if (GTK_IS_WINDOW(top))
            parent = GTK_WINDOW(top);
    }
    warning_dialog =
        gtk_message_dialog_new(parent, (GtkDialogFlags)0, GTK_MESSAGE_INFO, GTK_BUTTONS_CANCEL,
                               "%s", _("Waiting for sound system to respond"));
    gtk_widget_set_name(warning_dialog, "tarvocc");
    g_signal_connect(warning_dialog, "response", G_CALLBACK(on_warning_response), nullptr);
    g_signal_connect(warning_dialog, "destroy", G_CALLBACK(gtk_widget_destroyed), &warning_dialog);
    gtk_widget_show(warning_dialog);
    return G_SOURCE_REMOVE;
}

void on_control_connecting(GvcMixerControl*, gpointer)
{
    if (popup_id == 0)
        popup_id = g_timeout_add_seconds(WAITING_SECONDS, on_popup_timeout, nullptr);
}

void on_control_ready(GvcMixerControl* c, gpointer)
{
    g_clear_handle_id(&popup_id, g_source_remove);
    if (warning_dialog)
        gtk_widget_destroy(warning_dialog);
    if (dialog)
        return;
    dialog = GTK_WIDGET(gvc_mixer_dialog_new(c, top_builder));
    gvc_mixer_dialog_set_page(GVC_MIXER_DIALOG(dialog), nullptr);
}

// The page's objects go with the window that shows it.
void release_page(GtkWidget*, gpointer)
{
    g_clear_handle_id(&popup_id, g_source_remove);
    if (warning_dialog)
        gtk_widget_destroy(warning_dialog);
    if (dialog) {
        gtk_widget_destroy(dialog);
        dialog = nullptr;
    }
    if (page_control) {
        g_signal_handlers_disconnect_by_func(page_control, (gpointer)on_control_connecting,
                                             nullptr);
        g_signal_handlers_disconnect_by_func(page_control, (gpointer)on_control_ready, nullptr);
        g_clear_object(&page_control);
    }
    top_builder = nullptr;
}

}  // namespace

extern "C" void add_volume_control_app(GtkBuilder* builder)
{
    top_builder = builder;
    gvc_log_init();
    gvc_log_set_debug(FALSE);
    page_control = gvc_mixer_control_new("MATE Volume Control Dialog");
    g_signal_connect(page_control, "connecting", G_CALLBACK(on_control_connecting), nullptr);
    g_signal_connect(page_control, "ready", G_CALLBACK(on_control_ready), nullptr);
    GObject* viewport =
        builder ? gtk_builder_get_object(builder, "volume_control_viewport") : nullptr;
    if (viewport && GTK_IS_WIDGET(viewport))
        g_signal_connect(viewport, "destroy", G_CALLBACK(release_page), nullptr);
    else
        g_warning("Unable to find the sound page's place \"volume_control_viewport\"");
    gvc_mixer_control_open(page_control);
}

// Does nothing: release_page does the clean-up when the viewport is destroyed.
extern "C" void destroy_volume_control(void) {}
