#include "gvc-sound-theme-chooser.h"

#include <canberra-gtk.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gvc-sound-theme-chooser-private.h"
#include "sound-theme-logic.h"
#include "shell/settings-lock.h"
#include "shell/settings-util.h"

#define SOUND_SCHEMA "org.mate.sound"
#define EVENT_SOUNDS_KEY "event-sounds"
#define INPUT_SOUNDS_KEY "input-feedback-sounds"
#define SOUND_THEME_KEY "theme-name"
#define MARCO_SCHEMA "org.mate.Marco.general"
#define MARCO_SCHEMA_FILE "/usr/share/glib-2.0/schemas/org.mate.marco.gschema.xml"
#define WM_SCHEMA "org.gnome.desktop.wm.preferences"
#define AUDIO_BELL_KEY "audible-bell"
#define ALERT_CATALOGUE_DIR "/usr/share/mate-media/sounds"

namespace snd = tcc::sound;

G_DEFINE_TYPE(GvcSoundThemeChooser, gvc_sound_theme_chooser, GTK_TYPE_BOX)

namespace {

void update_theme(GvcSoundThemeChooser* chooser);

// -- settings ------------------------------------------------------------------

bool has_key(GSettings* settings, const char* key)
{
    return settings && tcc::settings_has_key(settings, key);
}

bool event_sounds(GvcSoundThemeChooser* chooser)
{
    return has_key(chooser->sound_settings, EVENT_SOUNDS_KEY) &&
           g_settings_get_boolean(chooser->sound_settings, EVENT_SOUNDS_KEY);
}

// A write the system refuses (a locked key) puts the stored state back on
// show and tells the user.
void show_stored_state(gpointer chooser)
{
    update_theme(GVC_SOUND_THEME_CHOOSER(chooser));
}

// Writes only a change: a write of the same value would re-run the update.
// False when the system refused it.
bool write_value(GvcSoundThemeChooser* chooser, const char* key, GVariant* value)
{
    g_autoptr(GVariant) owned = g_variant_ref_sink(value);
    if (!has_key(chooser->sound_settings, key))
        return true;
    g_autoptr(GVariant) old = g_settings_get_value(chooser->sound_settings, key);
    if (g_variant_equal(old, owned))
        return true;
    return tcc::settings_set_checked(chooser->sound_settings, key, g_variant_ref(owned),
                                     GTK_WIDGET(chooser), show_stored_state, chooser);
}

bool write_boolean(GvcSoundThemeChooser* chooser, const char* key, bool value)
{
    return write_value(chooser, key, g_variant_new_boolean(value));
}

bool write_string(GvcSoundThemeChooser* chooser, const char* key, const char* value)
{
    return write_value(chooser, key, g_variant_new_string(value));
}

// -- theme list ----------------------------------------------------------------

GtkListStore* theme_store(GvcSoundThemeChooser* chooser)
{
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(chooser->combo_box));
    return model ? GTK_LIST_STORE(model) : nullptr;
}

// The id and parent of the active theme row; false without one.
bool active_theme(GvcSoundThemeChooser* chooser, std::string* id, std::string* parent)
{
    GtkTreeIter iter;
    if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(chooser->combo_box), &iter))
        return false;
    g_autofree char* theme = nullptr;
    g_autofree char* parent_id = nullptr;
    gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(chooser->combo_box)), &iter,
                       THEME_IDENTIFIER_COL, &theme, THEME_PARENT_ID_COL, &parent_id, -1);
    *id = theme ? theme : "";
    *parent = parent_id ? parent_id : "";
    return true;
}

void set_combox_for_theme_name(GvcSoundThemeChooser* chooser, const char* name)
{
    GtkListStore* store = theme_store(chooser);
    if (store == nullptr)
        return;
    std::vector<std::string> ids;
    GtkTreeModel* model = GTK_TREE_MODEL(store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* id = nullptr;
        gtk_tree_model_get(model, &iter, THEME_IDENTIFIER_COL, &id, -1);
        ids.emplace_back(id ? id : "");
    }
    if (auto row = snd::theme_row_for(ids, name ? name : ""))
        gtk_combo_box_set_active(GTK_COMBO_BOX(chooser->combo_box), int(*row));
}

void append_theme_row(GtkListStore* store, const char* display, const char* id, const char* parent)
{
    gtk_list_store_insert_with_values(store, nullptr, -1, THEME_DISPLAY_COL, display,
                                      THEME_IDENTIFIER_COL, id, THEME_PARENT_ID_COL, parent, -1);
}

// The first row with a parent that is not the custom theme itself.
void remove_custom_row(GvcSoundThemeChooser* chooser)
{
    GtkListStore* store = theme_store(chooser);
    if (store == nullptr)
        return;
    GtkTreeModel* model = GTK_TREE_MODEL(store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* parent = nullptr;
        gtk_tree_model_get(model, &iter, THEME_PARENT_ID_COL, &parent, -1);
        if (parent && *parent && g_strcmp0(parent, snd::kCustomTheme) != 0) {
            gtk_list_store_remove(store, &iter);
            return;
        }
    }
}

void on_combobox_changed(GtkComboBox*, GvcSoundThemeChooser* chooser)
{
    std::string id, parent;
    if (!active_theme(chooser, &id, &parent))
        return;
    if (write_string(chooser, SOUND_THEME_KEY, id.c_str()))
        write_boolean(chooser, EVENT_SOUNDS_KEY, id != snd::kNoSoundsTheme);
}

void setup_theme_selector(GvcSoundThemeChooser* chooser)
{
    std::vector<snd::ThemeRow> rows = snd::find_themes(_("Default"));
    if (rows.empty()) {
        gtk_widget_set_sensitive(GTK_WIDGET(chooser), FALSE);
        g_warning("Bad setup, install the freedesktop sound theme");
        return;
    }
    GtkListStore* store =
        gtk_list_store_new(THEME_NUM_COLS, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    append_theme_row(store, _("No sounds"), snd::kNoSoundsTheme, "");
    for (const snd::ThemeRow& row : rows)
        append_theme_row(store, row.display.c_str(), row.id.c_str(), row.parent.c_str());
    gtk_combo_box_set_model(GTK_COMBO_BOX(chooser->combo_box), GTK_TREE_MODEL(store));
    gtk_combo_box_set_id_column(GTK_COMBO_BOX(chooser->combo_box), THEME_IDENTIFIER_COL);
    g_object_unref(store);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    // a theme's name is the theme author's: a long one is shortened
    g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars", 40, nullptr);
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(chooser->combo_box), text, TRUE);
    gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(chooser->combo_box), text, "text",
                                   THEME_DISPLAY_COL, nullptr);
    g_signal_connect(chooser->combo_box, "changed", G_CALLBACK(on_combobox_changed), chooser);
}

// -- alerts --------------------------------------------------------------------

void set_active_alert(GvcSoundThemeChooser* chooser, const std::string& alert)
{
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(chooser->treeview));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* id = nullptr;
        gboolean active = FALSE;
        gtk_tree_model_get(model, &iter, ALERT_IDENTIFIER_COL, &id, ALERT_ACTIVE_COL, &active, -1);
        bool now = alert == (id ? id : "");
        if (bool(active) != now)
            gtk_list_store_set(GTK_LIST_STORE(model), &iter, ALERT_ACTIVE_COL, now, -1);
    }
}

void update_alert(GvcSoundThemeChooser* chooser, const std::string& alert)
{
    std::string theme, parent;
    if (!active_theme(chooser, &theme, &parent))
        return;
    const std::string& dir = snd::custom_theme_dir();
    snd::AlertPlan plan = snd::plan_alert_choice(theme, parent, alert);
    if (plan.remove_custom) {
        remove_custom_row(chooser);
        snd::remove_custom_theme(dir);
        set_combox_for_theme_name(chooser, plan.select.c_str());
    }
    if (plan.make_custom) {
        g_autoptr(GError) error = nullptr;
        if (!snd::make_custom_theme(dir, _("Custom"), plan.parent, &error)) {
            // nothing changes: the theme and the alert stay as they were
            tcc::show_error(GTK_WIDGET(chooser), _("The alert sound could not be saved"),
                            error ? error->message : nullptr);
            return;
        }
    }
    if (plan.save_alerts)
        snd::save_custom_alerts(dir, alert);
    if (plan.remove_if_only_index && snd::custom_theme_holds_only_index(dir)) {
        remove_custom_row(chooser);
        snd::remove_custom_theme(dir);
        set_combox_for_theme_name(chooser, plan.select.c_str());
    }
    if (plan.add_custom_row) {
        if (GtkListStore* store = theme_store(chooser)) {
            remove_custom_row(chooser);
            append_theme_row(store, _("Custom"), snd::kCustomTheme, plan.parent.c_str());
            set_combox_for_theme_name(chooser, plan.select.c_str());
        }
    }
    set_active_alert(chooser, alert);
}

void on_alert_toggled(GtkCellRendererToggle*, char* path_text, GvcSoundThemeChooser* chooser)
{
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(chooser->treeview));
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_from_string(model, &iter, path_text))
        return;
    g_autofree char* id = nullptr;
    gboolean active = FALSE;
    gtk_tree_model_get(model, &iter, ALERT_IDENTIFIER_COL, &id, ALERT_ACTIVE_COL, &active, -1);
    if (active || id == nullptr)
        return;
    update_alert(chooser, id);
}

// Plays the alert for the chooser, through the desktop's sound server.
void play_preview(GvcSoundThemeChooser* chooser, const char* alert)
{
    std::string theme, parent;
    bool have_theme = active_theme(chooser, &theme, &parent);
    GtkWidget* widget = GTK_WIDGET(chooser);
    int res;
#define PREVIEW_PROPS                                                                              \
    CA_PROP_APPLICATION_NAME, _("Sound Preferences"), CA_PROP_EVENT_DESCRIPTION,                   \
        _("Testing event sound"), CA_PROP_CANBERRA_CACHE_CONTROL, "never", CA_PROP_APPLICATION_ID, \
        "org.mate.VolumeControl", CA_PROP_CANBERRA_ENABLE, "1"
    if (g_strcmp0(alert, snd::kDefaultAlert) != 0)
        res = ca_gtk_play_for_widget(widget, 0, PREVIEW_PROPS, CA_PROP_MEDIA_FILENAME, alert,
                                     nullptr);
    else if (have_theme && theme == snd::kCustomTheme && !parent.empty())
        res =
            ca_gtk_play_for_widget(widget, 0, PREVIEW_PROPS, CA_PROP_EVENT_ID, "bell-window-system",
                                   CA_PROP_CANBERRA_XDG_THEME_NAME, parent.c_str(), nullptr);
    else
        res = ca_gtk_play_for_widget(widget, 0, PREVIEW_PROPS, CA_PROP_EVENT_ID,
                                     "bell-window-system", nullptr);
#undef PREVIEW_PROPS
    if (res < 0)
        g_debug("Unable to play the alert preview: %s", ca_strerror(res));
}

void on_treeview_selection_changed(GtkTreeSelection* selection, GvcSoundThemeChooser* chooser)
{
    GtkTreeModel* model;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return;
    g_autofree char* id = nullptr;
    gtk_tree_model_get(model, &iter, ALERT_IDENTIFIER_COL, &id, -1);
    if (id)
        play_preview(chooser, id);
}

void on_treeview_row_activated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn*,
                               GvcSoundThemeChooser* chooser)
{
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter(model, &iter, path))
        return;
    g_autofree char* id = nullptr;
    gtk_tree_model_get(model, &iter, ALERT_IDENTIFIER_COL, &id, -1);
    if (id)
        play_preview(chooser, id);
}

GtkWidget* create_alert_list(GvcSoundThemeChooser* chooser)
{
    GtkListStore* store = gtk_list_store_new(ALERT_NUM_COLS, G_TYPE_STRING, G_TYPE_STRING,
                                             G_TYPE_STRING, G_TYPE_BOOLEAN);
    gtk_list_store_insert_with_values(
        store, nullptr, -1, ALERT_DISPLAY_COL, _("Default"), ALERT_IDENTIFIER_COL,
        snd::kDefaultAlert, ALERT_SOUND_TYPE_COL, _("From theme"), ALERT_ACTIVE_COL, TRUE, -1);
    std::vector<std::string> languages;
    for (const char* const* l = g_get_language_names(); *l; l++)
        languages.emplace_back(*l);
    for (const snd::Alert& alert : snd::read_alert_catalogue(ALERT_CATALOGUE_DIR, languages))
        gtk_list_store_insert_with_values(store, nullptr, -1, ALERT_DISPLAY_COL, alert.name.c_str(),
                                          ALERT_IDENTIFIER_COL, alert.filename.c_str(),
                                          ALERT_SOUND_TYPE_COL, _("Built-in"), ALERT_ACTIVE_COL,
                                          FALSE, -1);
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
    g_signal_connect(view, "row-activated", G_CALLBACK(on_treeview_row_activated), chooser);
    g_signal_connect(selection, "changed", G_CALLBACK(on_treeview_selection_changed), chooser);

    chooser->radio = gtk_cell_renderer_toggle_new();
    gtk_cell_renderer_toggle_set_radio(GTK_CELL_RENDERER_TOGGLE(chooser->radio), TRUE);
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
        nullptr, chooser->radio, "active", ALERT_ACTIVE_COL, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    g_signal_connect(chooser->radio, "toggled", G_CALLBACK(on_alert_toggled), chooser);
    column = gtk_tree_view_column_new_with_attributes(_("Name"), gtk_cell_renderer_text_new(),
                                                      "text", ALERT_DISPLAY_COL, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    column = gtk_tree_view_column_new_with_attributes(_("Type"), gtk_cell_renderer_text_new(),
                                                      "text", ALERT_SOUND_TYPE_COL, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    return view;
}

// -- state ---------------------------------------------------------------------

void update_theme(GvcSoundThemeChooser* chooser)
{
    if (has_key(chooser->sound_settings, INPUT_SOUNDS_KEY)) {
        g_signal_handlers_block_matched(chooser->click_feedback_button, G_SIGNAL_MATCH_DATA, 0, 0,
                                        nullptr, nullptr, chooser);
        gtk_toggle_button_set_active(
            GTK_TOGGLE_BUTTON(chooser->click_feedback_button),
            g_settings_get_boolean(chooser->sound_settings, INPUT_SOUNDS_KEY));
        g_signal_handlers_unblock_matched(chooser->click_feedback_button, G_SIGNAL_MATCH_DATA, 0, 0,
                                          nullptr, nullptr, chooser);
    }
    bool enabled = event_sounds(chooser);
    std::string theme = snd::kNoSoundsTheme;
    if (enabled && has_key(chooser->sound_settings, SOUND_THEME_KEY)) {
        g_autofree char* name = g_settings_get_string(chooser->sound_settings, SOUND_THEME_KEY);
        theme = name ? name : "";
    }
    gtk_widget_set_sensitive(chooser->selection_box, enabled);
    if (!tcc::widget_locked(chooser->click_feedback_button))
        gtk_widget_set_sensitive(chooser->click_feedback_button, enabled);
    // showing the stored state writes nothing back
    g_signal_handlers_block_by_func(chooser->combo_box, (gpointer)on_combobox_changed, chooser);
    set_combox_for_theme_name(chooser, theme.c_str());
    g_signal_handlers_unblock_by_func(chooser->combo_box, (gpointer)on_combobox_changed, chooser);
    if (theme != snd::kCustomTheme) {
        update_alert(chooser, snd::kDefaultAlert);
        return;
    }
    std::optional<std::string> link = snd::custom_alert_link(snd::custom_theme_dir());
    g_debug("Found link: %s", link ? link->c_str() : "");
    if (link)
        update_alert(chooser, *link);
}

void on_key_changed(GSettings*, const char*, GvcSoundThemeChooser* chooser)
{
    update_theme(chooser);
}

void on_click_feedback_toggled(GtkToggleButton* button, GvcSoundThemeChooser* chooser)
{
    write_boolean(chooser, INPUT_SOUNDS_KEY, gtk_toggle_button_get_active(button));
}

}  // namespace

// -- object --------------------------------------------------------------------

static void gvc_sound_theme_chooser_init(GvcSoundThemeChooser* chooser)
{
    gtk_orientable_set_orientation(GTK_ORIENTABLE(chooser), GTK_ORIENTATION_VERTICAL);

    chooser->theme_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_start(GTK_BOX(chooser), chooser->theme_box, FALSE, FALSE, 0);
    GtkWidget* label = gtk_label_new_with_mnemonic(_("Sound _theme:"));
    gtk_box_pack_start(GTK_BOX(chooser->theme_box), label, FALSE, FALSE, 0);
    chooser->combo_box = gtk_combo_box_new();
    gtk_box_pack_start(GTK_BOX(chooser->theme_box), chooser->combo_box, FALSE, FALSE, 6);
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), chooser->combo_box);
    atk_object_set_name(gtk_widget_get_accessible(chooser->combo_box),
                        gtk_label_get_text(GTK_LABEL(label)));

    chooser->sound_settings = tcc::settings_new_checked(SOUND_SCHEMA);
    chooser->wm_settings = g_access(MARCO_SCHEMA_FILE, R_OK) == 0
                               ? tcc::settings_new_checked(MARCO_SCHEMA)
                               : tcc::settings_new_checked(WM_SCHEMA);
    chooser->marco_settings = tcc::settings_new_checked(WM_SCHEMA);

    chooser->selection_box = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(chooser->selection_box), GTK_SHADOW_NONE);
    g_autofree char* markup = g_strdup_printf("<b>%s</b>", _("C_hoose an alert sound:"));
    GtkWidget* frame_label = gtk_label_new(nullptr);
    gtk_label_set_markup_with_mnemonic(GTK_LABEL(frame_label), markup);
    gtk_frame_set_label_widget(GTK_FRAME(chooser->selection_box), frame_label);
    gtk_widget_set_margin_top(chooser->selection_box, 6);
    gtk_box_pack_start(GTK_BOX(chooser), chooser->selection_box, TRUE, TRUE, 6);

    chooser->treeview = create_alert_list(chooser);
    gtk_label_set_mnemonic_widget(GTK_LABEL(frame_label), chooser->treeview);
    atk_object_set_name(gtk_widget_get_accessible(chooser->treeview),
                        gtk_label_get_text(GTK_LABEL(frame_label)));

    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    // as tall as the list, up to a quarter of the screen
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_max_content_height(
        GTK_SCROLLED_WINDOW(scrolled), gdk_window_get_height(gdk_get_default_root_window()) / 4);
    gtk_container_add(GTK_CONTAINER(scrolled), chooser->treeview);
    atk_object_set_name(gtk_widget_get_accessible(scrolled),
                        atk_object_get_name(gtk_widget_get_accessible(chooser->treeview)));
    gtk_widget_set_margin_top(scrolled, 6);
    gtk_container_add(GTK_CONTAINER(chooser->selection_box), scrolled);

    chooser->click_feedback_button =
        gtk_check_button_new_with_mnemonic(_("Enable _window and button sounds"));
    if (has_key(chooser->sound_settings, INPUT_SOUNDS_KEY))
        gtk_toggle_button_set_active(
            GTK_TOGGLE_BUTTON(chooser->click_feedback_button),
            g_settings_get_boolean(chooser->sound_settings, INPUT_SOUNDS_KEY));
    gtk_widget_set_no_show_all(chooser->click_feedback_button, TRUE);
    gtk_widget_hide(chooser->click_feedback_button);
    gtk_box_pack_start(GTK_BOX(chooser), chooser->click_feedback_button, FALSE, FALSE, 0);
    g_signal_connect(chooser->click_feedback_button, "toggled",
                     G_CALLBACK(on_click_feedback_toggled), chooser);

    // keys an administrator locked: the controls that write them are
    // insensitive, with a note saying why
    tcc::bind_writable(chooser->combo_box, chooser->sound_settings, SOUND_THEME_KEY);
    tcc::bind_writable(chooser->combo_box, chooser->sound_settings, EVENT_SOUNDS_KEY);
    // choosing an alert other than the theme's switches to the custom theme
    tcc::bind_writable(chooser->treeview, chooser->sound_settings, SOUND_THEME_KEY);
    tcc::bind_writable(chooser->click_feedback_button, chooser->sound_settings, INPUT_SOUNDS_KEY);

    if (chooser->sound_settings)
        g_signal_connect(chooser->sound_settings, "changed", G_CALLBACK(on_key_changed), chooser);
    if (chooser->wm_settings)
        g_signal_connect(chooser->wm_settings, "changed::" AUDIO_BELL_KEY,
                         G_CALLBACK(on_key_changed), chooser);
    if (chooser->marco_settings)
        g_signal_connect(chooser->marco_settings, "changed::" AUDIO_BELL_KEY,
                         G_CALLBACK(on_key_changed), chooser);
}

static void gvc_sound_theme_chooser_constructed(GObject* object)
{
    G_OBJECT_CLASS(gvc_sound_theme_chooser_parent_class)->constructed(object);
    auto* chooser = GVC_SOUND_THEME_CHOOSER(object);
    // without its settings the chooser could show but not keep a choice
    if (chooser->sound_settings == nullptr)
        gtk_widget_set_sensitive(GTK_WIDGET(chooser), FALSE);
    setup_theme_selector(chooser);
    update_theme(chooser);
}

static void gvc_sound_theme_chooser_dispose(GObject* object)
{
    auto* chooser = GVC_SOUND_THEME_CHOOSER(object);
    for (GSettings** settings :
         {&chooser->sound_settings, &chooser->wm_settings, &chooser->marco_settings}) {
        if (*settings)
            g_signal_handlers_disconnect_by_data(*settings, chooser);
        g_clear_object(settings);
    }
    G_OBJECT_CLASS(gvc_sound_theme_chooser_parent_class)->dispose(object);
}

static void gvc_sound_theme_chooser_class_init(GvcSoundThemeChooserClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->constructed = gvc_sound_theme_chooser_constructed;
    object_class->dispose = gvc_sound_theme_chooser_dispose;
}

GtkWidget* gvc_sound_theme_chooser_new(void)
{
    return GTK_WIDGET(g_object_new(GVC_TYPE_SOUND_THEME_CHOOSER, "spacing", 6, "orientation",
                                   GTK_ORIENTATION_VERTICAL, nullptr));
}
