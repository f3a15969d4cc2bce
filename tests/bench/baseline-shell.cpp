// Baseline for the start-up benchmark: loads the installed shell.ui and
// shows its window, nothing else.
#include <gtk/gtk.h>

#include "config.h"

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkBuilder* builder = gtk_builder_new();
    gtk_builder_add_from_file(builder, UIDIR "/shell.ui", nullptr);
    GObject* window = gtk_builder_get_object(builder, "window1");
    if (!window)
        return 1;
    g_signal_connect(window, "delete-event", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(GTK_WIDGET(window));
    gtk_main();
    return 0;
}
