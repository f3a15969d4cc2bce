#pragma once

#include <gtk/gtk.h>

// The network proxy page (page 9 of notebook2): proxy mode, hosts and ports
// of the four proxies, the automatic configuration address, the ignored
// hosts and the HTTP proxy's authentication dialog.  Everything is kept in
// org.gnome.system.proxy and its sub-schemas and followed live.

G_BEGIN_DECLS

// The page's copy of "ignore-hosts": a list of owned strings, in order.
extern GSList* ignore_hosts;

void add_network_app(GtkBuilder* builder);
void destory_network_app(void);

void proxy_mode_gsettings_changed(GSettings* settings, const char* key, gpointer user_data);
void proxy_mode_radiobutton_clicked_cb(GtkWidget* button, gpointer user_data);
void cb_ignore_hosts_gsettings_changed(GSettings* settings, const char* key, gpointer user_data);
void cb_add_url(GtkWidget* widget, gpointer user_data);
void cb_remove_url(GtkWidget* widget, gpointer user_data);
void cb_http_details_button_clicked(GtkWidget* button, gpointer user_data);
void cb_use_auth_toggled(GtkToggleButton* toggle, gpointer auth_table);
void network_proxy_details_respone(GtkDialog* dialog, gint response, gpointer user_data);

void read_ignore_hosts_from_gsettings(void);
void populate_listmodel(GtkListStore* store, GSList* hosts);
void save_ignore_hosts_to_gsettings(void);

GtkWidget* _gtk_builder_get_widget(GtkBuilder* builder, const char* id);

G_END_DECLS
