// The font page of the personalization panel.
#include "appearance-font.h"

#include <glib/gi18n.h>

#include <array>
#include <optional>
#include <string>

#include "font-values.h"
#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"

using tcc::font::kSlots;

extern "C" {
// These values stand until font_init() runs read_default_sizes(). Afterwards apply_scale() takes
// each one as the base of its scaled size, and init_font_data() judges the present document size
// against default_document_font.
double default_font = tcc::font::kFallbackSize;
double default_document_font = tcc::font::kFallbackSize;
double default_monospace_font = tcc::font::kFallbackSize;
double default_caja_font = tcc::font::kFallbackSize;
double default_title_font = tcc::font::kFallbackSize;
}

namespace {

constexpr const char* kMarkColour = "#ccddff";
constexpr const char* kUnmarkedColour = "#ffffff";

// The position in kRadios is the index that init_font_data() uses: 0 for small, 1 for middle, 2
// for large. Reorder both together.
struct RadioScale {
    const char* id;
    double scale;
};
constexpr std::array<RadioScale, 3> kRadios = {{{"small_radio_button", tcc::font::kSmallScale},
                                                {"middle_radio_button", tcc::font::kMiddleScale},
                                                {"large_radio_button", tcc::font::kLargeScale}}};

struct PairIds {
    const char* button;
    const char* sample;
    const char* label;  // the style's name
    const char* viewport;
};
constexpr std::array<PairIds, 4> kPairIds = {{
    {"monochrome_button", "monochrome_sample", "monochrome_label", "viewport12"},
    {"best_contrast_button", "best_contrast_sample", "best_contrast_label", "viewport19"},
    {"best_shapes_button", "best_shapes_sample", "best_shapes_label", "viewport13"},
    {"subpixel_button", "subpixel_sample", "subpixel_label", "viewport17"},
}};

// The font set combo's entry for fonts that match no set.
constexpr const char* kCustomSetId = "custom";

// The page's record.
struct FontSetting {
    // Borrowed from the AppearanceData; font_shutdown() needs it to find the reset button again.
    GtkBuilder* builder = nullptr;
    std::array<GtkWidget*, 3> radios{};
    // Each radio handler gets the address of its entry as user data, so the array must stay in
    // place while the handlers are connected.
    std::array<double, 3> scales{};
    // Entries are passed by address to on_pair_clicked(), under the same condition as the scales.
    std::array<FontPair, 4> pairs{};
    GtkWidget* set_combo = nullptr;
    // Recorded by get_string() for the document font alone; 0.0 when that setting is absent or
    // carries no size.
    double document_size = 0.0;
    // The last set that was recognised or chosen. It is kept when the present fonts match no set,
    // and is null until a first match.
    const tcc::font::FontSet* set = nullptr;
    // The scale last applied or read back; on_set_changed() falls back on it for a font without a
    // size.
    double scale = tcc::font::kSmallScale;

    // The five settings objects are plain copies of the pointers in AppearanceData, with no
    // reference taken, so font_shutdown() has to run before their owner lets them go. A null
    // pointer is allowed, because access goes through a key check.
    GSettings* interface_settings = nullptr;
    GSettings* caja_settings = nullptr;
    GSettings* marco_settings = nullptr;
    GSettings* wm_settings = nullptr;
    GSettings* font_settings = nullptr;

    // Set while the page puts its widgets in line with the settings.
    bool updating = false;
    // Keeps a second font_init() from connecting every handler twice; font_shutdown() clears it
    // with the rest of the record.
    bool set_up = false;
};

FontSetting fontsetting;

// Where each font of a set is kept (the title-bar font also goes to the
// window-manager preferences).
GSettings* slot_settings(int slot)
{
    // The result may be null when the record has no such settings object, so callers test it with
    // has_key() first.
    switch (slot) {
    case tcc::font::kDesktopFont:
        return fontsetting.caja_settings;
    case tcc::font::kTitleFont:
        return fontsetting.marco_settings;
    default:
        return fontsetting.interface_settings;
    }
}

// Indexed by slot, in the same order as slot_default() and the families of a FontSet. A key must
// also exist in the object that slot_settings() returns for its slot.
constexpr std::array<const char*, kSlots> kSlotKeys = {
    "font-name", "document-font-name", "monospace-font-name", "font", "titlebar-font"};

double* slot_default(int slot)
{
    static double* defaults[kSlots] = {&default_font, &default_document_font,
                                       &default_monospace_font, &default_caja_font,
                                       &default_title_font};
    return defaults[slot];
}

std::optional<std::string> slot_value(int slot)
{
    GSettings* s = slot_settings(slot);
    if (!tcc::settings_has_key(s, kSlotKeys[slot]))
        return std::nullopt;
    g_autofree char* value = g_settings_get_string(s, kSlotKeys[slot]);
    return std::string(value ? value : "");
}

// The page's widgets back in line with the stored fonts (after a refused
// write).
void show_stored_fonts(gpointer)
{
    init_font_info();
    init_font_data();
}

GtkWidget* near_widget()
{
    return tcc::builder_widget(fontsetting.builder, "font_page");
}

void write_string(GSettings* settings, const char* key, const std::string& value)
{
    if (tcc::settings_has_key(settings, key))
        tcc::settings_set_checked(settings, key, g_variant_new_string(value.c_str()), near_widget(),
                                  show_stored_fonts, nullptr);
}

// A font set is its five fonts together: none is written while an
// administrator holds any of them (the page says so and shows the stored
// fonts again).
bool fonts_writable()
{
    for (int slot = 0; slot < kSlots; slot++) {
        GSettings* s = slot_settings(slot);
        bool ok = !s || g_settings_is_writable(s, kSlotKeys[slot]);
        if (slot == tcc::font::kTitleFont && fontsetting.wm_settings)
            ok = ok && g_settings_is_writable(fontsetting.wm_settings, kSlotKeys[slot]);
        if (!ok) {
            tcc::show_write_refused(near_widget());
            show_stored_fonts(nullptr);
            return false;
        }
    }
    return true;
}

void write_slot(int slot, const std::string& value)
{
    write_string(slot_settings(slot), kSlotKeys[slot], value);
    // The title font is kept in two places. When both pointers name the same object the first
    // write has already done the work, and a second one would be superfluous.
    if (slot == tcc::font::kTitleFont && fontsetting.wm_settings != fontsetting.marco_settings)
        write_string(fontsetting.wm_settings, kSlotKeys[slot], value);
}

// Keys an administrator locked keep their value.
void reset_key(GSettings* settings, const char* key)
{
    if (tcc::settings_has_key(settings, key) && g_settings_is_writable(settings, key))
        g_settings_reset(settings, key);
}

void read_default_sizes()
{
    for (int slot = 0; slot < kSlots; slot++) {
        GSettings* s = slot_settings(slot);
        std::optional<double> size;
        if (tcc::settings_has_key(s, kSlotKeys[slot])) {
            g_autoptr(GVariant) value = g_settings_get_default_value(s, kSlotKeys[slot]);
            if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
                size = tcc::font::split_font(g_variant_get_string(value, nullptr)).size;
        }
        *slot_default(slot) = tcc::font::default_or_fallback(size);
    }
}

// Writes each font of the recognised set with its default size scaled.
void apply_scale(double scale)
{
    fontsetting.scale = scale;
    const tcc::font::FontSet* set = fontsetting.set;
    if (!set || !fonts_writable())
        return;
    for (int slot = 0; slot < kSlots; slot++)
        write_slot(slot, tcc::font::font_text(set->families[slot],
                                              tcc::font::scaled_size(*slot_default(slot), scale)));
}

// In a radio group "toggled" fires for the button that is released as well as for the one that is
// pressed. The active test lets just the pressed one through, and the updating flag keeps out
// changes made by init_font_data().
void on_radio_toggled(GtkToggleButton* button, gpointer user_data)
{
    if (fontsetting.updating || !gtk_toggle_button_get_active(button))
        return;
    apply_scale(*static_cast<double*>(user_data));
}

// The chosen set's families with each font's present size.
void on_set_changed(GtkComboBox* combo, gpointer)
{
    if (fontsetting.updating)
        return;
    const char* id = gtk_combo_box_get_active_id(combo);
    const tcc::font::FontSet* set = id ? tcc::font::find_set(id) : nullptr;
    if (!set)
        return;
    if (!fonts_writable())
        return;
    fontsetting.set = set;
    for (int slot = 0; slot < kSlots; slot++) {
        auto value = slot_value(slot);
        std::optional<double> size = value ? tcc::font::split_font(*value).size : std::nullopt;
        int written = size ? int(*size)
                           : tcc::font::scaled_size(*slot_default(slot), fontsetting.scale);
        write_slot(slot, tcc::font::font_text(set->families[slot], written));
    }
}

void on_pair_clicked(GtkButton* button, gpointer user_data)
{
    font_button_clicked(GTK_WIDGET(button), static_cast<FontPair*>(user_data));
}

// The order matters: init_font_info() records the document size that init_font_data() then turns
// into a radio button.
void on_fonts_changed(GSettings*, const char*, gpointer)
{
    init_font_info();
    init_font_data();
}

void on_rendering_changed(GSettings*, const char*, gpointer)
{
    set_background();
}

void on_default_clicked(GtkButton* button, gpointer)
{
    reset_font_default(GTK_WIDGET(button), nullptr, nullptr);
}

// A sample drawn with the smoothing style of its button.
void set_sample_options(GtkWidget* sample, const FontPair& pair)
{
    if (!sample)
        return;
    // GTK keeps its own copy of the options, which is why they can be destroyed at the end of this
    // function.
    cairo_font_options_t* options = cairo_font_options_create();
    static const cairo_antialias_t antialias[] = {CAIRO_ANTIALIAS_NONE, CAIRO_ANTIALIAS_GRAY,
                                                  CAIRO_ANTIALIAS_SUBPIXEL};
    static const cairo_hint_style_t hints[] = {CAIRO_HINT_STYLE_NONE, CAIRO_HINT_STYLE_SLIGHT,
                                               CAIRO_HINT_STYLE_MEDIUM, CAIRO_HINT_STYLE_FULL};
    // The clamps keep the table look-ups in range: an antialiasing of 5 would read entry 2, and a
    // hinting of 4 would read entry 3.
    cairo_font_options_set_antialias(options, antialias[CLAMP(pair.antialiasing, 0, 2)]);
    cairo_font_options_set_hint_style(options, hints[CLAMP(pair.hinting, 0, 3)]);
    // The order of the colour stripes has a meaning for subpixel smoothing alone, so the other
    // styles leave it at the default.
    if (pair.antialiasing == 2)
        cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
    gtk_widget_set_font_options(sample, options);
    cairo_font_options_destroy(options);
}

void connect_follow(GSettings* settings, const char* key, GCallback handler)
{
    if (!tcc::settings_has_key(settings, key))
        return;
    std::string signal = std::string("changed::") + key;
    g_signal_connect(settings, signal.c_str(), handler, &fontsetting);
}

}  // namespace

namespace tcc::font {

const char* recognised_set()
{
    return fontsetting.set ? fontsetting.set->name : nullptr;
}

}  // namespace tcc::font

extern "C" gchar* get_string(const gchar* value, gboolean record_size)
{
    // A null value is handled as an empty string, so the function returns an allocated string in
    // either case.
    auto split = tcc::font::split_font(value ? value : "");
    if (record_size)
        fontsetting.document_size = split.size.value_or(0.0);
    return g_strdup(split.family.c_str());
}

extern "C" void init_font_info(void)
{
    std::array<std::string, kSlots> families;
    for (int slot = 0; slot < kSlots; slot++) {
        auto value = slot_value(slot);
        g_autofree char* family =
            get_string(value ? value->c_str() : nullptr, slot == tcc::font::kDocumentFont);
        families[slot] = family;
    }
    const tcc::font::FontSet* in_use = tcc::font::recognise_set(families);
    if (in_use)
        fontsetting.set = in_use;
    // The combo shows the set in use, or "Custom" for fonts of no set.
    if (fontsetting.set_combo) {
        fontsetting.updating = true;
        gtk_combo_box_set_active_id(GTK_COMBO_BOX(fontsetting.set_combo),
                                    in_use ? in_use->name : kCustomSetId);
        fontsetting.updating = false;
    }
}

extern "C" void init_font_data(void)
{
    // Relies on two earlier steps: read_default_sizes() for the default and init_font_info() for
    // the document size.
    auto choice = tcc::font::choose_size(fontsetting.document_size, default_document_font);
    int index = -1;
    switch (choice) {
    case tcc::font::SizeChoice::Small:
        index = 0;
        break;
    case tcc::font::SizeChoice::Middle:
        index = 1;
        break;
    case tcc::font::SizeChoice::Large:
        index = 2;
        break;
    case tcc::font::SizeChoice::None:
        // A size that fits none of the three leaves the radio buttons and the stored scale as they
        // were.
        return;
    }
    fontsetting.scale = tcc::font::scale_of(choice);
    // Activating the button emits "toggled"; the flag stops on_radio_toggled() from rewriting the
    // fonts that were just read.
    if (GtkWidget* radio = fontsetting.radios[index]) {
        fontsetting.updating = true;
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio), TRUE);
        fontsetting.updating = false;
    }
}

extern "C" void set_background(void)
{
    for (auto& pair : fontsetting.pairs)
        if (pair.viewport)
            tcc::set_widget_background(pair.viewport, kUnmarkedColour);
    GSettings* s = fontsetting.font_settings;
    if (!tcc::settings_has_key(s, "antialiasing") || !tcc::settings_has_key(s, "hinting"))
        return;
    auto index = tcc::font::smoothing_index(g_settings_get_enum(s, "antialiasing"),
                                            g_settings_get_enum(s, "hinting"));
    if (index && fontsetting.pairs[*index].viewport)
        tcc::set_widget_background(fontsetting.pairs[*index].viewport, kMarkColour);
}

extern "C" gboolean radio_button_clicked(GtkWidget* button, GdkEvent*, gpointer)
{
    // A button that is already active is left alone, so clicking it again does not write the fonts
    // once more.
    if (!button || !GTK_IS_TOGGLE_BUTTON(button) ||
        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)))
        return FALSE;
    // Becoming active runs on_radio_toggled(), which applies its scale.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
    // FALSE lets GTK go on with its own handling of the event.
    return FALSE;
}

extern "C" void font_button_clicked(GtkWidget*, FontPair* pair)
{
    GSettings* s = fontsetting.font_settings;
    if (!pair || !tcc::settings_has_keys(s, {"antialiasing", "hinting"}))
        return;
    // One batch, applied at once: the settings object itself never waits
    // for an apply, so that the reset reaches the system too.
    tcc::settings_batch_checked(
        s, {"antialiasing", "hinting"},
        [pair](GSettings* batch) {
            return g_settings_set_enum(batch, "antialiasing", pair->antialiasing) &&
                   g_settings_set_enum(batch, "hinting", pair->hinting);
        },
        pair->button, nullptr, nullptr);
    set_background();
}

extern "C" gboolean reset_font_default(GtkWidget*, GdkEvent*, gpointer)
{
    fontsetting.updating = true;
    reset_key(fontsetting.interface_settings, "document-font-name");
    reset_key(fontsetting.interface_settings, "font-name");
    reset_key(fontsetting.interface_settings, "monospace-font-name");
    reset_key(fontsetting.marco_settings, "titlebar-font");
    reset_key(fontsetting.wm_settings, "titlebar-font");
    reset_key(fontsetting.caja_settings, "font");
    fontsetting.updating = false;
    // The page is read again from the settings, families and document size first, since the radio
    // button depends on them.
    init_font_info();
    init_font_data();
    reset_key(fontsetting.font_settings, "antialiasing");
    reset_key(fontsetting.font_settings, "hinting");
    set_background();
    return FALSE;
}

extern "C" void font_init(AppearanceData* d)
{
    if (!d || fontsetting.set_up)
        return;
    fontsetting.set_up = true;
    fontsetting.builder = d->ui;
    fontsetting.interface_settings = d->interface_settings;
    fontsetting.caja_settings = d->caja_settings;
    fontsetting.marco_settings = d->marco_settings;
    fontsetting.wm_settings = d->wm_settings;
    fontsetting.font_settings = d->font_settings;

    for (const char* id : {"font_size_line", "font_smoothing_line"})
        if (GtkWidget* line = tcc::builder_widget(d->ui, id))
            tcc::connect_separator(line, 0, 6, 2000, 6);
    if (GtkWidget* reset = tcc::builder_widget(d->ui, "default_button"))
        g_signal_connect(reset, "clicked", G_CALLBACK(on_default_clicked), nullptr);
    // "toggled" rather than a mouse release, so that the keyboard works too.
    for (std::size_t i = 0; i < kRadios.size(); i++) {
        fontsetting.scales[i] = kRadios[i].scale;
        GtkWidget* radio = tcc::builder_widget(d->ui, kRadios[i].id);
        fontsetting.radios[i] = radio && GTK_IS_TOGGLE_BUTTON(radio) ? radio : nullptr;
        if (fontsetting.radios[i])
            g_signal_connect(radio, "toggled", G_CALLBACK(on_radio_toggled),
                             &fontsetting.scales[i]);
    }
    for (std::size_t i = 0; i < kPairIds.size(); i++) {
        FontPair& pair = fontsetting.pairs[i];
        pair.button = tcc::builder_widget(d->ui, kPairIds[i].button);
        pair.sample = tcc::builder_widget(d->ui, kPairIds[i].sample);
        pair.viewport = tcc::builder_widget(d->ui, kPairIds[i].viewport);
        // A button is named after its style, not after its sample text.
        GtkWidget* label = tcc::builder_widget(d->ui, kPairIds[i].label);
        if (pair.button && label && GTK_IS_LABEL(label))
            atk_object_set_name(gtk_widget_get_accessible(pair.button),
                                gtk_label_get_text(GTK_LABEL(label)));
        tcc::bind_writable(pair.button, d->font_settings, "antialiasing");
        tcc::bind_writable(pair.button, d->font_settings, "hinting");
        pair.antialiasing = tcc::font::kSmoothingPairs[i].antialiasing;
        pair.hinting = tcc::font::kSmoothingPairs[i].hinting;
        set_sample_options(pair.sample, pair);
        if (pair.button)
            g_signal_connect(pair.button, "clicked", G_CALLBACK(on_pair_clicked), &pair);
    }
    GtkWidget* combo = tcc::builder_widget(d->ui, "font_set_combo");
    fontsetting.set_combo = combo && GTK_IS_COMBO_BOX_TEXT(combo) ? combo : nullptr;
    if (fontsetting.set_combo) {
        for (const auto& set : tcc::font::kFontSets)
            gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), set.name, set.name);
        gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), kCustomSetId, _("Custom"));
        g_signal_connect(combo, "changed", G_CALLBACK(on_set_changed), nullptr);
    }
    // The sizes and sets write the five fonts.
    for (GtkWidget* control : {fontsetting.radios[0], fontsetting.radios[1],
                               fontsetting.radios[2], fontsetting.set_combo})
        for (int slot = 0; slot < kSlots; slot++) {
            tcc::bind_writable(control, slot_settings(slot), kSlotKeys[slot]);
            if (slot == tcc::font::kTitleFont && fontsetting.wm_settings != fontsetting.marco_settings)
                tcc::bind_writable(control, fontsetting.wm_settings, kSlotKeys[slot]);
        }

    read_default_sizes();
    init_font_info();
    init_font_data();
    set_background();

    for (int slot = 0; slot < kSlots; slot++)
        connect_follow(slot_settings(slot), kSlotKeys[slot], G_CALLBACK(on_fonts_changed));
    connect_follow(fontsetting.font_settings, "antialiasing", G_CALLBACK(on_rendering_changed));
    connect_follow(fontsetting.font_settings, "hinting", G_CALLBACK(on_rendering_changed));
}

extern "C" void font_shutdown(void)
{
    // The window-manager preferences are left out because connect_follow() is given no key of
    // theirs: slot_settings() does not return that object.
    for (GSettings* s : {fontsetting.interface_settings, fontsetting.caja_settings,
                         fontsetting.marco_settings, fontsetting.font_settings})
        if (s)
            g_signal_handlers_disconnect_by_data(s, &fontsetting);
    // Matched by function alone, since each radio button was connected with a different data
    // pointer.
    for (GtkWidget* radio : fontsetting.radios)
        if (radio)
            g_signal_handlers_disconnect_matched(radio, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                                 gpointer(on_radio_toggled), nullptr);
    for (auto& pair : fontsetting.pairs)
        if (pair.button)
            g_signal_handlers_disconnect_by_func(pair.button, gpointer(on_pair_clicked), &pair);
    if (fontsetting.set_combo)
        g_signal_handlers_disconnect_by_func(fontsetting.set_combo, gpointer(on_set_changed),
                                             nullptr);
    if (GtkWidget* reset = tcc::builder_widget(fontsetting.builder, "default_button"))
        g_signal_handlers_disconnect_by_func(reset, gpointer(on_default_clicked), nullptr);
    // Must come last: the disconnections above still read the widgets, the builder and the
    // addresses of the pairs. Clearing the record also allows font_init() to run again.
    fontsetting = FontSetting{};
}
