#pragma once

// Accelerators with virtual modifiers against the default display's keymap:
// parsing the stored text form, naming and labelling, and the keymap's
// modifier map.
#include <gdk/gdk.h>

#include "accel-text.h"

extern "C" {

gboolean egg_accelerator_parse_virtual(const gchar* accelerator, guint* accelerator_key,
                                       guint* keycode,
                                       EggVirtualModifierType* accelerator_mods);

// The stored form, e.g. "<Control><Alt>t", or "<Shift>0x5e" without a key.
gchar* egg_virtual_accelerator_name(guint accelerator_key, guint keycode,
                                    EggVirtualModifierType accelerator_mods);

// The toolkit's readable label of the same.
gchar* egg_virtual_accelerator_label(guint accelerator_key, guint keycode,
                                     EggVirtualModifierType accelerator_mods);

void egg_keymap_resolve_virtual_modifiers(GdkKeymap* keymap, EggVirtualModifierType virtual_mods,
                                          GdkModifierType* concrete_mods);

// Computed once per keymap and kept as its object data "egg-modmap".
const EggModmap* egg_keymap_get_modmap(GdkKeymap* keymap);

}  // extern "C"
