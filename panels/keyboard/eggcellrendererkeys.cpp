#include "eggcellrendererkeys.h"

#include <gdk/gdkx.h>
#include <glib/gi18n-lib.h>
#include <X11/Xlib.h>

#include "egg-cell-editable-event-box.h"
#include "eggaccelerators.h"
#include "shell/ui-util.h"

// Key of the object data in which the event box carries the tree path of the edited row.
#define EGG_CELL_RENDERER_TEXT_PATH "egg-cell-renderer-text"

struct _EggCellRendererKeys {
    GtkCellRendererText parent_instance;
    guint accel_key;
    // Shown as a "0x" number when accel_key is 0; when both are 0 the cell reads "Disabled".
    guint keycode;
    GdkModifierType accel_mask;
    GtkWidget* edit_widget;  // weak
    // The widget the key handler sits on, held without a reference and set only during a capture.
    GtkWidget* grab_widget;
    gulong key_handler;
    guint edit_key;
    // Owned reference, created by whichever size method runs first and used only for measuring.
    GtkWidget* sizing_label;
    EggCellRendererKeysMode accel_mode;
};

enum { PROP_0, PROP_ACCEL_KEY, PROP_ACCEL_MASK, PROP_KEYCODE, PROP_ACCEL_MODE };
enum { ACCEL_EDITED, ACCEL_CLEARED, LAST_SIGNAL };

static guint signals[LAST_SIGNAL];

G_DEFINE_TYPE(EggCellRendererKeys, egg_cell_renderer_keys, GTK_TYPE_CELL_RENDERER_TEXT)

namespace {

constexpr guint kToolkitModifierMask = 0x5c001fff;
// Bits 8 to 12, GDK's five pointer button states: a button held during the key press must not
// become part of the accelerator.
constexpr guint kButtonMasks = 0x1f00;

bool is_modifier_keycode(GdkDisplay* display, guint keycode)
{
    if (!GDK_IS_X11_DISPLAY(display))
        return false;
    XModifierKeymap* map = XGetModifierMapping(GDK_DISPLAY_XDISPLAY(display));
    bool found = false;
    // Looks through all eight modifier rows. Unused slots hold 0 and are skipped, so they cannot
    // match a keycode of 0.
    for (int i = 0; i < 8 * map->max_keypermod && !found; i++)
        found = map->modifiermap[i] && map->modifiermap[i] == keycode;
    XFreeModifiermap(map);
    return found;
}

void release_grab(EggCellRendererKeys* keys, guint32 time)
{
    if (!keys->grab_widget)
        return;
    GdkDisplay* display = gtk_widget_get_display(keys->grab_widget);
    gdk_seat_ungrab(gdk_display_get_default_seat(display));
    (void)time;
    g_clear_signal_handler(&keys->key_handler, keys->grab_widget);
}

void forget_edit_widget(EggCellRendererKeys* keys)
{
    if (keys->edit_widget) {
        // Must happen before the field is reused: otherwise the old box, when finally destroyed,
        // would null the pointer to a newer one.
        g_object_remove_weak_pointer(G_OBJECT(keys->edit_widget),
                                     reinterpret_cast<gpointer*>(&keys->edit_widget));
        keys->edit_widget = nullptr;
    }
    keys->grab_widget = nullptr;
}

gboolean grab_key_callback(GtkWidget* widget, GdkEventKey* event, EggCellRendererKeys* keys)
{
    GdkDisplay* display = gtk_widget_get_display(widget);
    // Pressing Control or Shift on its own is swallowed and the capture goes on, so that a
    // combination can be built up.
    if (is_modifier_keycode(display, event->hardware_keycode))
        return TRUE;

    GdkKeymap* keymap = gdk_keymap_get_for_display(display);
    GdkModifierType consumed = GdkModifierType(0);
    // Finds the modifiers that the layout used up to produce the key value, such as the Shift that
    // turns 5 into '%' on a US keyboard.
    gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode,
                                        GdkModifierType(event->state), event->group, nullptr,
                                        nullptr, nullptr, &consumed);
    guint key = gdk_keyval_to_lower(event->keyval);
    // Shift+Tab arrives as its own key value; it is stored as Tab, with Shift left to the
    // modifiers.
    if (key == GDK_KEY_ISO_Left_Tab)
        key = GDK_KEY_Tab;
    // Shift+a arrives as 'A' and is lowered to 'a'. The key value no longer implies Shift, so
    // Shift must not count as consumed, or the result would be plain 'a'.
    if (key != event->keyval)
        consumed = GdkModifierType(consumed & ~GDK_SHIFT_MASK);

    GdkModifierType ignored = GdkModifierType(0);
    // Finds which real modifier bits the lock keys occupy. If Num Lock sits on Mod2 and is on,
    // Control+t has state 0x14 and is reduced to 0x4 below.
    egg_keymap_resolve_virtual_modifiers(
        keymap,
        EggVirtualModifierType(EGG_VIRTUAL_NUM_LOCK_MASK | EGG_VIRTUAL_SCROLL_LOCK_MASK |
                               EGG_VIRTUAL_LOCK_MASK),
        &ignored);
    guint mods = event->state & ~(ignored | kButtonMasks) & kToolkitModifierMask;
    // In GTK mode '%' is stored without the Shift that produced it; in other modes the Shift is
    // kept.
    if (keys->accel_mode == EGG_CELL_RENDERER_KEYS_MODE_GTK)
        mods &= ~guint(consumed);

    bool edited = false;
    bool cleared = false;
    // Escape and BackSpace are special only without modifiers. Control+Escape goes to the last
    // branch and can be bound.
    if (mods == 0 && key == GDK_KEY_Escape) {
        // cancelled
    } else if (mods == 0 && key == GDK_KEY_BackSpace) {
        cleared = true;
    } else {
        edited = true;
        // A combination that GTK rejects is still reported as an edit, but with key and modifiers
        // 0, leaving the hardware keycode to identify the key.
        if (keys->accel_mode == EGG_CELL_RENDERER_KEYS_MODE_GTK &&
            !gtk_accelerator_valid(key, GdkModifierType(mods))) {
            key = 0;
            mods = 0;
        }
    }

    // Done before editing ends and signals go out, so that anything their handlers open, such as a
    // dialog, can receive input.
    release_grab(keys, event->time);
    g_autofree char* path = nullptr;
    if (keys->edit_widget) {
        GtkWidget* box = keys->edit_widget;
        // Copied because the original belongs to the box, which may be destroyed before the
        // signals below use the path.
        path = g_strdup(static_cast<const char*>(
            g_object_get_data(G_OBJECT(box), EGG_CELL_RENDERER_TEXT_PATH)));
        // The tree view can drop the box during the next calls; this reference keeps it valid
        // until both have returned.
        g_object_ref(box);
        // Removing the box unrealizes it and so runs ungrab_stuff. With the state cleared
        // beforehand, that call finds no grab widget and does nothing.
        forget_edit_widget(keys);
        // Only Escape marks the edit as cancelled; clearing with BackSpace ends it normally.
        if (!edited && !cleared)
            g_object_set(box, "editing-canceled", TRUE, nullptr);
        gtk_cell_editable_editing_done(GTK_CELL_EDITABLE(box));
        gtk_cell_editable_remove_widget(GTK_CELL_EDITABLE(box));
        g_object_unref(box);
    }
    // Also clears grab_widget when the box had already gone and the block above was skipped.
    forget_edit_widget(keys);

    // Emitted last, when the cell is no longer being edited. Without a path there is no row to
    // name, so nothing is emitted.
    if (path && edited)
        g_signal_emit(keys, signals[ACCEL_EDITED], 0, path, key, GdkModifierType(mods),
                      guint(event->hardware_keycode));
    else if (path && cleared)
        g_signal_emit(keys, signals[ACCEL_CLEARED], 0, path);
    // Stops the key from also acting on the tree view, for example by moving the selection.
    return TRUE;
}

// Runs when the box is unrealized, which covers edits that end without a key press. It leaves
// edit_widget alone, as the weak pointer clears that when the box is destroyed.
void ungrab_stuff(GtkWidget*, EggCellRendererKeys* keys)
{
    release_grab(keys, GDK_CURRENT_TIME);
    keys->grab_widget = nullptr;
}

}  // namespace

static GtkCellEditable* egg_cell_renderer_keys_start_editing(
    GtkCellRenderer* cell, GdkEvent* event, GtkWidget* widget, const gchar* path,
    const GdkRectangle*, const GdkRectangle*, GtkCellRendererState)
{
    auto* keys = EGG_CELL_RENDERER_KEYS(cell);
    gboolean editable = FALSE;
    g_object_get(cell, "editable", &editable, nullptr);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!editable || !window)
        return nullptr;

    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    if (gdk_seat_grab(seat, window,
                      GdkSeatCapabilities(GDK_SEAT_CAPABILITY_KEYBOARD |
                                          GDK_SEAT_CAPABILITY_POINTER),
                      FALSE, nullptr, event, nullptr, nullptr) != GDK_GRAB_SUCCESS) {
        g_debug("Keyboard and pointer grab refused: no capture");
        return nullptr;
    }

    keys->grab_widget = widget;
    keys->key_handler =
        g_signal_connect(widget, "key_press_event", G_CALLBACK(grab_key_callback), keys);

    GtkWidget* box = GTK_WIDGET(g_object_new(EGG_TYPE_CELL_EDITABLE_EVENT_BOX, nullptr));
    keys->edit_widget = box;
    g_object_add_weak_pointer(G_OBJECT(box), reinterpret_cast<gpointer*>(&keys->edit_widget));

    GtkWidget* label = gtk_label_new(_("New shortcut..."));
    gtk_label_set_xalign(GTK_LABEL(label), 0.0);
    gtk_label_set_yalign(GTK_LABEL(label), 0.5);

    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    GdkRGBA bg{}, fg{};
    gtk_style_context_save(style);
    gtk_style_context_set_state(style, GTK_STATE_FLAG_SELECTED);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_get_background_color(style, GTK_STATE_FLAG_SELECTED, &bg);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_style_context_get_color(style, GTK_STATE_FLAG_SELECTED, &fg);
    gtk_style_context_restore(style);
    g_autofree char* bg_text = gdk_rgba_to_string(&bg);
    g_autofree char* fg_text = gdk_rgba_to_string(&fg);
    tcc::set_widget_background(box, bg_text);
    tcc::set_widget_foreground(label, fg_text);

    gtk_container_add(GTK_CONTAINER(box), label);
    g_object_set_data_full(G_OBJECT(box), EGG_CELL_RENDERER_TEXT_PATH, g_strdup(path), g_free);
    gtk_widget_show_all(box);
    g_signal_connect(box, "unrealize", G_CALLBACK(ungrab_stuff), keys);
    keys->edit_key = keys->accel_key;
    return GTK_CELL_EDITABLE(box);
}

static void egg_cell_renderer_keys_get_preferred_width(GtkCellRenderer* cell, GtkWidget* widget,
                                                       gint* minimum, gint* natural)
{
    auto* keys = EGG_CELL_RENDERER_KEYS(cell);
    GTK_CELL_RENDERER_CLASS(egg_cell_renderer_keys_parent_class)
        ->get_preferred_width(cell, widget, minimum, natural);
    // Sinking the floating reference makes the renderer the owner, since the label is never put
    // into a container; finalize releases it.
    if (!keys->sizing_label)
        keys->sizing_label = g_object_ref_sink(gtk_label_new(_("New shortcut...")));
    gint label_min = 0, label_nat = 0;
    gtk_widget_get_preferred_width(keys->sizing_label, &label_min, &label_nat);
    // Widens the cell to fit the capture prompt: with 60 from the parent class and 95 from the
    // label, the result is 95. Either output may be null.
    if (minimum && *minimum < label_min)
        *minimum = label_min;
    if (natural && *natural < label_nat)
        *natural = label_nat;
}

static void egg_cell_renderer_keys_get_preferred_height(GtkCellRenderer* cell, GtkWidget* widget,
                                                        gint* minimum, gint* natural)
{
    auto* keys = EGG_CELL_RENDERER_KEYS(cell);
    GTK_CELL_RENDERER_CLASS(egg_cell_renderer_keys_parent_class)
        ->get_preferred_height(cell, widget, minimum, natural);
    // Reuses the label if the width was asked for first, and creates it otherwise.
    if (!keys->sizing_label)
        keys->sizing_label = g_object_ref_sink(gtk_label_new(_("New shortcut...")));
    gint label_min = 0, label_nat = 0;
    gtk_widget_get_preferred_height(keys->sizing_label, &label_min, &label_nat);
    if (minimum && *minimum < label_min)
        *minimum = label_min;
    if (natural && *natural < label_nat)
        *natural = label_nat;
}

static void egg_cell_renderer_keys_get_property(GObject* object, guint prop_id, GValue* value,
                                                GParamSpec* pspec)
{
    auto* keys = EGG_CELL_RENDERER_KEYS(object);
    switch (prop_id) {
    case PROP_ACCEL_KEY: g_value_set_uint(value, keys->accel_key); break;
    case PROP_ACCEL_MASK: g_value_set_flags(value, keys->accel_mask); break;
    case PROP_KEYCODE: g_value_set_uint(value, keys->keycode); break;
    case PROP_ACCEL_MODE: g_value_set_int(value, keys->accel_mode); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void egg_cell_renderer_keys_set_property(GObject* object, guint prop_id,
                                                const GValue* value, GParamSpec* pspec)
{
    auto* keys = EGG_CELL_RENDERER_KEYS(object);
    switch (prop_id) {
    case PROP_ACCEL_KEY:
        // Each property replaces one part and passes the other two unchanged, so the text is
        // refreshed here too. Setting several in turn formats it for each step in between.
        egg_cell_renderer_keys_set_accelerator(keys, g_value_get_uint(value), keys->keycode,
                                               keys->accel_mask);
        break;
    case PROP_ACCEL_MASK:
        egg_cell_renderer_keys_set_accelerator(keys, keys->accel_key, keys->keycode,
                                               GdkModifierType(g_value_get_flags(value)));
        break;
    case PROP_KEYCODE:
        egg_cell_renderer_keys_set_accelerator(keys, keys->accel_key, g_value_get_uint(value),
                                               keys->accel_mask);
        break;
    case PROP_ACCEL_MODE:
        egg_cell_renderer_keys_set_accel_mode(keys,
                                              EggCellRendererKeysMode(g_value_get_int(value)));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void egg_cell_renderer_keys_finalize(GObject* object)
{
    auto* keys = EGG_CELL_RENDERER_KEYS(object);
    g_clear_object(&keys->sizing_label);
    // The box may outlive the renderer, and would otherwise write null into freed memory when it
    // is destroyed.
    if (keys->edit_widget)
        g_object_remove_weak_pointer(G_OBJECT(keys->edit_widget),
                                     reinterpret_cast<gpointer*>(&keys->edit_widget));
    G_OBJECT_CLASS(egg_cell_renderer_keys_parent_class)->finalize(object);
}

static void egg_cell_renderer_keys_class_init(EggCellRendererKeysClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GtkCellRendererClass* cell_class = GTK_CELL_RENDERER_CLASS(klass);
    object_class->get_property = egg_cell_renderer_keys_get_property;
    object_class->set_property = egg_cell_renderer_keys_set_property;
    object_class->finalize = egg_cell_renderer_keys_finalize;
    cell_class->start_editing = egg_cell_renderer_keys_start_editing;
    cell_class->get_preferred_width = egg_cell_renderer_keys_get_preferred_width;
    cell_class->get_preferred_height = egg_cell_renderer_keys_get_preferred_height;

    auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_NICK | G_PARAM_STATIC_BLURB);
    g_object_class_install_property(
        object_class, PROP_ACCEL_KEY,
        g_param_spec_uint("accel_key", "Accelerator key", "Accelerator key", 0, G_MAXINT, 0,
                          flags));
    g_object_class_install_property(
        object_class, PROP_ACCEL_MASK,
        g_param_spec_flags("accel_mask", "Accelerator modifiers", "Accelerator modifiers",
                           GDK_TYPE_MODIFIER_TYPE, 0, flags));
    g_object_class_install_property(
        object_class, PROP_KEYCODE,
        g_param_spec_uint("keycode", "Accelerator keycode", "Accelerator keycode", 0, G_MAXINT,
                          0, flags));
    g_object_class_install_property(
        object_class, PROP_ACCEL_MODE,
        g_param_spec_int("accel_mode", "Accel Mode", "The type of accelerator.", 0, 2, 0, flags));

    // The arguments are path, key, modifiers and hardware keycode. They must match the
    // g_signal_emit call in grab_key_callback in number and order, because the compiler does not
    // check variable arguments.
    signals[ACCEL_EDITED] = g_signal_new("accel_edited", EGG_TYPE_CELL_RENDERER_KEYS,
                                         G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                                         G_TYPE_NONE, 4, G_TYPE_STRING, G_TYPE_UINT,
                                         GDK_TYPE_MODIFIER_TYPE, G_TYPE_UINT);
    // Carries the path alone, as there is no new accelerator to report.
    signals[ACCEL_CLEARED] =
        g_signal_new("accel_cleared", EGG_TYPE_CELL_RENDERER_KEYS, G_SIGNAL_RUN_LAST, 0, nullptr,
                     nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
}

static void egg_cell_renderer_keys_init(EggCellRendererKeys* keys)
{
    // In this mode consumed modifiers are dropped and GTK's validity check applies, unless the
    // creator selects another one.
    keys->accel_mode = EGG_CELL_RENDERER_KEYS_MODE_GTK;
    // A cell that is never given an accelerator shows the empty one.
    g_object_set(keys, "text", _("Disabled"), nullptr);
}

GtkCellRenderer* egg_cell_renderer_keys_new(void)
{
    return GTK_CELL_RENDERER(g_object_new(EGG_TYPE_CELL_RENDERER_KEYS, nullptr));
}

void egg_cell_renderer_keys_set_accelerator(EggCellRendererKeys* keys, guint keyval,
                                            guint keycode, GdkModifierType mask)
{
    g_return_if_fail(EGG_IS_CELL_RENDERER_KEYS(keys));
    // Holds notifications back until the thaw, so listeners never see a new key paired with the
    // old modifiers or keycode.
    g_object_freeze_notify(G_OBJECT(keys));
    bool changed = false;
    if (keyval != keys->accel_key) {
        keys->accel_key = keyval;
        g_object_notify(G_OBJECT(keys), "accel_key");
        changed = true;
    }
    if (mask != keys->accel_mask) {
        keys->accel_mask = mask;
        g_object_notify(G_OBJECT(keys), "accel_mask");
        changed = true;
    }
    if (keycode != keys->keycode) {
        keys->keycode = keycode;
        g_object_notify(G_OBJECT(keys), "keycode");
        changed = true;
    }
    g_object_thaw_notify(G_OBJECT(keys));
    // Setting the same values again skips formatting and leaves the text alone.
    if (changed) {
        // Both must be 0 for "Disabled": key 0 with keycode 94 is a real accelerator, and its
        // label ends in "0x5e".
        if (keys->accel_key == 0 && keys->keycode == 0) {
            g_object_set(keys, "text", _("Disabled"), nullptr);
        } else {
            // The cast works because virtual modifiers use the same bit values as GDK for the X
            // modifiers and for Super, Hyper and Meta.
            g_autofree char* text = egg_virtual_accelerator_label(
                keys->accel_key, keys->keycode, EggVirtualModifierType(keys->accel_mask));
            g_object_set(keys, "text", text, nullptr);
        }
    }
}

void egg_cell_renderer_keys_get_accelerator(EggCellRendererKeys* keys, guint* keyval,
                                            GdkModifierType* mask)
{
    g_return_if_fail(EGG_IS_CELL_RENDERER_KEYS(keys));
    // Either output may be null. The keycode is not handed out here but can be read through its
    // property.
    if (keyval)
        *keyval = keys->accel_key;
    if (mask)
        *mask = keys->accel_mask;
}

void egg_cell_renderer_keys_set_accel_mode(EggCellRendererKeys* keys,
                                           EggCellRendererKeysMode accel_mode)
{
    g_return_if_fail(EGG_IS_CELL_RENDERER_KEYS(keys));
    // Takes effect at the next captured key; the stored accelerator and its text are not
    // re-evaluated.
    keys->accel_mode = accel_mode;
    g_object_notify(G_OBJECT(keys), "accel_mode");
}
