#pragma once

#include "appearance.h"

// The font page: three text sizes applied to the five desktop fonts of a
// recognised font set, a chooser of the set itself, four smoothing styles
// and a reset of every font setting.

G_BEGIN_DECLS

// One smoothing style: its button and the viewport marked for it.
typedef struct {
    GtkWidget* button;
    GtkWidget* sample;
    GtkWidget* viewport;
    int antialiasing;
    int hinting;
} FontPair;

// Default sizes of the five fonts, read at set-up from the keys' defaults.
extern double default_font, default_document_font, default_monospace_font, default_caja_font,
    default_title_font;

gboolean radio_button_clicked(GtkWidget* button, GdkEvent* event, gpointer scale);
void font_button_clicked(GtkWidget* button, FontPair* pair);
gboolean reset_font_default(GtkWidget* button, GdkEvent* event, gpointer user_data);
void init_font_info(void);
void init_font_data(void);
void set_background(void);
// Splits a font setting; with `record_size` the size becomes the current
// document font size.  Returns the family (owned by the caller).
gchar* get_string(const gchar* value, gboolean record_size);

G_END_DECLS

namespace tcc::font {

// The recognised set's name, or nullptr.
const char* recognised_set();

}  // namespace tcc::font
