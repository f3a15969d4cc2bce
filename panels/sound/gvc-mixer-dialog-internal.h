#pragma once

// The sound page's insides, shared by the files of its tabs
// (gvc-mixer-dialog-*.cpp); not for anyone else.

#include <gtk/gtk.h>

#include "gvc-mixer-dialog.h"
#include "gvc-mixer-stream.h"

struct _GvcMixerDialog {
    GtkDialog parent_instance;

    GvcMixerControl* control;
    GHashTable* bar_by_stream;
    GtkWidget* pages;
    GtkWidget* output_volume_bar;
    GtkWidget* input_volume_bar;
    GtkWidget* level_meter;
    GtkWidget* alert_volume_bar;
    GtkWidget* output_bar_row;
    GtkWidget* effects_page;
    GtkWidget* hardware_page;
    GtkWidget* card_list;
    GtkWidget* card_settings_box;
    GtkWidget* profile_chooser;
    GtkWidget* input_page;
    GtkWidget* output_page;
    GtkWidget* applications_box;
    GtkWidget* applications_scroller;
    GtkWidget* applications_page;
    GtkWidget* no_applications_label;
    GtkWidget* output_device_list;
    GtkWidget* output_settings_box;
    GtkWidget* balance_bar;
    GtkWidget* fade_bar;
    GtkWidget* subwoofer_bar;
    GtkWidget* input_device_list;
    GtkWidget* input_settings_box;
    GtkWidget* theme_chooser;
    GtkSizeGroup* device_size_group;
    GtkSizeGroup* application_size_group;
    gdouble last_peak;
    guint application_count;
    GSList* output_choosers;
};

namespace tcc::mixer_dialog {

// Links between the page's widgets and the streams they show.
inline constexpr const char* kStreamKey = "gvc-mixer-dialog-stream";
inline constexpr const char* kBarKey = "gvc-mixer-dialog-bar";
inline constexpr const char* kRowKey = "gvc-mixer-dialog-row";
inline constexpr const char* kChooserKey = "gvc-mixer-dialog-chooser";

// How wide device names may grow (in characters) before they are
// shortened: in an application's output chooser and in the lists.
inline constexpr int kChooserChars = 30;
inline constexpr int kListChars = 60;

// Columns of the output and input device lists.
enum { NAME_COLUMN, DEVICE_COLUMN, ACTIVE_COLUMN, ID_COLUMN, SPEAKERS_COLUMN, NUM_COLUMNS };

// Widget builders (gvc-mixer-dialog-widgets.cpp).
GtkWidget* tab_label(const char* text);
GtkWidget* titled_frame(const char* title, GtkWidget* mnemonic_target);
GtkWidget* scrolled(GtkWidget* child);
void set_margins(GtkWidget* w, int top, int start);
GtkWidget* separator_line();
// A new tab: a vertical box with that spacing and border.
GtkWidget* add_tab(GvcMixerDialog* dialog, const char* title, int spacing, int border);
// A titled frame holding a list in a scrolled window; the title's mnemonic
// goes to the list.
GtkWidget* list_frame(const char* title, GtkWidget* list);
// The row whose unsigned `column` holds `value`.
gboolean find_row_with(GtkTreeModel* model, int column, guint value, GtkTreeIter* iter);

// Volume bars: a new one, insensitive, that sends its mute to its stream;
// binding one to a stream (or to none).
GtkWidget* create_bar(GvcMixerDialog* dialog, GtkSizeGroup* group, gboolean symmetric);
GvcMixerStream* bar_stream(GtkWidget* bar);
void bar_set_stream(GvcMixerDialog* dialog, GtkWidget* bar, GvcMixerStream* stream);

// The output and input device lists.
GtkWidget* create_device_list(GvcMixerDialog* dialog, gboolean output, const char* accessible_name);
void add_device_row(GvcMixerDialog* dialog, GvcMixerStream* stream, gboolean output);
void remove_device_row(GtkWidget* list, guint id);
void update_active_flags(GvcMixerDialog* dialog, GtkWidget* list, GvcMixerStream* current,
                         gboolean warn);

// The tabs, each in a file of its own.
void build_applications_page(GvcMixerDialog* dialog);
// A bar and an output chooser for a playing or recording application.
GtkWidget* add_application(GvcMixerDialog* dialog, GvcMixerStream* stream);
void remove_application(GvcMixerDialog* dialog, GtkWidget* bar);
void refresh_output_choosers(GvcMixerDialog* dialog);

void build_effects_page(GvcMixerDialog* dialog);

void build_input_page(GvcMixerDialog* dialog);
void update_input_settings(GvcMixerDialog* dialog);
void stop_monitor(GvcMixerDialog* dialog);

void build_output_page(GvcMixerDialog* dialog);
void update_output_settings(GvcMixerDialog* dialog);

void build_hardware_page(GvcMixerDialog* dialog);
void on_control_card_added(GvcMixerControl* control, guint index, GvcMixerDialog* dialog);
void on_control_card_removed(GvcMixerControl* control, guint index, GvcMixerDialog* dialog);

}  // namespace tcc::mixer_dialog
