#include "mate-keyboard-properties.h"

#include <glib/gi18n-lib.h>

#include <string>
#include <utility>
#include <vector>

#include "mate-keyboard-properties-xkb.h"
#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"
#include "shell/value-text.h"

namespace {

constexpr const char* kKeyboardSchema = "org.mate.peripherals-keyboard";
constexpr const char* kInterfaceSchema = "org.mate.interface";
constexpr const char* kTipSchema = "org.tarvo.control-center.osd";

// There is a single instance, so the page can be set up only once at a time. add_keyboard_app
// fills it and destory_keyboard_app empties it again.
struct KeyboardPage {
    GSettings* keyboard_settings = nullptr;
    GSettings* interface_settings = nullptr;
    GSettings* tip_settings = nullptr;
    // Cancels the wake-up in progress. Each call of activate_settings_daemon replaces it with a
    // new one.
    GCancellable* awake = nullptr;
    // Bindings (each holding a reference to its object), undone at tear-down.
    std::vector<std::pair<gpointer, std::string>> bindings;
};

KeyboardPage page;

GtkWidget* widget(GtkBuilder* builder, const char* id)
{
    return tcc::builder_widget(builder, id);
}

gpointer scale_adjustment(GtkBuilder* builder, const char* id)
{
    GtkWidget* scale = widget(builder, id);
    // The "value" property belongs to the adjustment, not to the scale. As an adjustment is not a
    // widget, bind neither disables anything for it when the key is missing nor records a
    // sensitivity binding.
    return scale && GTK_IS_RANGE(scale) ? gtk_range_get_adjustment(GTK_RANGE(scale)) : nullptr;
}

// A two-way binding of a key to a property.  A sensitivity that mirrors a
// key is not tied to the key's writability as well.  Otherwise the control
// (the widget itself, or the scale of an adjustment) is locked with the key,
// and a write the system refuses shows the stored value again.
void bind(GSettings* settings, const char* key, gpointer object, const char* property,
          GtkWidget* control = nullptr)
{
    if (!object)
        return;
    if (g_strcmp0(property, "sensitive") == 0) {
        if (!tcc::settings_has_key(settings, key))
            return;
        g_settings_bind(settings, key, object, property,
                        GSettingsBindFlags(G_SETTINGS_BIND_DEFAULT | G_SETTINGS_BIND_NO_SENSITIVITY));
        page.bindings.emplace_back(g_object_ref(object), property);
        return;
    }
    if (!control && GTK_IS_WIDGET(object))
        control = GTK_WIDGET(object);
    if (tcc::bind_checked(settings, key, object, property, control))
        page.bindings.emplace_back(g_object_ref(object), property);
}

void awake_done(GObject* source, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, &error);
    // Cancellation is expected when the page closes or a newer wake-up starts, so it is not
    // logged.
    if (!reply && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        g_warning("awake SettingsDaemon error%s\n", error->message);
}

void proxy_ready(GObject*, GAsyncResult* result, gpointer data)
{
    // This is the reference taken in activate_settings_daemon and passed on by bus_ready. Each way
    // out of this function releases it.
    auto* cancellable = static_cast<GCancellable*>(data);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusProxy) proxy = g_dbus_proxy_new_finish(result, &error);
    if (!proxy) {
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            g_warning("Keyboard's SettingsDaemon proxy get error");
        g_object_unref(cancellable);
        return;
    }
    // The pending call keeps its own references to the proxy and the cancellable, so both local
    // ones can go when this function returns. The timeout of -1 selects the default.
    g_dbus_proxy_call(proxy, "Awake", nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable, awake_done,
                      nullptr);
    g_object_unref(cancellable);
}

void bus_ready(GObject*, GAsyncResult* result, gpointer data)
{
    auto* cancellable = static_cast<GCancellable*>(data);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, &error);
    if (!bus) {
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            g_warning("keyboard connect error\n");
        // On failure the chain ends here and the reference is released. On success it travels on
        // to proxy_ready instead.
        g_object_unref(cancellable);
        return;
    }
    // The proxy keeps the connection.
    g_dbus_proxy_new(bus,
                     GDBusProxyFlags(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES |
                                     G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS),
                     nullptr, "org.mate.SettingsDaemon", "/org/mate/SettingsDaemon",
                     "org.mate.SettingsDaemon", cancellable, proxy_ready, cancellable);
}

}  // namespace

extern "C" {

// Wakes the settings daemon, which applies the keyboard settings to the X
// server.  The call runs in the background: the page does not wait for the
// daemon, and its answer is only logged.  Returns whether it was sent.
gboolean activate_settings_daemon(void)
{
    // A wake-up still under way is cancelled first, so that at most one remains active.
    if (page.awake)
        g_cancellable_cancel(page.awake);
    g_clear_object(&page.awake);
    page.awake = g_cancellable_new();
    // The callback gets its own reference, because page.awake may be cleared before the bus
    // answers.
    g_bus_get(G_BUS_TYPE_SESSION, page.awake, bus_ready, g_object_ref(page.awake));
    return TRUE;
}

void init_keyboard_lines(GtkBuilder* builder)
{
    for (const char* id : {"cursor_label", "repeat_label", "tip_label"})
        tcc::connect_separator(widget(builder, id), 15, 10, 700, 10);
}

void create_dialog(GtkBuilder* builder)
{
    const char* const groups[][3] = {
        {"repeat_slow_label", "delay_short_label", "blink_slow_label"},
        {"repeat_fast_label", "delay_long_label", "blink_fast_label"},
        {"repeat_delay_scale", "repeat_speed_scale", "cursor_blink_time_scale"},
    };
    // Each row of ids forms one group whose widgets get the same width, which lines up the scales
    // of the three settings. Ids missing from the interface are skipped.
    for (const auto& ids : groups) {
        GtkSizeGroup* group = gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL);
        for (const char* id : ids)
            if (GtkWidget* w = widget(builder, id))
                gtk_size_group_add_widget(group, w);
        // The widgets in the group keep it alive, so the local reference can be dropped.
        g_object_unref(group);
    }
    struct {
        const char* id;
        const char* icon;
    } const images[] = {{"xkb_layouts_add", "list-add"}, {"xkb_reset_to_defaults", "view-refresh"}};
    for (const auto& image : images)
        if (GtkWidget* button = widget(builder, image.id); button && GTK_IS_BUTTON(button))
            gtk_button_set_image(GTK_BUTTON(button),
                                 gtk_image_new_from_icon_name(image.icon, GTK_ICON_SIZE_BUTTON));
}

void setup_dialog(GtkBuilder* builder)
{
    // What a screen reader says for the scales: their values with units.
    tcc::set_value_text(widget(builder, "repeat_delay_scale"), [](double ms) {
        g_autofree char* text = g_strdup_printf(_("%d ms"), int(ms + 0.5));
        return std::string(text);
    });
    tcc::set_value_text(widget(builder, "repeat_speed_scale"), [](double rate) {
        int n = int(rate + 0.5);
        g_autofree char* text =
            g_strdup_printf(ngettext("%d repeat per second", "%d repeats per second", n), n);
        return std::string(text);
    });
    tcc::set_value_text(widget(builder, "cursor_blink_time_scale"), [](double ms) {
        g_autofree char* text = g_strdup_printf(_("%d ms per blink"), int(ms + 0.5));
        return std::string(text);
    });

    bind(page.keyboard_settings, "repeat", widget(builder, "repeat_toggle"), "active");
    bind(page.keyboard_settings, "repeat", widget(builder, "repeat_table"), "sensitive");
    bind(page.keyboard_settings, "delay", scale_adjustment(builder, "repeat_delay_scale"), "value",
         widget(builder, "repeat_delay_scale"));
    bind(page.keyboard_settings, "rate", scale_adjustment(builder, "repeat_speed_scale"), "value",
         widget(builder, "repeat_speed_scale"));
    bind(page.interface_settings, "cursor-blink", widget(builder, "cursor_toggle"), "active");
    bind(page.tip_settings, "show-lock-tip", widget(builder, "keyboar_tip_toggle"), "active");
    bind(page.interface_settings, "cursor-blink", widget(builder, "cursor_hbox"), "sensitive");
    bind(page.interface_settings, "cursor-blink-time",
         scale_adjustment(builder, "cursor_blink_time_scale"), "value",
         widget(builder, "cursor_blink_time_scale"));

    setup_xkb_tabs(builder);

    if (GtkWidget* hidden = widget(builder, "vbox35")) {
        gtk_widget_set_no_show_all(hidden, TRUE);
        gtk_widget_hide(hidden);
    }
}

void add_keyboard_app(GtkBuilder* builder)
{
    g_warning("add_keyboard_app");
    activate_settings_daemon();
    page.keyboard_settings = tcc::settings_new_checked(kKeyboardSchema);
    page.interface_settings = tcc::settings_new_checked(kInterfaceSchema);
    page.tip_settings = tcc::settings_new_checked(kTipSchema);
    // The function is declared weak, so its address is null when no shortcut list is linked in.
    // The test must stay in front of the call.
    if (init_keybinding_tabs)
        init_keybinding_tabs(builder);
    init_keyboard_lines(builder);
    create_dialog(builder);
    setup_dialog(builder);
}

void destory_keyboard_app(GtkBuilder* builder)
{
    if (destroy_keybinding_tabs)
        destroy_keybinding_tabs(builder);
    if (page.awake)
        g_cancellable_cancel(page.awake);
    g_clear_object(&page.awake);
    // Unbinding comes before the reference is dropped, as it needs a live object. An object with
    // two entries holds two references, one for each.
    for (auto& [object, property] : page.bindings) {
        g_settings_unbind(object, property.c_str());
        g_object_unref(object);
    }
    page.bindings.clear();
    tcc::keyboard::destroy_xkb_tabs();
    g_clear_object(&page.keyboard_settings);
    g_clear_object(&page.interface_settings);
    g_clear_object(&page.tip_settings);
}

}  // extern "C"
