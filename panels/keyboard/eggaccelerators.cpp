/*
 * Connects the display-free accelerator code to GDK and X: it supplies key names and keycodes,
 * reads the X modifier mapping, and lets GTK format the text. Naming and labelling first resolve
 * virtual modifiers through the keymap's modifier map, which is built on first request and then
 * travels with the keymap object. Keycodes and the mapping come from the default display and are
 * available only on X11.
 */
#include "eggaccelerators.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <array>
#include <string>
#include <vector>

namespace {

// GDK reports an unknown name as VoidSymbol, but parse expects 0. Without the conversion "0x5e"
// would count as a found key and its keycode would never be read.
uint32_t keyval_from_name(const char* name)
{
    guint keyval = gdk_keyval_from_name(name);
    return keyval == GDK_KEY_VoidSymbol ? 0 : keyval;
}

GdkKeymap* default_keymap()
{
    return gdk_keymap_get_for_display(gdk_display_get_default());
}

// The 8-bit X keycode of a key value on this keyboard, or 0.
guint keycode_for(guint keyval)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display))
        return 0;
    return XKeysymToKeycode(GDK_DISPLAY_XDISPLAY(display), keyval) & 0xff;
}

}  // namespace

extern "C" gboolean egg_accelerator_parse_virtual(const gchar* accelerator, guint* accelerator_key,
                                                  guint* keycode,
                                                  EggVirtualModifierType* accelerator_mods)
{
    // Cleared up front so that null or unparsable text leaves zeros in the outputs.
    if (accelerator_key)
        *accelerator_key = 0;
    if (keycode)
        *keycode = 0;
    if (accelerator_mods)
        *accelerator_mods = EggVirtualModifierType(0);
    if (!accelerator) {
        g_return_if_fail_warning(G_LOG_DOMAIN, "egg_accelerator_parse_virtual",
                                 "accelerator != NULL");
        return FALSE;
    }

    tcc::accel::Parsed parsed = tcc::accel::parse(accelerator, keyval_from_name);
    if (!parsed.ok)
        return FALSE;
    gboolean ok = TRUE;
    // "<Shift>A" and "<Shift>a" both give the key 'a'; the modifiers are not touched by this.
    guint key = parsed.keyval ? gdk_keyval_to_lower(parsed.keyval) : 0;
    // Only a caller that asks for the keycode learns through the result that the keyboard lacks
    // the key. Text with modifiers alone leaves keycode 0 and still succeeds.
    if (keycode) {
        if (parsed.keyval) {
            *keycode = keycode_for(parsed.keyval);
            ok = *keycode != 0;
        } else if (parsed.has_keycode) {
            *keycode = parsed.keycode;
            ok = *keycode != 0;
        }
    }
    // Key and modifiers are stored even when the keycode check has just failed.
    if (accelerator_key)
        *accelerator_key = key;
    if (accelerator_mods)
        *accelerator_mods = EggVirtualModifierType(parsed.modifiers);
    return ok;
}

extern "C" void egg_keymap_resolve_virtual_modifiers(GdkKeymap* keymap,
                                                     EggVirtualModifierType virtual_mods,
                                                     GdkModifierType* concrete_mods)
{
    g_return_if_fail(concrete_mods != nullptr);
    // Without a map just the low eight bits pass through, since those already are X modifiers.
    const EggModmap* map = egg_keymap_get_modmap(keymap);
    *concrete_mods = map ? GdkModifierType(tcc::accel::resolve_virtual(virtual_mods, *map))
                         : GdkModifierType(virtual_mods & 0xff);
}

extern "C" const EggModmap* egg_keymap_get_modmap(GdkKeymap* keymap)
{
    if (!keymap)
        keymap = default_keymap();
    g_return_val_if_fail(keymap != nullptr, nullptr);
    auto* map = static_cast<EggModmap*>(g_object_get_data(G_OBJECT(keymap), "egg-modmap"));
    if (map)
        return map;

    std::array<std::vector<uint32_t>, 8> rows;
    GdkDisplay* display = gdk_display_get_default();
    // On other displays the rows stay empty, and each map entry then holds nothing but its own
    // bit.
    if (GDK_IS_X11_DISPLAY(display)) {
        XModifierKeymap* xmodmap = XGetModifierMapping(GDK_DISPLAY_XDISPLAY(display));
        // The mapping is one flat array of eight rows: with 4 slots per row, row 3 starts at index
        // 12. Unused slots hold 0.
        int per_row = xmodmap->max_keypermod;
        for (int row = 3; row < 8; row++) {
            for (int i = 0; i < per_row; i++) {
                KeyCode code = xmodmap->modifiermap[row * per_row + i];
                if (!code)
                    continue;
                guint* keyvals = nullptr;
                gint n = 0;
                if (gdk_keymap_get_entries_for_keycode(keymap, code, nullptr, &keyvals, &n)) {
                    // A keycode yields a key value for each group and level, and all are kept, so
                    // a Meta that appears only with Shift still marks its row.
                    rows[size_t(row)].insert(rows[size_t(row)].end(), keyvals, keyvals + n);
                    g_free(keyvals);
                }
            }
        }
        XFreeModifiermap(xmodmap);
    }
    map = g_new0(EggModmap, 1);
    *map = tcc::accel::modmap_from_rows(rows);
    // The keymap owns the map and frees it, so callers get a borrowed pointer.
    g_object_set_data_full(G_OBJECT(keymap), "egg-modmap", map, g_free);
    return map;
}

namespace {

// Takes ownership of text and returns either it or a replacement, to be freed with g_free.
gchar* with_keycode(gchar* text, guint accelerator_key, guint keycode)
{
    if (accelerator_key != 0)
        return text;
    // With key 0 the toolkit's text names just the modifiers, so "<Shift>" and keycode 94 become
    // "<Shift>0x5e".
    std::string full = std::string(text) + tcc::accel::keycode_suffix(keycode);
    g_free(text);
    return g_strdup(full.c_str());
}

}  // namespace

extern "C" gchar* egg_virtual_accelerator_name(guint accelerator_key, guint keycode,
                                               EggVirtualModifierType accelerator_mods)
{
    GdkModifierType mods = GdkModifierType(0);
    // The toolkit formats concrete modifiers, so virtual ones are resolved first.
    egg_keymap_resolve_virtual_modifiers(default_keymap(), accelerator_mods, &mods);
    return with_keycode(gtk_accelerator_name(accelerator_key, mods), accelerator_key, keycode);
}

extern "C" gchar* egg_virtual_accelerator_label(guint accelerator_key, guint keycode,
                                                EggVirtualModifierType accelerator_mods)
{
    GdkModifierType mods = GdkModifierType(0);
    egg_keymap_resolve_virtual_modifiers(default_keymap(), accelerator_mods, &mods);
    return with_keycode(gtk_accelerator_get_label(accelerator_key, mods), accelerator_key,
                        keycode);
}
