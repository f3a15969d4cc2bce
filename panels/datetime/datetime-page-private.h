#pragma once

// What the date and time page's files share: its record's handlers and the
// small widget helpers they all use.  Not exported.

#include <gtk/gtk.h>

#include <array>

#include "datetime-page.h"
#include "shell/ui-util.h"
#include "time-fields.h"

namespace tcc::datetime {

// Every handler of the page is connected with the record as its data, so
// that the tear-down can find and disconnect them all.
inline gpointer page_data()
{
    return &timedata;
}

inline GtkWidget* fetch(GtkBuilder* b, const char* id)
{
    return tcc::builder_widget(b, id);
}

inline void connect(GtkWidget* widget, const char* signal, GCallback handler)
{
    if (widget)
        g_signal_connect(widget, signal, handler, page_data());
}

template <typename Fn>
inline void with_blocked(GtkWidget* widget, GCallback handler, Fn&& fn)
{
    if (!widget)
        return;
    g_signal_handlers_block_by_func(widget, reinterpret_cast<gpointer>(handler), page_data());
    fn();
    g_signal_handlers_unblock_by_func(widget, reinterpret_cast<gpointer>(handler), page_data());
}

inline void set_sensitive(GtkWidget* widget, bool sensitive)
{
    if (widget)
        gtk_widget_set_sensitive(widget, sensitive);
}

inline bool toggle_active(GtkWidget* widget)
{
    return widget && GTK_IS_TOGGLE_BUTTON(widget) &&
           gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
}

inline void set_toggle_active(GtkWidget* widget, bool active)
{
    if (widget && GTK_IS_TOGGLE_BUTTON(widget))
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), active);
}

inline int combo_active(GtkWidget* combo)
{
    return combo && GTK_IS_COMBO_BOX(combo) ? gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) : -1;
}

inline void set_combo_active(GtkWidget* combo, GCallback handler, int index)
{
    if (!combo || !GTK_IS_COMBO_BOX(combo))
        return;
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    int rows = model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
    with_blocked(combo, handler, [&] {
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), index >= 0 && index < rows ? index : -1);
    });
}

inline int entry_value(GtkWidget* entry)
{
    return entry && GTK_IS_ENTRY(entry) ? decimal_value(gtk_entry_get_text(GTK_ENTRY(entry))) : 0;
}

inline void set_entry_value(GtkWidget* entry, int value)
{
    if (!entry || !GTK_IS_ENTRY(entry))
        return;
    char text[16];
    g_snprintf(text, sizeof text, "%02d", value);
    gtk_entry_set_text(GTK_ENTRY(entry), text);
}

inline std::array<GtkWidget*, 6> step_buttons()
{
    return {timedata.hour_down, timedata.hour_up, timedata.min_down,
            timedata.min_up,    timedata.sec_down, timedata.sec_up};
}

inline std::array<GtkWidget*, 3> time_entries()
{
    return {timedata.hour_input, timedata.min_input, timedata.sec_input};
}

inline void remove_source(guint& id)
{
    if (id)
        g_source_remove(id);
    id = 0;
}

// The labels the reply handlers are given.
inline constexpr const char* kLabelTime = "time";
inline constexpr const char* kLabelTimezone = "timezone";
inline constexpr const char* kLabelNtp = "NTP";

// Reads the clock and the calendar again (after the network time was set).
void reload_clock_and_calendar();

}  // namespace tcc::datetime
