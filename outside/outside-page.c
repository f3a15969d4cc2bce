/*
 * Puts a heading and a wrapped text into a named container of the program's builder. Without a
 * builder, or when the slot is missing or is no container, the interface stays as it was.
 */
#include "outside-page.h"

#include <gtk/gtk.h>

/* Exported by the program. */
extern GtkBuilder* builder;

void outside_fill_page(const char* slot_id, const char* heading, const char* text)
{
    if (!builder)
        return;
    GObject* slot = gtk_builder_get_object(builder, slot_id);
    if (!slot || !GTK_IS_CONTAINER(slot)) {
        g_warning("Could not find widget %s", slot_id);
        return;
    }
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_margin_start(box, 24);
    gtk_widget_set_margin_top(box, 24);
    GtkWidget* title = gtk_label_new(NULL);
    /* Escaping lets a heading such as "Users & Groups" through; a bare ampersand would make the
       markup invalid. */
    char* markup = g_markup_printf_escaped("<span size='x-large' weight='bold'>%s</span>", heading);
    gtk_label_set_markup(GTK_LABEL(title), markup);
    g_free(markup);
    gtk_widget_set_halign(title, GTK_ALIGN_START);
    GtkWidget* body = gtk_label_new(text);
    gtk_widget_set_halign(body, GTK_ALIGN_START);
    gtk_label_set_line_wrap(GTK_LABEL(body), TRUE);
    gtk_container_add(GTK_CONTAINER(box), title);
    gtk_container_add(GTK_CONTAINER(box), body);
    gtk_container_add(GTK_CONTAINER(slot), box);
}
