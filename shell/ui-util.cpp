#include "ui-util.h"

#include <map>
#include <string>

namespace tcc {

namespace {

struct ColourRule {
    const char* quark_name;
    const char* property;
};

constexpr ColourRule kBackground{"tcc-background-provider", "background-color"};
constexpr ColourRule kForeground{"tcc-foreground-provider", "color"};

GtkCssProvider* provider_for(const ColourRule& rule, const char* colour)
{
    // One provider per rule and colour for the whole run.
    static std::map<std::string, GtkCssProvider*> providers;
    std::string key = std::string(rule.property) + ":" + colour;
    auto it = providers.find(key);
    if (it != providers.end())
        return it->second;
    GtkCssProvider* provider = gtk_css_provider_new();
    g_autofree char* css = g_strdup_printf("* { %s: %s; %s }", rule.property, colour,
                                           rule.property == kBackground.property
                                               ? "background-image: none;" : "");
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    providers.emplace(key, provider);
    return provider;
}

void set_colour(GtkWidget* widget, const ColourRule& rule, const char* colour)
{
    if (!widget || !colour)
        return;
    GtkStyleContext* context = gtk_widget_get_style_context(widget);
    GQuark quark = g_quark_from_static_string(rule.quark_name);
    if (auto* old = static_cast<GtkStyleProvider*>(g_object_get_qdata(G_OBJECT(widget), quark)))
        gtk_style_context_remove_provider(context, old);
    GtkCssProvider* provider = provider_for(rule, colour);
    gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_qdata(G_OBJECT(widget), quark, provider);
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

void set_widget_background(GtkWidget* widget, const char* colour)
{
    set_colour(widget, kBackground, colour);
}

void set_widget_foreground(GtkWidget* widget, const char* colour)
{
    set_colour(widget, kForeground, colour);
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

}  // namespace tcc
