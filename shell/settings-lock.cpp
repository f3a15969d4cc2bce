#include "settings-lock.h"

#include <glib/gi18n.h>

#include <list>
#include <string>

namespace tcc {

namespace {

struct Binding {
    GSettings* settings;  // weak: the handler goes with it
    std::string key;
};

struct LockState {
    std::list<Binding> bindings;  // stable addresses for the weak pointers
    char* own_tooltip = nullptr;
    bool locked = false;
    bool sensitive_before = true;
    bool forcing = false;  // while update() itself changes the sensitivity
};

constexpr char kStateKey[] = "tcc-lock-state";

void free_state(gpointer data)
{
    auto* state = static_cast<LockState*>(data);
    for (Binding& b : state->bindings)
        if (b.settings)
            g_object_remove_weak_pointer(G_OBJECT(b.settings), reinterpret_cast<gpointer*>(&b.settings));
    g_free(state->own_tooltip);
    delete state;
}

void update(GtkWidget* widget)
{
    auto* state = static_cast<LockState*>(g_object_get_data(G_OBJECT(widget), kStateKey));
    if (!state)
        return;
    bool locked = false;
    for (const Binding& b : state->bindings)
        if (b.settings && !g_settings_is_writable(b.settings, b.key.c_str()))
            locked = true;
    if (locked == state->locked)
        return;
    state->locked = locked;
    state->forcing = true;
    if (locked) {
        g_free(state->own_tooltip);
        state->own_tooltip = gtk_widget_get_tooltip_text(widget);
        state->sensitive_before = gtk_widget_get_sensitive(widget);
        gtk_widget_set_sensitive(widget, FALSE);
        gtk_widget_set_tooltip_text(widget, locked_note());
    } else {
        gtk_widget_set_tooltip_text(widget, state->own_tooltip);
        g_clear_pointer(&state->own_tooltip, g_free);
        gtk_widget_set_sensitive(widget, state->sensitive_before);
    }
    state->forcing = false;
}

// A page that makes a locked control sensitive (its own rules, such as a
// selection) is remembered for the unlock; the control stays insensitive.
void on_sensitive_changed(GtkWidget* widget, GParamSpec*, gpointer)
{
    auto* state = static_cast<LockState*>(g_object_get_data(G_OBJECT(widget), kStateKey));
    if (!state || !state->locked || state->forcing)
        return;
    state->sensitive_before = gtk_widget_get_sensitive(widget);
    if (state->sensitive_before) {
        state->forcing = true;
        gtk_widget_set_sensitive(widget, FALSE);
        state->forcing = false;
    }
}

void on_writable_changed(GSettings*, const char*, gpointer widget)
{
    update(GTK_WIDGET(widget));
}

}  // namespace

const char* locked_note()
{
    return _("Set by the system administrator");
}

void bind_writable(GtkWidget* widget, GSettings* settings, const char* key)
{
    if (!widget || !settings || !key)
        return;
    g_autoptr(GSettingsSchema) schema = nullptr;
    g_object_get(settings, "settings-schema", &schema, nullptr);
    if (!schema || !g_settings_schema_has_key(schema, key))
        return;
    auto* state = static_cast<LockState*>(g_object_get_data(G_OBJECT(widget), kStateKey));
    if (!state) {
        state = new LockState;
        g_object_set_data_full(G_OBJECT(widget), kStateKey, state, free_state);
        g_signal_connect(widget, "notify::sensitive", G_CALLBACK(on_sensitive_changed), nullptr);
    }
    state->bindings.push_back({settings, key});
    g_object_add_weak_pointer(G_OBJECT(settings),
                              reinterpret_cast<gpointer*>(&state->bindings.back().settings));
    g_autofree char* signal = g_strdup_printf("writable-changed::%s", key);
    g_signal_connect_object(settings, signal, G_CALLBACK(on_writable_changed), widget,
                            GConnectFlags(0));
    update(widget);
}

bool widget_locked(GtkWidget* widget)
{
    if (!widget)
        return false;
    auto* state = static_cast<LockState*>(g_object_get_data(G_OBJECT(widget), kStateKey));
    return state && state->locked;
}

GtkWidget* show_error(GtkWidget* near, const char* primary, const char* secondary)
{
    GtkWidget* top = near ? gtk_widget_get_toplevel(near) : nullptr;
    GtkWindow* parent = top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
    GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT,
                                            GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", primary);
    if (secondary)
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", secondary);
    gtk_widget_set_name(box, "tarvocc");
    gtk_window_set_title(GTK_WINDOW(box), primary);
    // Over a modal dialog only a modal box takes the user's input.
    if (parent && gtk_window_get_modal(parent))
        gtk_window_set_modal(GTK_WINDOW(box), TRUE);
    g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(box);
    return box;
}

bool ask_question(GtkWidget* near, const char* title, const char* primary, const char* secondary,
                  const char* no_label, const char* yes_label)
{
    GtkWidget* top = near ? gtk_widget_get_toplevel(near) : nullptr;
    GtkWindow* parent = top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
    GtkWidget* box = gtk_message_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", primary);
    if (secondary)
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", secondary);
    gtk_dialog_add_buttons(GTK_DIALOG(box), no_label, GTK_RESPONSE_NO, yes_label,
                           GTK_RESPONSE_YES, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
    gtk_widget_set_name(box, "tarvocc");
    gtk_window_set_title(GTK_WINDOW(box), title);
    int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    return response == GTK_RESPONSE_YES;
}

void show_write_refused(GtkWidget* near)
{
    show_error(near, _("The setting was not changed"),
               _("The system refused the change. The control shows the stored value again."));
}

bool settings_set_checked(GSettings* settings, const char* key, GVariant* value, GtkWidget* near,
                          void (*revert)(gpointer), gpointer data)
{
    g_autoptr(GVariant) owned = value ? g_variant_ref_sink(value) : nullptr;
    if (!settings || !key || !owned)
        return false;
    if (g_settings_set_value(settings, key, owned))
        return true;
    if (revert)
        revert(data);
    show_write_refused(near);
    return false;
}

}  // namespace tcc
