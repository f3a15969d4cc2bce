#include "value-text.h"

#include <glib/gi18n.h>
#include <gtk/gtk-a11y.h>

#include <cmath>

namespace tcc {

namespace {

constexpr char kTextKey[] = "tcc-value-text";

struct Patched {
    void (*original)(AtkValue*, gdouble*, gchar**) = nullptr;
};

Patched& range_patch()
{
    static Patched p;
    return p;
}

Patched& spin_patch()
{
    static Patched p;
    return p;
}

const ValueText* text_of(GtkWidget* widget)
{
    return widget ? static_cast<const ValueText*>(g_object_get_data(G_OBJECT(widget), kTextKey))
                  : nullptr;
}

double current_value(GtkWidget* widget)
{
    if (GTK_IS_RANGE(widget))
        return gtk_range_get_value(GTK_RANGE(widget));
    if (GTK_IS_SPIN_BUTTON(widget))
        return gtk_spin_button_get_value(GTK_SPIN_BUTTON(widget));
    return 0;
}

void value_and_text(const Patched& patch, AtkValue* obj, gdouble* value, gchar** text)
{
    if (patch.original)
        patch.original(obj, value, text);
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(obj));
    const ValueText* format = text_of(widget);
    if (!format || !*format)
        return;
    if (text) {
        g_free(*text);
        *text = g_strdup((*format)(current_value(widget)).c_str());
    }
}

void range_value_and_text(AtkValue* obj, gdouble* value, gchar** text)
{
    value_and_text(range_patch(), obj, value, text);
}

void spin_value_and_text(AtkValue* obj, gdouble* value, gchar** text)
{
    value_and_text(spin_patch(), obj, value, text);
}

// GTK's accessibles of ranges and spin buttons give no text with their
// value; their AtkValue implementation is wrapped once, for the whole run.
void patch(GType type, Patched& patched, void (*wrapper)(AtkValue*, gdouble*, gchar**))
{
    if (patched.original)
        return;
    auto* klass = static_cast<GObjectClass*>(g_type_class_ref(type));
    auto* iface = static_cast<AtkValueIface*>(g_type_interface_peek(klass, ATK_TYPE_VALUE));
    if (iface && iface->get_value_and_text != wrapper) {
        patched.original = iface->get_value_and_text;
        iface->get_value_and_text = wrapper;
    }
}

void free_text(gpointer data)
{
    delete static_cast<ValueText*>(data);
}

}  // namespace

void set_value_text(GtkWidget* widget, ValueText text)
{
    if (!widget)
        return;
    patch(GTK_TYPE_RANGE_ACCESSIBLE, range_patch(), range_value_and_text);
    patch(GTK_TYPE_SPIN_BUTTON_ACCESSIBLE, spin_patch(), spin_value_and_text);
    g_object_set_data_full(G_OBJECT(widget), kTextKey, new ValueText(std::move(text)), free_text);
}

std::string value_text(GtkWidget* widget)
{
    const ValueText* format = text_of(widget);
    return format && *format ? (*format)(current_value(widget)) : std::string();
}

ValueText percent_of(double full)
{
    return [full](double value) {
        long percent = full > 0 ? std::lround(value * 100.0 / full) : 0;
        // TRANSLATORS: a volume or level as read by a screen reader
        g_autofree char* text = g_strdup_printf(_("%ld %%"), percent);
        return std::string(text);
    };
}

ValueText with_unit(const char* unit, int digits)
{
    std::string u = unit ? unit : "";
    return [u, digits](double value) {
        g_autofree char* text = g_strdup_printf("%.*f %s", digits, value, u.c_str());
        return std::string(text);
    };
}

}  // namespace tcc
