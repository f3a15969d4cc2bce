#pragma once

#include <gtk/gtk.h>
#include <libxklavier/xklavier.h>

// libmatekbd's configuration headers have no C++ guards of their own.
extern "C" {
#include <libmatekbd/matekbd-desktop-config.h>
#include <libmatekbd/matekbd-keyboard-config.h>
}

// The keyboard layouts and layout options of the keyboard page: the layout
// list, the layout chooser and the options key, and the keyboard state they
// share (the X keyboard engine, its catalogue, and the configuration the X
// server started with).

G_BEGIN_DECLS

extern GSettings* xkb_general_settings;
extern GSettings* xkb_kbd_settings;
extern XklEngine* engine;
extern XklConfigRegistry* config_registry;
extern MatekbdDesktopConfig desktop_config;
extern MatekbdKeyboardConfig initial_config;

// Shared state and settings helpers.
void setup_xkb_tabs(GtkBuilder* dialog);
void enable_disable_restoring(GtkBuilder* dialog);
void xkb_save_gslist_as_strv(const gchar* schema, const gchar* key, GSList* list);
GSList* xkb_layouts_get_selected_list(void);
GSList* xkb_options_get_selected_list(void);
void xkb_layouts_set_selected_list(GSList* list);
void xkb_options_set_selected_list(GSList* list);
void clear_xkb_elements_list(GSList* list);
gint xkb_get_default_group(void);
void xkb_save_default_group(gint default_group);
gchar* xkb_layout_description_utf8(const gchar* visible);

// The layout list.
extern gint max_selected_layouts;
extern gint idx2select;
extern gboolean disable_buttons_sensibility_update;
void xkb_layouts_prepare_selected_tree(GtkBuilder* dialog);
void xkb_layouts_fill_selected_tree(GtkBuilder* dialog);
void xkb_layouts_register_buttons_handlers(GtkBuilder* dialog);
void xkb_layouts_register_gsettings_listener(GtkBuilder* dialog);
void xkb_layouts_enable_disable_buttons(GtkBuilder* dialog);
void xkb_layouts_update_list(GSettings* settings, gchar* key, GtkBuilder* dialog);
gint find_selected_layout_idx(GtkBuilder* dialog);
void add_selected_layout(GtkWidget* button, GtkBuilder* dialog);
void show_selected_layout(GtkWidget* button, GtkBuilder* dialog);
void remove_selected_layout(GtkWidget* button, GtkBuilder* dialog);
void move_up_selected_layout(GtkWidget* button, GtkBuilder* dialog);
void move_down_selected_layout(GtkWidget* button, GtkBuilder* dialog);
void reset_to_defaults(GtkWidget* button, GtkBuilder* dialog);
void model_key_changed(GSettings* settings, gchar* key, GtkBuilder* dialog);
void chk_separate_group_per_window_toggled(GSettings* settings, gchar* key, GtkBuilder* dialog);
void chk_new_windows_inherit_layout_toggled(GtkWidget* check, GtkBuilder* dialog);
void xkb_layouts_dnd_data_get(GtkWidget* widget, GdkDragContext* dc, GtkSelectionData* data,
                              guint info, guint t, GtkBuilder* dialog);
void xkb_layouts_dnd_data_received(GtkWidget* widget, GdkDragContext* dc, gint x, gint y,
                                   GtkSelectionData* data, guint info, guint t,
                                   GtkBuilder* dialog);

// The layout chooser.
void xkb_layout_choose(GtkBuilder* dialog);
gchar* xkb_layout_chooser_get_selected_id(GtkBuilder* chooser_dialog);
void xkb_layout_chooser_response(GtkDialog* dialog, gint response, GtkBuilder* chooser_dialog);
void xkl_layout_chooser_add_default_switcher_if_necessary(GSList* layouts_list);
GtkWidget* xkb_layout_preview_create_widget(GtkBuilder* chooser_dialog);
void xkb_layout_preview_update(GtkBuilder* chooser_dialog);
gchar* xci_desc_to_utf8(const XklConfigItem* ci);
void xkb_layout_chooser_available_country_changed(GtkComboBox* combo, GtkBuilder* chooser_dialog);
void xkb_layout_chooser_available_language_changed(GtkComboBox* combo, GtkBuilder* chooser_dialog);
void xkb_layout_chooser_available_variant_changed(GtkComboBox* combo, GtkBuilder* chooser_dialog);
void xkb_layout_chooser_page_changed(GtkNotebook* notebook, GtkWidget* page, guint num,
                                     GtkBuilder* chooser_dialog);
void xkb_layout_chooser_enable_disable_buttons(GtkBuilder* chooser_dialog);
void xkb_layout_chooser_available_layouts_fill(GtkBuilder* chooser_dialog, const gchar* cblid,
                                               const gchar* cbvid,
                                               XklConfigRegistry* registry_enumerator,
                                               GCallback fill_func, GCallback combo_changed);

// The layout options.
void xkb_options_register_gsettings_listener(GtkBuilder* dialog);
void xkb_options_update(GSettings* settings, gchar* key, GtkBuilder* dialog);

G_END_DECLS

namespace tcc::keyboard {

// The catalogue is read on first use (the page's first showing, or an idle
// moment after set-up), not while the window is being built.
void ensure_catalogue_loaded();
bool catalogue_loaded();
// Reads it when the main loop is idle and fills the list then; soon: right
// after the next frame rather than after every other idle task.
void schedule_catalogue_load(bool soon = false);

// Keeps a handler on one of the shared settings objects for the tear-down.
void track_settings_handler(GSettings* settings, gulong id);

// The response id of the chooser's print button.
constexpr int kPrintResponse = 1;

// Releases the shared keyboard state (settings, configurations) for a later
// set-up; the engine and the catalogue are the library's singletons.
void destroy_xkb_tabs();

}  // namespace tcc::keyboard
