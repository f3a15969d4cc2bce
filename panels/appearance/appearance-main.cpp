// The personalization panel's entry and exit: the shared record of settings
// objects, then the sub-pages.
#include "appearance.h"

#include <glib/gi18n.h>

#include <vector>

#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"

extern "C" {
// Null while the panel is closed. add_appearance_app and destory_appearance_app both test it
// first, so a repeated entry or exit does nothing.
AppearanceData* data = nullptr;
}

namespace {

// The lock-screen sub-page, when the interface file has one.
constexpr const char* kLockScreenPageId = "lockscreen_page";
constexpr const char* kScreensaverSchemaFile =
    "/usr/share/glib-2.0/schemas/org.vorn.screensaver.gschema.xml";

// GTK_IS_WIDGET is false for null too, so an interface file without this page passes through here
// harmlessly.
void remove_lockscreen_page(AppearanceData* d)
{
    if (!d->notebook || !d->ui)
        return;
    GObject* page = gtk_builder_get_object(d->ui, kLockScreenPageId);
    if (!GTK_IS_WIDGET(page))
        return;
    // The result is -1 when the widget is not a page of this notebook. It must not be passed on,
    // because gtk_notebook_remove_page takes -1 to mean the last page.
    int index = gtk_notebook_page_num(GTK_NOTEBOOK(d->notebook), GTK_WIDGET(page));
    if (index >= 0)
        gtk_notebook_remove_page(GTK_NOTEBOOK(d->notebook), index);
}

// Each tab's controls that write a setting: when an administrator locked
// them all, the tab says so once (each control also carries the note as its
// tooltip).
struct LockedTab {
    const char* page;
    std::vector<const char*> controls;
};

void add_locked_notes(GtkBuilder* ui)
{
    static const std::vector<LockedTab> tabs = {
        {"desktop_background_page", {"wp_view", "wp_style_menu"}},
        {"lockscreen_page", {"lswp_view"}},
        {"theme_page", {"theme_button_blue", "theme_button_black"}},
        {"font_page",
         {"small_radio_button", "middle_radio_button", "large_radio_button", "font_set_combo",
          "monochrome_button", "best_contrast_button", "best_shapes_button", "subpixel_button"}},
    };
    for (const LockedTab& tab : tabs) {
        GObject* page = gtk_builder_get_object(ui, tab.page);
        if (!GTK_IS_BOX(page))
            continue;
        std::vector<GtkWidget*> controls;
        for (const char* id : tab.controls)
            if (GObject* control = gtk_builder_get_object(ui, id); GTK_IS_WIDGET(control))
                controls.push_back(GTK_WIDGET(control));
        tcc::add_page_locked_note(GTK_WIDGET(page), controls);
    }
}

// In the fallback case marco_settings and wm_settings are opened on the same schema. They are
// still two fields, and the exit releases them separately.
GSettings* window_manager_settings()
{
    g_autoptr(GSettingsSchema) marco = tcc::lookup_schema("org.mate.Marco.general");
    if (marco)
        return tcc::settings_new_checked("org.mate.Marco.general");
    return tcc::settings_new_checked("org.gnome.desktop.wm.preferences");
}

}  // namespace

extern "C" AppearanceData* init_appearance_data(GtkBuilder* builder)
{
    auto* d = g_new0(AppearanceData, 1);
    d->settings = tcc::settings_new_checked("org.mate.background");
    d->caja_settings = tcc::settings_new_checked("org.mate.caja.desktop");
    d->interface_settings = tcc::settings_new_checked("org.mate.interface");
    d->marco_settings = window_manager_settings();
    d->wm_settings = tcc::settings_new_checked("org.gnome.desktop.wm.preferences");
    d->font_settings = tcc::settings_new_checked("org.mate.font-rendering");
    d->ui = builder ? GTK_BUILDER(g_object_ref(builder)) : nullptr;
    d->frame = -1;
    d->cancellable = g_cancellable_new();

    d->notebook = tcc::builder_widget(builder, "appearance_notebook");
    if (d->notebook)
        atk_object_set_name(gtk_widget_get_accessible(d->notebook), _("Personalization"));
    d->window = tcc::builder_widget(builder, "appearance_window");

    // The screen locker's settings count only when its schema file is
    // installed at its place (and compiled, or g_settings_new would abort).
    g_autoptr(GSettingsSchema) screensaver =
        g_file_test(kScreensaverSchemaFile, G_FILE_TEST_EXISTS)
            ? tcc::lookup_schema("org.vorn.screensaver")
            : nullptr;
    if (screensaver)
        d->screensaver_settings = tcc::settings_new_checked("org.vorn.screensaver");
    else
        remove_lockscreen_page(d);

    d->thumb_factory = mate_desktop_thumbnail_factory_new(MATE_DESKTOP_THUMBNAIL_SIZE_NORMAL);
    return d;
}

extern "C" void add_appearance_app(GtkBuilder* builder)
{
    g_warning("appearance");
    if (data)
        return;
    data = init_appearance_data(builder);
    desktop_init(data, nullptr);
    if (lockscreen_init)
        lockscreen_init(data, nullptr);
    if (font_init)
        font_init(data);
    if (theme_init)
        theme_init(data);
    if (builder)
        add_locked_notes(builder);
}

// The pages shut down first because they still use the record's settings and widgets; the theme
// page, for one, disconnects a handler from interface_settings.
extern "C" void destory_appearance_app(void)
{
    AppearanceData* d = data;
    if (!d)
        return;
    if (font_shutdown)
        font_shutdown();
    desktop_shutdown(d);
    if (lockscreen_shutdown)
        lockscreen_shutdown(d);
    if (destory_theme)
        destory_theme();

    g_clear_object(&d->wp_monitor);
    g_clear_object(&d->lswp_monitor);
    g_clear_pointer(&d->wp_hash, g_hash_table_destroy);
    g_clear_pointer(&d->lswp_hash, g_hash_table_destroy);
    // Cancel before dropping the reference: pending calls hold their own, so releasing ours alone
    // would let them run on.
    g_cancellable_cancel(d->cancellable);
    g_clear_object(&d->cancellable);
    g_clear_object(&d->thumb_factory);
    g_clear_object(&d->settings);
    g_clear_object(&d->screensaver_settings);
    g_clear_object(&d->caja_settings);
    g_clear_object(&d->interface_settings);
    g_clear_object(&d->marco_settings);
    g_clear_object(&d->wm_settings);
    g_clear_object(&d->font_settings);
    g_clear_object(&d->ui);
    data = nullptr;
    g_free(d);
}
