#include "network-proxy.h"

#include <config.h>
#include <glib/gi18n.h>

#include <array>

#include "panels/network/proxy-hosts.h"
#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"

GSList* ignore_hosts = nullptr;

namespace {

constexpr const char* kProxySchema = "org.gnome.system.proxy";
constexpr const char* kHttpSchema = "org.gnome.system.proxy.http";
constexpr const char* kHttpsSchema = "org.gnome.system.proxy.https";
constexpr const char* kFtpSchema = "org.gnome.system.proxy.ftp";
constexpr const char* kSocksSchema = "org.gnome.system.proxy.socks";

// One property of a page widget bound to one key.
struct Binding {
    // Points at a slot of the record, not at the object, because the table exists before
    // add_network_app() fills the slots. Dereference it at the time of use.
    GSettings** settings;
    const char* key;
    GtkWidget** widget;
    const char* property;
};

// The page's process-wide record, filled by add_network_app() and emptied
// by destory_network_app().
struct NetworkPage {
    // Any of these may be null, so test them before use, as have_mode() does.
    GSettings* proxy = nullptr;
    GSettings* http = nullptr;
    GSettings* https = nullptr;
    GSettings* ftp = nullptr;
    GSettings* socks = nullptr;

    // The widget slots hold no reference. Each is registered as a weak pointer, so it turns null
    // when its widget is finalized, which is why the code tests a slot before using it.
    GtkWidget* none_radiobutton = nullptr;
    GtkWidget* manual_radiobutton = nullptr;
    GtkWidget* auto_radiobutton = nullptr;
    GtkWidget* manual_box = nullptr;
    GtkWidget* auto_box = nullptr;
    GtkWidget* http_host_entry = nullptr;
    GtkWidget* http_port_spinbutton = nullptr;
    GtkWidget* secure_host_entry = nullptr;
    GtkWidget* secure_port_spinbutton = nullptr;
    GtkWidget* ftp_host_entry = nullptr;
    GtkWidget* ftp_port_spinbutton = nullptr;
    GtkWidget* socks_host_entry = nullptr;
    GtkWidget* socks_port_spinbutton = nullptr;
    GtkWidget* autoconfig_entry = nullptr;
    GtkWidget* details_button1 = nullptr;
    GtkWidget* treeview_ignore_host = nullptr;
    GtkWidget* entry_url = nullptr;
    GtkWidget* button_add_url = nullptr;
    GtkWidget* button_remove_url = nullptr;

    GtkListStore* store = nullptr;
    // Authentication dialogs that are open; each one leaves the list when
    // it is destroyed.
    GSList* dialogs = nullptr;
    // Says so when an administrator set every control of the page.
    GtkWidget* locked_note = nullptr;
    // Looked up once at set-up. GSettings aborts the program when a key missing from the schema is
    // read, so the accessors of "mode" and "ignore-hosts" check these flags first.
    bool has_mode = false;
    bool has_ignore_hosts = false;
    bool set_up = false;
};

// Its address is also the user data of the page's signal connections, which lets teardown find and
// cut them without keeping handler ids.
NetworkPage page;

// Keys whose value goes unchanged into a widget property. "mode" and "ignore-hosts" need
// translating and so have handlers instead. Teardown walks the same table to unbind.
const std::array<Binding, 9> kPageBindings{{
    {&page.http, "host", &page.http_host_entry, "text"},
    {&page.http, "port", &page.http_port_spinbutton, "value"},
    {&page.https, "host", &page.secure_host_entry, "text"},
    {&page.https, "port", &page.secure_port_spinbutton, "value"},
    {&page.ftp, "host", &page.ftp_host_entry, "text"},
    {&page.ftp, "port", &page.ftp_port_spinbutton, "value"},
    {&page.socks, "host", &page.socks_host_entry, "text"},
    {&page.socks, "port", &page.socks_port_spinbutton, "value"},
    {&page.proxy, "autoconfig-url", &page.autoconfig_entry, "text"},
}};

// The widgets the page fetches from the shared builder.
struct WidgetSlot {
    GtkWidget** widget;
    const char* id;
};

// Set-up and teardown both walk this table to add and remove the weak pointers, so a widget that
// gets a slot in the record needs a row here too.
const WidgetSlot kWidgetSlots[] = {
    {&page.none_radiobutton, "none_radiobutton"},
    {&page.manual_radiobutton, "manual_radiobutton"},
    {&page.auto_radiobutton, "auto_radiobutton"},
    {&page.manual_box, "manual_box"},
    {&page.auto_box, "auto_box"},
    {&page.http_host_entry, "http_host_entry"},
    {&page.http_port_spinbutton, "http_port_spinbutton"},
    {&page.secure_host_entry, "secure_host_entry"},
    {&page.secure_port_spinbutton, "secure_port_spinbutton"},
    {&page.ftp_host_entry, "ftp_host_entry"},
    {&page.ftp_port_spinbutton, "ftp_port_spinbutton"},
    {&page.socks_host_entry, "socks_host_entry"},
    {&page.socks_port_spinbutton, "socks_port_spinbutton"},
    {&page.autoconfig_entry, "autoconfig_entry"},
    {&page.details_button1, "details_button1"},
    {&page.treeview_ignore_host, "treeview_ignore_host"},
    {&page.entry_url, "entry_url"},
    {&page.button_add_url, "button_add_url"},
    {&page.button_remove_url, "button_remove_url"},
};

// Binds widget and key both ways; a key that is not installed leaves the
// widget insensitive (the missing key is logged), a locked one insensitive
// with the administrator's note, and a refused write is taken back.
bool bind_key(GSettings* settings, const char* key, GtkWidget* widget, const char* property)
{
    if (!widget)
        return false;
    if (!tcc::settings_has_key(settings, key)) {
        gtk_widget_set_sensitive(widget, FALSE);
        return false;
    }
    return tcc::bind_checked(settings, key, widget, property, widget);
}

// The nicks of the "mode" key, by value.
constexpr const char* kModeNicks[] = {"none", "manual", "auto"};

void show_mode(gpointer)
{
    proxy_mode_gsettings_changed(page.proxy, "mode", nullptr);
}

void show_ignore_hosts(gpointer)
{
    cb_ignore_hosts_gsettings_changed(page.proxy, "ignore-hosts", nullptr);
}

// A port spin button takes the range of its key (0 to 65535 in the desktop's
// schemas), so that the binding never writes a value the key refuses.
void set_port_range(GtkWidget* spin, GSettings* settings, const char* key)
{
    if (!GTK_IS_SPIN_BUTTON(spin))
        return;
    // These limits stay in force when the settings or the key are missing, or when the key has no
    // plain integer range.
    double lower = 0, upper = 65535;
    g_autoptr(GSettingsSchema) schema = nullptr;
    if (settings)
        g_object_get(settings, "settings-schema", &schema, nullptr);
    if (schema && g_settings_schema_has_key(schema, key)) {
        g_autoptr(GSettingsSchemaKey) schema_key = g_settings_schema_get_key(schema, key);
        g_autoptr(GVariant) range = g_settings_schema_key_get_range(schema_key);
        // The "&s" in the format borrows the string from range, so kind must not outlive it;
        // bounds is a new reference and is released on its own.
        const char* kind = nullptr;
        g_autoptr(GVariant) bounds = nullptr;
        g_variant_get(range, "(&sv)", &kind, &bounds);
        // GSettings describes a limited integer key as the word "range" with a pair, for instance
        // ("range", (0, 65535)), which gives lower 0 and upper 65535. Other kinds, such as "type"
        // or "enum", carry no such pair.
        if (g_str_equal(kind, "range") && g_variant_is_of_type(bounds, G_VARIANT_TYPE("(ii)"))) {
            gint32 min = 0, max = 0;
            g_variant_get(bounds, "(ii)", &min, &max);
            lower = min;
            upper = max;
        }
    }
    gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), 0);
    gtk_spin_button_set_increments(GTK_SPIN_BUTTON(spin), 1, 10);
    gtk_spin_button_set_range(GTK_SPIN_BUTTON(spin), lower, upper);
}

void set_sensitive(GtkWidget* widget, bool sensitive)
{
    if (widget)
        gtk_widget_set_sensitive(widget, sensitive);
}

bool have_mode()
{
    return page.proxy && page.has_mode;
}

bool have_ignore_hosts()
{
    return page.proxy && page.has_ignore_hosts;
}

// Runs on a dialog's "destroy". The teardown loop relies on it: destroying the first dialog must
// shorten the list, or the loop would not end.
void forget_dialog(GtkWidget* dialog, gpointer)
{
    page.dialogs = g_slist_remove(page.dialogs, dialog);
}

// The handlers connected here ignore their user data; &page is passed so that disconnect_page()
// can match it.
void connect_page(GtkWidget* widget, const char* signal, GCallback handler)
{
    if (widget)
        g_signal_connect(widget, signal, handler, &page);
}

void disconnect_page(GtkWidget* widget)
{
    if (widget)
        g_signal_handlers_disconnect_by_data(widget, &page);
}

// Disconnects before dropping the reference, because another holder could keep the settings object
// alive, and its signals would then reach handlers working on an emptied record.
void release_settings(GSettings** settings)
{
    if (*settings)
        g_signal_handlers_disconnect_by_data(*settings, &page);
    g_clear_object(settings);
}

}  // namespace

GtkWidget* _gtk_builder_get_widget(GtkBuilder* builder, const char* id)
{
    return tcc::builder_widget(builder, id);
}

// Carries the key over to the widgets. Mode 1, for example, activates the manual button, enables
// manual_box and disables auto_box. Activating a button emits "clicked" in GTK 3 and so can call
// proxy_mode_radiobutton_clicked_cb(), which finds the mode unchanged and writes nothing.
void proxy_mode_gsettings_changed(GSettings*, const char*, gpointer)
{
    if (!have_mode())
        return;
    int mode = g_settings_get_enum(page.proxy, "mode");
    GtkWidget* active = nullptr;
    switch (mode) {
    case int(tcc::proxy::Mode::None): active = page.none_radiobutton; break;
    case int(tcc::proxy::Mode::Manual): active = page.manual_radiobutton; break;
    case int(tcc::proxy::Mode::Auto): active = page.auto_radiobutton; break;
    // An unknown value leaves the radio buttons as they are, while both boxes below become
    // insensitive.
    default: break;
    }
    if (active)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(active), TRUE);
    set_sensitive(page.manual_box, tcc::proxy::manual_section_sensitive(mode));
    set_sensitive(page.auto_box, tcc::proxy::auto_section_sensitive(mode));
}

void proxy_mode_radiobutton_clicked_cb(GtkWidget* button, gpointer)
{
    if (!GTK_IS_RADIO_BUTTON(button) || !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)))
        return;
    if (!have_mode())
        return;
    GSList* group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(button));
    int mode = tcc::proxy::creation_position(g_slist_index(group, button),
                                             int(g_slist_length(group)));
    int old_mode = g_settings_get_enum(page.proxy, "mode");
    g_warning("network mode is %d; network old_mode is %d", mode, old_mode);
    if (mode >= 0 && mode < int(G_N_ELEMENTS(kModeNicks)) && mode != old_mode)
        tcc::settings_set_checked(page.proxy, "mode", g_variant_new_string(kModeNicks[mode]),
                                  button, show_mode, nullptr);
}

// Frees the old list before checking for the key, so a missing key leaves an empty list and not
// stale hosts.
void read_ignore_hosts_from_gsettings(void)
{
    tcc::proxy::free_hosts(&ignore_hosts);
    if (!have_ignore_hosts())
        return;
    g_auto(GStrv) hosts = g_settings_get_strv(page.proxy, "ignore-hosts");
    ignore_hosts = tcc::proxy::hosts_from_strv(hosts);
}

// Rebuilds all rows, which also drops the selection. The string column copies its text, so the
// list keeps ownership of its strings.
void populate_listmodel(GtkListStore* store, GSList* hosts)
{
    if (!store)
        return;
    gtk_list_store_clear(store);
    for (GSList* l = hosts; l; l = l->next)
        gtk_list_store_insert_with_values(store, nullptr, -1, 0, l->data, -1);
}

void save_ignore_hosts_to_gsettings(void)
{
    if (!have_ignore_hosts())
        return;
    g_auto(GStrv) hosts = tcc::proxy::hosts_to_strv(ignore_hosts);
    tcc::settings_set_checked(page.proxy, "ignore-hosts", g_variant_new_strv(hosts, -1),
                              page.treeview_ignore_host, show_ignore_hosts, nullptr);
}

// Also picks up changes made by other programs; the reread list replaces the page's copy
// completely.
void cb_ignore_hosts_gsettings_changed(GSettings*, const char*, gpointer)
{
    read_ignore_hosts_from_gsettings();
    populate_listmodel(page.store, ignore_hosts);
}

// Serves both the add button and Enter in the entry.
void cb_add_url(GtkWidget*, gpointer)
{
    if (!page.entry_url)
        return;
    g_autofree char* text = g_strdup(gtk_entry_get_text(GTK_ENTRY(page.entry_url)));
    // Empty text ends here: nothing is added, and neither the entry nor the key is touched.
    if (!tcc::proxy::append_host(&ignore_hosts, text))
        return;
    populate_listmodel(page.store, ignore_hosts);
    gtk_entry_set_text(GTK_ENTRY(page.entry_url), "");
    save_ignore_hosts_to_gsettings();
}

void cb_remove_url(GtkWidget*, gpointer)
{
    if (!page.treeview_ignore_host)
        return;
    GtkTreeSelection* selection =
        gtk_tree_view_get_selection(GTK_TREE_VIEW(page.treeview_ignore_host));
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    // Fails when no row is selected, leaving model and iter unusable.
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return;
    g_autofree char* host = nullptr;
    // Returns a copy of the string, so host stays valid after populate_listmodel() clears the row
    // it came from.
    gtk_tree_model_get(model, &iter, 0, &host, -1);
    tcc::proxy::remove_first_host(&ignore_hosts, host);
    populate_listmodel(page.store, ignore_hosts);
    save_ignore_hosts_to_gsettings();
}

// Called by the signal and once directly when the dialog opens. A missing table arrives as null,
// which the type check turns away.
void cb_use_auth_toggled(GtkToggleButton* toggle, gpointer auth_table)
{
    if (GTK_IS_WIDGET(auth_table))
        gtk_widget_set_sensitive(GTK_WIDGET(auth_table), gtk_toggle_button_get_active(toggle));
}

// Runs for every response, whatever its code. Destroying the dialog triggers forget_dialog(),
// which takes it off the page's list.
void network_proxy_details_respone(GtkDialog* dialog, gint, gpointer)
{
    // The dialog that answered goes; other open ones stay.
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Builds a fresh dialog on each click, so several can be open at once. They share the HTTP
// settings, and their bindings keep them in step.
void cb_http_details_button_clicked(GtkWidget* button, gpointer)
{
    // network.ui names its translation domain itself; setting it on the
    // builder as well makes GTK free the domain while it copies it.
    g_autoptr(GtkBuilder) dialog_builder = gtk_builder_new();
    g_autoptr(GError) error = nullptr;
    if (!gtk_builder_add_from_file(dialog_builder, UIDIR "/network.ui", &error)) {
        g_warning("Load network.ui false, error=%s\n", error->message);
        // A file that breaks off half-way may have made its window already.
        g_autoptr(GSList) objects = gtk_builder_get_objects(dialog_builder);
        for (GSList* l = objects; l; l = l->next)
            if (GTK_IS_WINDOW(l->data))
                gtk_widget_destroy(GTK_WIDGET(l->data));
        return;
    }
    // GTK itself holds a top-level window, so the dialog outlives dialog_builder, which is
    // released on return, and has to be destroyed explicitly.
    GtkWidget* dialog = _gtk_builder_get_widget(dialog_builder, "network_proxy_details_dialog");
    if (!GTK_IS_DIALOG(dialog)) {
        g_warning("network.ui has no dialog network_proxy_details_dialog");
        return;
    }
    gtk_widget_set_name(dialog, "tarvocc");
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), TRUE);
    // gtk_widget_get_toplevel() returns the topmost ancestor even when that is no window, hence
    // the checks before it becomes the parent.
    GtkWidget* toplevel = button ? gtk_widget_get_toplevel(button) : nullptr;
    if (toplevel && GTK_IS_WINDOW(toplevel) && gtk_widget_is_toplevel(toplevel))
        gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(toplevel));

    GtkWidget* use_auth = _gtk_builder_get_widget(dialog_builder, "use_auth_checkbutton");
    GtkWidget* auth_table = _gtk_builder_get_widget(dialog_builder, "auth_table");
    GtkWidget* username = _gtk_builder_get_widget(dialog_builder, "username_entry");
    GtkWidget* password = _gtk_builder_get_widget(dialog_builder, "password_entry");

    if (password) {
        // The password is shown as bullets whatever the interface file says.
        gtk_entry_set_visibility(GTK_ENTRY(password), FALSE);
        gtk_entry_set_input_purpose(GTK_ENTRY(password), GTK_INPUT_PURPOSE_PASSWORD);
    }
    if (use_auth)
        g_signal_connect(use_auth, "toggled", G_CALLBACK(cb_use_auth_toggled), auth_table);
    // These bindings need no unbinding of their own, as they end with the dialog's widgets.
    bool auth_bound = bind_key(page.http, "use-authentication", use_auth, "active");
    bind_key(page.http, "authentication-user", username, "text");
    bind_key(page.http, "authentication-password", password, "text");
    // The binding emits "toggled" just when it changes the check button. If the key is false and
    // the button already off, no signal comes, so the table's state is set here by hand.
    if (auth_bound)
        cb_use_auth_toggled(GTK_TOGGLE_BUTTON(use_auth), auth_table);
    else if (auth_table)
        gtk_widget_set_sensitive(auth_table, FALSE);

    g_signal_connect(dialog, "response", G_CALLBACK(network_proxy_details_respone), nullptr);
    g_signal_connect(dialog, "destroy", G_CALLBACK(forget_dialog), nullptr);
    page.dialogs = g_slist_prepend(page.dialogs, dialog);
    gtk_widget_show_all(dialog);
}

void add_network_app(GtkBuilder* builder)
{
    g_warning("add_network_app");
    if (page.set_up)
        destory_network_app();
    page.set_up = true;

    page.proxy = tcc::settings_new_checked(kProxySchema);
    page.http = tcc::settings_new_checked(kHttpSchema);
    page.https = tcc::settings_new_checked(kHttpsSchema);
    page.ftp = tcc::settings_new_checked(kFtpSchema);
    page.socks = tcc::settings_new_checked(kSocksSchema);

    for (const WidgetSlot& l : kWidgetSlots) {
        *l.widget = _gtk_builder_get_widget(builder, l.id);
        if (*l.widget)
            g_object_add_weak_pointer(G_OBJECT(*l.widget), reinterpret_cast<gpointer*>(l.widget));
    }
    page.has_mode = tcc::settings_has_key(page.proxy, "mode");
    page.has_ignore_hosts = tcc::settings_has_key(page.proxy, "ignore-hosts");

    if (have_ignore_hosts())
        g_signal_connect(page.proxy, "changed::ignore-hosts",
                         G_CALLBACK(cb_ignore_hosts_gsettings_changed), &page);

    if (have_mode()) {
        proxy_mode_gsettings_changed(page.proxy, "mode", nullptr);
        for (GtkWidget* w : {page.none_radiobutton, page.manual_radiobutton, page.auto_radiobutton})
            tcc::bind_writable(w, page.proxy, "mode");
        if (page.none_radiobutton && GTK_IS_RADIO_BUTTON(page.none_radiobutton)) {
            for (GSList* l = gtk_radio_button_get_group(GTK_RADIO_BUTTON(page.none_radiobutton));
                 l; l = l->next)
                connect_page(GTK_WIDGET(l->data), "clicked",
                             G_CALLBACK(proxy_mode_radiobutton_clicked_cb));
        }
        g_signal_connect(page.proxy, "changed::mode", G_CALLBACK(proxy_mode_gsettings_changed),
                         &page);
    } else {
        for (GtkWidget* w : {page.none_radiobutton, page.manual_radiobutton, page.auto_radiobutton,
                             page.manual_box, page.auto_box})
            set_sensitive(w, false);
    }

    for (const Binding& b : kPageBindings) {
        if (g_str_equal(b.property, "value"))
            set_port_range(*b.widget, *b.settings, b.key);
        bind_key(*b.settings, b.key, *b.widget, b.property);
    }

    if (page.http)
        connect_page(page.details_button1, "clicked",
                     G_CALLBACK(cb_http_details_button_clicked));
    else
        set_sensitive(page.details_button1, false);

    read_ignore_hosts_from_gsettings();
    page.store = gtk_list_store_new(1, G_TYPE_STRING);
    populate_listmodel(page.store, ignore_hosts);
    if (page.treeview_ignore_host) {
        GtkTreeView* view = GTK_TREE_VIEW(page.treeview_ignore_host);
        GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
            _("Hosts"), gtk_cell_renderer_text_new(), "text", 0, nullptr);
        gtk_tree_view_append_column(view, column);
        gtk_tree_view_set_model(view, GTK_TREE_MODEL(page.store));
    }
    if (have_ignore_hosts()) {
        for (GtkWidget* w : {page.treeview_ignore_host, page.entry_url, page.button_add_url,
                             page.button_remove_url})
            tcc::bind_writable(w, page.proxy, "ignore-hosts");
        connect_page(page.button_add_url, "clicked", G_CALLBACK(cb_add_url));
        connect_page(page.entry_url, "activate", G_CALLBACK(cb_add_url));
        connect_page(page.button_remove_url, "clicked", G_CALLBACK(cb_remove_url));
    } else {
        for (GtkWidget* w : {page.treeview_ignore_host, page.entry_url, page.button_add_url,
                             page.button_remove_url})
            set_sensitive(w, false);
    }

    page.locked_note = tcc::add_page_locked_note(
        _gtk_builder_get_widget(builder, "net_proxy_page"),
        {page.none_radiobutton, page.manual_radiobutton, page.auto_radiobutton,
         page.http_host_entry, page.http_port_spinbutton, page.secure_host_entry,
         page.secure_port_spinbutton, page.ftp_host_entry, page.ftp_port_spinbutton,
         page.socks_host_entry, page.socks_port_spinbutton, page.autoconfig_entry,
         page.treeview_ignore_host, page.entry_url, page.button_add_url, page.button_remove_url});
}

void destory_network_app(void)
{
    if (!page.set_up)
        return;
    // Open dialogs go first: their bindings hold the HTTP settings.
    while (page.dialogs)
        gtk_widget_destroy(GTK_WIDGET(page.dialogs->data));

    for (const Binding& b : kPageBindings)
        if (*b.widget)
            g_settings_unbind(*b.widget, b.property);
    for (GtkWidget* w : {page.none_radiobutton, page.manual_radiobutton, page.auto_radiobutton,
                         page.details_button1, page.entry_url, page.button_add_url,
                         page.button_remove_url})
        disconnect_page(w);
    if (page.treeview_ignore_host && page.store &&
        gtk_tree_view_get_model(GTK_TREE_VIEW(page.treeview_ignore_host)) ==
            GTK_TREE_MODEL(page.store))
        gtk_tree_view_set_model(GTK_TREE_VIEW(page.treeview_ignore_host), nullptr);
    g_clear_object(&page.store);
    for (const WidgetSlot& l : kWidgetSlots)
        if (*l.widget)
            g_object_remove_weak_pointer(G_OBJECT(*l.widget), reinterpret_cast<gpointer*>(l.widget));

    g_clear_pointer(&page.locked_note, gtk_widget_destroy);
    tcc::proxy::free_hosts(&ignore_hosts);
    for (GSettings** s : {&page.proxy, &page.http, &page.https, &page.ftp, &page.socks})
        release_settings(s);
    page = NetworkPage{};
}
