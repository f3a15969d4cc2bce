#include "settings-lock.h"

#include <glib/gi18n.h>

#include <cmath>
#include <list>
#include <string>
#include <vector>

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
};

constexpr char kStateKey[] = "tcc-lock-state";
constexpr char kNotesKey[] = "tcc-lock-notes";

// A page's note that every control is locked (add_page_locked_note()).
struct PageNote {
    GtkWidget* label = nullptr;         // weak
    std::vector<GtkWidget*> controls;  // weak
};

using NoteList = std::vector<PageNote*>;

void refresh_note(PageNote* note)
{
    if (!note->label)
        return;
    bool any = false, all = true;
    for (GtkWidget* control : note->controls) {
        if (!control)
            continue;
        any = true;
        all = all && widget_locked(control);
    }
    gtk_widget_set_visible(note->label, any && all);
}

void refresh_notes(GtkWidget* widget)
{
    if (auto* notes = static_cast<NoteList*>(g_object_get_data(G_OBJECT(widget), kNotesKey)))
        for (PageNote* note : *notes)
            refresh_note(note);
}

void free_note(gpointer data)
{
    auto* note = static_cast<PageNote*>(data);
    for (GtkWidget*& control : note->controls) {
        if (!control)
            continue;
        if (auto* notes = static_cast<NoteList*>(g_object_get_data(G_OBJECT(control), kNotesKey)))
            std::erase(*notes, note);
        g_object_remove_weak_pointer(G_OBJECT(control), reinterpret_cast<gpointer*>(&control));
    }
    if (note->label)
        g_object_remove_weak_pointer(G_OBJECT(note->label), reinterpret_cast<gpointer*>(&note->label));
    delete note;
}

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
    refresh_notes(widget);
}

void on_writable_changed(GSettings*, const char*, gpointer widget)
{
    update(GTK_WIDGET(widget));
}

// A property bound to a key by bind_checked().
struct CheckedBinding {
    GSettings* settings = nullptr;  // weak
    std::string key;
    GtkWidget* control = nullptr;   // weak
    bool reverting = false;
    // A stored value the control could not take (outside its range): not
    // tried again, or the control's answer would start it all over.
    GVariant* unshowable = nullptr;
};

void free_checked(gpointer data, GClosure*)
{
    auto* b = static_cast<CheckedBinding*>(data);
    g_clear_pointer(&b->unshowable, g_variant_unref);
    if (b->settings)
        g_object_remove_weak_pointer(G_OBJECT(b->settings), reinterpret_cast<gpointer*>(&b->settings));
    if (b->control)
        g_object_remove_weak_pointer(G_OBJECT(b->control), reinterpret_cast<gpointer*>(&b->control));
    delete b;
}

// The stored value and the property's, both as numbers, booleans or texts;
// false for key types that are not compared.
bool same_value(GVariant* stored, const GValue* shown, bool& comparable)
{
    comparable = true;
    auto number = [&](double& out) {
        g_auto(GValue) d = G_VALUE_INIT;
        g_value_init(&d, G_TYPE_DOUBLE);
        if (!g_value_transform(shown, &d))
            return false;
        out = g_value_get_double(&d);
        return true;
    };
    double value = 0;
    if (g_variant_is_of_type(stored, G_VARIANT_TYPE_BOOLEAN)) {
        g_auto(GValue) b = G_VALUE_INIT;
        g_value_init(&b, G_TYPE_BOOLEAN);
        if (g_value_transform(shown, &b))
            return bool(g_value_get_boolean(&b)) == bool(g_variant_get_boolean(stored));
    } else if (g_variant_is_of_type(stored, G_VARIANT_TYPE_INT32) && number(value)) {
        return std::lround(value) == g_variant_get_int32(stored);
    } else if (g_variant_is_of_type(stored, G_VARIANT_TYPE_UINT32) && number(value)) {
        return std::llround(value) == g_variant_get_uint32(stored);
    } else if (g_variant_is_of_type(stored, G_VARIANT_TYPE_DOUBLE) && number(value)) {
        return std::fabs(value - g_variant_get_double(stored)) < 1e-9;
    } else if (g_variant_is_of_type(stored, G_VARIANT_TYPE_STRING) &&
               G_VALUE_HOLDS_STRING(shown)) {
        return g_strcmp0(g_value_get_string(shown), g_variant_get_string(stored, nullptr)) == 0;
    }
    comparable = false;
    return true;
}

void set_property_from(GObject* object, GParamSpec* pspec, GVariant* stored)
{
    g_auto(GValue) natural = G_VALUE_INIT;
    g_dbus_gvariant_to_gvalue(stored, &natural);
    g_auto(GValue) value = G_VALUE_INIT;
    g_value_init(&value, pspec->value_type);
    if (g_value_transform(&natural, &value))
        g_object_set_property(object, pspec->name, &value);
}

void on_checked_notify(GObject* object, GParamSpec* pspec, gpointer data)
{
    auto* b = static_cast<CheckedBinding*>(data);
    // The binding wrote the change (or took it from the key) just before.
    if (b->reverting || !b->settings || g_settings_is_writable(b->settings, b->key.c_str()))
        return;
    g_autoptr(GVariant) stored = g_settings_get_value(b->settings, b->key.c_str());
    g_auto(GValue) shown = G_VALUE_INIT;
    g_value_init(&shown, pspec->value_type);
    g_object_get_property(object, pspec->name, &shown);
    bool comparable = false;
    if (same_value(stored, &shown, comparable) || !comparable)
        return;
    if (b->unshowable && g_variant_equal(b->unshowable, stored))
        return;
    b->reverting = true;
    set_property_from(object, pspec, stored);
    b->reverting = false;
    g_value_reset(&shown);
    g_object_get_property(object, pspec->name, &shown);
    g_clear_pointer(&b->unshowable, g_variant_unref);
    if (same_value(stored, &shown, comparable))
        show_write_refused(b->control);
    else
        b->unshowable = g_variant_ref(stored);  // never the user's change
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

namespace {

// The window `near` is in, or nullptr.
GtkWindow* window_of(GtkWidget* near)
{
    GtkWidget* top = near ? gtk_widget_get_toplevel(near) : nullptr;
    return top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// A question box made modal over `near`'s window.
void make_modal_over(GtkWidget* box, GtkWidget* near)
{
    if (GtkWindow* parent = window_of(near))
        gtk_window_set_transient_for(GTK_WINDOW(box), parent);
    gtk_window_set_modal(GTK_WINDOW(box), TRUE);
}

}  // namespace

GtkWidget* show_message(GtkWidget* near, GtkMessageType type, const char* primary,
                        const char* secondary, bool modal)
{
    GtkWindow* parent = window_of(near);
    GtkDialogFlags flags = GTK_DIALOG_DESTROY_WITH_PARENT;
    if (modal)
        flags = GtkDialogFlags(flags | GTK_DIALOG_MODAL);
    GtkWidget* box = gtk_message_dialog_new(parent, flags, type, GTK_BUTTONS_OK, "%s", primary);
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

GtkWidget* show_error(GtkWidget* near, const char* primary, const char* secondary)
{
    return show_message(near, GTK_MESSAGE_ERROR, primary, secondary);
}

GtkWidget* question_box(GtkMessageType type, const char* title, const char* text,
                        std::initializer_list<std::pair<const char*, int>> buttons)
{
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, type,
                                            GTK_BUTTONS_NONE, "%s", text);
    gtk_widget_set_name(box, "tarvocc");
    gtk_window_set_title(GTK_WINDOW(box), title);
    for (const auto& [label, response] : buttons)
        gtk_dialog_add_button(GTK_DIALOG(box), label, response);
    return box;
}

namespace {

struct Question {
    void (*answered)(int, gpointer);
    gpointer data;
};

void on_question_response(GtkDialog* dialog, int response, gpointer data)
{
    auto* question = static_cast<Question*>(data);
    // Once only: the handler goes before the answer runs.
    g_signal_handlers_disconnect_by_func(dialog, (gpointer)on_question_response, data);
    g_object_ref(dialog);
    question->answered(response, question->data);
    delete question;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    g_object_unref(dialog);
}

void on_question_destroyed(GtkWidget* dialog, gpointer data)
{
    if (g_signal_handlers_disconnect_by_func(dialog, (gpointer)on_question_response, data))
        delete static_cast<Question*>(data);
}

}  // namespace

void ask(GtkWidget* near, GtkWidget* dialog, void (*answered)(int response, gpointer data),
         gpointer data)
{
    if (!dialog || !answered)
        return;
    make_modal_over(dialog, near);
    auto* question = new Question{answered, data};
    g_signal_connect(dialog, "response", G_CALLBACK(on_question_response), question);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_question_destroyed), question);
    gtk_widget_show(dialog);
}

bool ask_question(GtkWidget* near, const char* title, const char* primary, const char* secondary,
                  const char* no_label, const char* yes_label)
{
    GtkWidget* box = question_box(GTK_MESSAGE_QUESTION, title, primary,
                                  {{no_label, GTK_RESPONSE_NO}, {yes_label, GTK_RESPONSE_YES}});
    make_modal_over(box, near);
    if (secondary)
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", secondary);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
    int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    return response == GTK_RESPONSE_YES;
}

void show_write_refused(GtkWidget* near)
{
    // One message at a time: a slider dragged over a locked key refuses
    // every step of the way.
    static GtkWidget* shown = nullptr;
    if (shown) {
        gtk_window_present(GTK_WINDOW(shown));
        return;
    }
    shown = show_error(near, _("The setting was not changed"),
                       _("The system refused the change. The control shows the stored value again."));
    g_object_add_weak_pointer(G_OBJECT(shown), reinterpret_cast<gpointer*>(&shown));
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

void set_sensitive_unless_locked(GtkWidget* widget, bool sensitive)
{
    if (!widget)
        return;
    auto* state = static_cast<LockState*>(g_object_get_data(G_OBJECT(widget), kStateKey));
    if (state && state->locked)
        state->sensitive_before = sensitive;
    else
        gtk_widget_set_sensitive(widget, sensitive);
}

bool bind_checked(GSettings* settings, const char* key, gpointer object, const char* property,
                  GtkWidget* control)
{
    g_autoptr(GSettingsSchema) schema = nullptr;
    if (settings)
        g_object_get(settings, "settings-schema", &schema, nullptr);
    GParamSpec* pspec = object && property
                            ? g_object_class_find_property(G_OBJECT_GET_CLASS(object), property)
                            : nullptr;
    if (!schema || !key || !g_settings_schema_has_key(schema, key) || !pspec) {
        if (control)
            gtk_widget_set_sensitive(control, FALSE);
        return false;
    }
    g_settings_bind(settings, key, object, property,
                    GSettingsBindFlags(G_SETTINGS_BIND_DEFAULT | G_SETTINGS_BIND_NO_SENSITIVITY));
    bind_writable(control, settings, key);
    auto* b = new CheckedBinding{settings, key, control};
    g_object_add_weak_pointer(G_OBJECT(settings), reinterpret_cast<gpointer*>(&b->settings));
    if (control)
        g_object_add_weak_pointer(G_OBJECT(control), reinterpret_cast<gpointer*>(&b->control));
    g_autofree char* signal = g_strdup_printf("notify::%s", property);
    g_signal_connect_data(object, signal, G_CALLBACK(on_checked_notify), b, free_checked,
                          GConnectFlags(0));
    return true;
}

const char* page_locked_note()
{
    return _("Every setting on this page is set by the system administrator.");
}

GtkWidget* add_page_locked_note(GtkWidget* box, const std::vector<GtkWidget*>& controls)
{
    if (!box || !GTK_IS_BOX(box))
        return nullptr;
    GtkWidget* label = gtk_label_new(page_locked_note());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_no_show_all(label, TRUE);
    gtk_widget_set_margin_start(label, 12);
    gtk_widget_set_margin_top(label, 6);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(box), label, 0);

    auto* note = new PageNote;
    note->label = label;
    g_object_add_weak_pointer(G_OBJECT(label), reinterpret_cast<gpointer*>(&note->label));
    note->controls.reserve(controls.size());  // stable addresses for the weak pointers
    for (GtkWidget* control : controls) {
        if (!control)
            continue;
        note->controls.push_back(control);
        g_object_add_weak_pointer(G_OBJECT(control),
                                  reinterpret_cast<gpointer*>(&note->controls.back()));
        auto* notes = static_cast<NoteList*>(g_object_get_data(G_OBJECT(control), kNotesKey));
        if (!notes) {
            notes = new NoteList;
            g_object_set_data_full(G_OBJECT(control), kNotesKey, notes,
                                   [](gpointer p) { delete static_cast<NoteList*>(p); });
        }
        notes->push_back(note);
    }
    g_object_set_data_full(G_OBJECT(label), "tcc-page-note", note, free_note);
    refresh_note(note);
    return label;
}

bool settings_batch_checked(GSettings* settings, std::initializer_list<const char*> keys,
                            const std::function<bool(GSettings*)>& write, GtkWidget* near,
                            void (*revert)(gpointer), gpointer data)
{
    bool writable = settings != nullptr;
    for (const char* key : keys)
        writable = writable && key && g_settings_is_writable(settings, key);
    bool written = false;
    if (writable) {
        // A settings object stays in delay mode for good: the batch goes
        // through a twin of its own.
        g_autoptr(GSettingsSchema) schema = nullptr;
        g_autofree char* path = nullptr;
        GSettingsBackend* backend = nullptr;
        g_object_get(settings, "settings-schema", &schema, "path", &path, "backend", &backend,
                     nullptr);
        g_autoptr(GSettings) batch = g_settings_new_full(schema, backend, path);
        if (backend)
            g_object_unref(backend);
        g_settings_delay(batch);
        written = write(batch);
        if (written)
            g_settings_apply(batch);
        else
            g_settings_revert(batch);
    }
    if (written)
        return true;
    if (revert)
        revert(data);
    show_write_refused(near);
    return false;
}

}  // namespace tcc
