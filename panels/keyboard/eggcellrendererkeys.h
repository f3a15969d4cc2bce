#pragma once

// A tree-view cell that shows an accelerator and, when edited, grabs the
// keyboard and pointer, waits for one key combination and reports it.
#include <gtk/gtk.h>

G_BEGIN_DECLS

#define EGG_TYPE_CELL_RENDERER_KEYS (egg_cell_renderer_keys_get_type())
G_DECLARE_FINAL_TYPE(EggCellRendererKeys, egg_cell_renderer_keys, EGG, CELL_RENDERER_KEYS,
                     GtkCellRendererText)

typedef enum {
    EGG_CELL_RENDERER_KEYS_MODE_GTK = 0,
    EGG_CELL_RENDERER_KEYS_MODE_X = 1,
    // Accepted by the property; captures like the X mode.
    EGG_CELL_RENDERER_KEYS_MODE_X_MULTI = 2,
} EggCellRendererKeysMode;

GtkCellRenderer* egg_cell_renderer_keys_new(void);
void egg_cell_renderer_keys_set_accelerator(EggCellRendererKeys* keys, guint keyval,
                                            guint keycode, GdkModifierType mask);
void egg_cell_renderer_keys_get_accelerator(EggCellRendererKeys* keys, guint* keyval,
                                            GdkModifierType* mask);
void egg_cell_renderer_keys_set_accel_mode(EggCellRendererKeys* keys,
                                           EggCellRendererKeysMode accel_mode);

G_END_DECLS
