#pragma once

#include <gtk/gtk.h>

// The keyboard page: key repeat, cursor blinking, the lock-key tip, and the
// layout and shortcut lists.

G_BEGIN_DECLS

void add_keyboard_app(GtkBuilder* builder);
void destory_keyboard_app(GtkBuilder* builder);
gboolean activate_settings_daemon(void);
void init_keyboard_lines(GtkBuilder* builder);
void create_dialog(GtkBuilder* builder);
void setup_dialog(GtkBuilder* builder);

// The shortcut list of the page; called only when it is linked in.
__attribute__((weak)) void init_keybinding_tabs(GtkBuilder* builder);
__attribute__((weak)) void destroy_keybinding_tabs(GtkBuilder* builder);

G_END_DECLS

#ifdef __cplusplus
// The widest a text cell of the page's lists grows, in characters; longer
// texts end in an ellipsis.
constexpr int kMaxCellChars = 60;
#endif
