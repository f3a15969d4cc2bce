#include "ui-util.h"

#include <cstring>
#include <set>
#include <string>

namespace tcc {

namespace {

struct ColourRule {
    const char* prefix;    // style-class prefix
    const char* property;  // CSS property
    const char* extra;     // further declarations of the rule
    const char* data_key;  // object data holding the widget's class
    const char* inner;     // selector, after the class, of inner nodes that draw too
};

// A combo box draws nothing itself: its inner button paints the face.
constexpr ColourRule kBackground{"tcc-bg-", "background-color", "background-image: none;",
                                 "tcc-background-class", " button.combo"};
constexpr ColourRule kForeground{"tcc-fg-", "color", "", "tcc-foreground-class", nullptr};

std::string class_name(const ColourRule& rule, const char* colour)
{
    std::string name = rule.prefix;
    for (const char* c = colour; *c; c++)
        name += g_ascii_isalnum(*c) ? *c : '_';
    return name;
}

std::string rule_css(const ColourRule& rule, const char* colour)
{
    std::string name = class_name(rule, colour);
    g_autofree char* inner =
        rule.inner ? g_strdup_printf(", combobox.%s%s", name.c_str(), rule.inner) : g_strdup("");
    g_autofree char* css = g_strdup_printf(".%s%s { %s: %s; %s }\n", name.c_str(), inner,
                                           rule.property, colour, rule.extra);
    return css;
}

// Installs the rules on the screen for the whole run.
void install_on_screen(const std::string& css, const char* colours)
{
    g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
    g_autoptr(GError) error = nullptr;
    if (!gtk_css_provider_load_from_data(provider, css.c_str(), -1, &error))
        g_warning("Could not use colour %s: %s", colours, error->message);
    if (GdkScreen* screen = gdk_screen_get_default())
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The colours the program gives after the first frame as well as before it
// (the home page's and the navigation's text, the navigation's rows and the
// chosen one, the date page's buttons, the personalization page's marked
// choices, the autostart and shortcut titles).  A provider added to the
// screen after the first frame restyles and measures the whole window again,
// each time, and every provider is asked for every widget's style: these
// rules share one, installed with the first colour, before the window is
// first drawn.
struct KnownColour {
    const ColourRule& rule;
    const char* colour;
};
const KnownColour kKnownColours[] = {
    {kForeground, "#074ca6"}, {kBackground, "#f2f2f2"}, {kBackground, "#c0ddf9"},
    {kBackground, "#f0f0f0"}, {kBackground, "#ffffff"}, {kBackground, "#ccddff"},
};

// The style class of a colour; its rule is installed on the screen the first
// time, with one provider per rule for the whole run.  Switching a widget's
// colour then only switches a class, which restyles far less than giving
// each widget providers of its own.
std::string colour_class(const ColourRule& rule, const char* colour)
{
    static std::set<std::string> installed = [] {
        std::set<std::string> known;
        std::string css;
        for (const KnownColour& k : kKnownColours) {
            css += rule_css(k.rule, k.colour);
            known.insert(class_name(k.rule, k.colour));
        }
        install_on_screen(css, "of the pages");
        return known;
    }();
    std::string name = class_name(rule, colour);
    if (installed.insert(name).second)
        install_on_screen(rule_css(rule, colour), colour);
    return name;
}

void set_colour(GtkWidget* widget, const ColourRule& rule, const char* colour)
{
    if (!widget || !colour)
        return;
    GtkStyleContext* context = gtk_widget_get_style_context(widget);
    std::string name = colour_class(rule, colour);
    auto* old = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), rule.data_key));
    if (old && name == old)
        return;
    if (old)
        gtk_style_context_remove_class(context, old);
    gtk_style_context_add_class(context, name.c_str());
    g_object_set_data_full(G_OBJECT(widget), rule.data_key, g_strdup(name.c_str()), g_free);
    if (rule.property == kBackground.property)
        g_object_set_data_full(G_OBJECT(widget), "tcc-background", g_strdup(colour), g_free);
}

struct Line {
    double x1, y1, x2, y2;
};

gboolean on_separator_draw(GtkWidget*, cairo_t* cr, gpointer data)
{
    const auto* l = static_cast<const Line*>(data);
    cairo_save(cr);
    draw_separator(cr, l->x1, l->y1, l->x2, l->y2);
    cairo_restore(cr);
    return FALSE;
}

}  // namespace

GObject* builder_object(GtkBuilder* builder, const char* id)
{
    if (!builder || !id)
        return nullptr;
    GObject* object = gtk_builder_get_object(builder, id);
    if (!object)
        g_warning("Could not find widget %s", id);
    return object;
}

GtkWidget* builder_widget(GtkBuilder* builder, const char* id)
{
    GObject* object = builder_object(builder, id);
    if (object && !GTK_IS_WIDGET(object)) {
        g_warning("Object %s is not a widget", id);
        return nullptr;
    }
    return object ? GTK_WIDGET(object) : nullptr;
}

GdkPixbuf* home_icon(const char* name, const char* path)
{
    if (!name || !path)
        return nullptr;
    g_autofree char* key = g_strconcat("/org/tarvo/control-center/home-icons/", name, nullptr);
    g_autofree char* png_key = g_strconcat(key, ".png", nullptr);
    g_autoptr(GBytes) png = g_resources_lookup_data(png_key, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    g_autofree char* file = nullptr;
    gsize file_size = 0;
    if (!png || !g_file_get_contents(path, &file, &file_size, nullptr) ||
        file_size != g_bytes_get_size(png) ||
        memcmp(file, g_bytes_get_data(png, nullptr), file_size) != 0)
        return nullptr;
    g_autoptr(GBytes) data = g_resources_lookup_data(key, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    // Two 32-bit little-endian numbers, width and height, then RGBA rows
    // (data/icons/icon-pixels.py).
    gsize size = 0;
    const auto* bytes = static_cast<const guint8*>(data ? g_bytes_get_data(data, &size) : nullptr);
    if (!bytes || size < 8)
        return nullptr;
    guint32 width = GUINT32_FROM_LE(*reinterpret_cast<const guint32*>(bytes));
    guint32 height = GUINT32_FROM_LE(*reinterpret_cast<const guint32*>(bytes + 4));
    if (width == 0 || height == 0 || width > 1024 || height > 1024 ||
        size != 8 + gsize(width) * height * 4)
        return nullptr;
    g_autoptr(GBytes) pixels = g_bytes_new_from_bytes(data, 8, size - 8);
    return gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, int(width), int(height),
                                     int(width) * 4);
}

void use_list_style(GtkWidget* combo)
{
    static GtkCssProvider* list_style = [] {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            provider, "combobox { -GtkComboBox-appears-as-list: true; }", -1, nullptr);
        return provider;
    }();
    if (combo)
        gtk_style_context_add_provider(gtk_widget_get_style_context(combo),
                                       GTK_STYLE_PROVIDER(list_style),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void set_widget_background(GtkWidget* widget, const char* colour)
{
    set_colour(widget, kBackground, colour);
}

void set_widget_foreground(GtkWidget* widget, const char* colour)
{
    set_colour(widget, kForeground, colour);
}

void prepare_foreground(const char* colour)
{
    if (colour)
        colour_class(kForeground, colour);
}

const char* widget_background(GtkWidget* widget)
{
    return widget ? static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "tcc-background"))
                  : nullptr;
}

void draw_separator(cairo_t* cr, double x1, double y1, double x2, double y2)
{
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 0.2);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void connect_separator(GtkWidget* widget, double x1, double y1, double x2, double y2)
{
    if (!widget)
        return;
    auto* line = new Line{x1, y1, x2, y2};
    g_signal_connect_data(widget, "draw", G_CALLBACK(on_separator_draw), line,
                          [](gpointer data, GClosure*) { delete static_cast<Line*>(data); },
                          GConnectFlags(0));
}

void cancel_after_first_frame(AfterFirstFrame& pending)
{
    g_clear_handle_id(&pending.idle_id, g_source_remove);
    if (pending.window) {
        g_clear_signal_handler(&pending.draw_id, pending.window);
        g_object_remove_weak_pointer(G_OBJECT(pending.window),
                                     reinterpret_cast<gpointer*>(&pending.window));
        pending.window = nullptr;
    }
    pending.draw_id = 0;
}

void run_after_first_frame(AfterFirstFrame& pending, GtkWidget* window, int priority,
                           GSourceFunc work)
{
    cancel_after_first_frame(pending);
    if (!window || !work)
        return;
    pending.window = window;
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&pending.window));
    pending.priority = priority;
    pending.work = work;
    auto on_draw = +[](GtkWidget* widget, cairo_t*, gpointer data) -> gboolean {
        auto* p = static_cast<AfterFirstFrame*>(data);
        g_clear_signal_handler(&p->draw_id, widget);
        if (!p->idle_id)
            p->idle_id = g_idle_add_full(p->priority, p->work, nullptr, nullptr);
        return FALSE;
    };
    pending.draw_id = g_signal_connect_after(window, "draw", G_CALLBACK(on_draw), &pending);
}

}  // namespace tcc
