#include "value-text.h"

#include <glib/gi18n.h>
#include <gtk/gtk-a11y.h>

#include <cmath>
#include <map>

namespace tcc {

namespace {

constexpr char kTextKey[] = "tcc-value-text";

using ValueAndText = void (*)(AtkValue*, gdouble*, gchar**);

// The toolkit's own get_value_and_text of each accessible class that was
// wrapped.  Each class keeps its own copy of the interface (a scale's
// accessible has one apart from a range's), so the class of the widget's
// accessible is the one wrapped.
std::map<GType, ValueAndText>& originals()
{
    static std::map<GType, ValueAndText> table;
    return table;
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

void value_and_text(AtkValue* obj, gdouble* value, gchar** text)
{
    // The nearest wrapped class the object is an instance of.
    for (GType type = G_OBJECT_TYPE(obj); type; type = g_type_parent(type)) {
        auto found = originals().find(type);
        if (found != originals().end() && found->second) {
            found->second(obj, value, text);
            break;
        }
    }
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(obj));
    const ValueText* format = text_of(widget);
    if (!format || !*format || !text)
        return;
    g_free(*text);
    *text = g_strdup((*format)(current_value(widget)).c_str());
}

// GTK's accessibles of ranges and spin buttons give no text with their
// value: the value interface of the widget's accessible class is wrapped,
// once per class, for the whole run.
void wrap(GtkWidget* widget)
{
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    if (!accessible || !ATK_IS_VALUE(accessible))
        return;
    GType type = G_OBJECT_TYPE(accessible);
    if (originals().count(type))
        return;
    auto* iface = static_cast<AtkValueIface*>(
        g_type_interface_peek(G_OBJECT_GET_CLASS(accessible), ATK_TYPE_VALUE));
    if (!iface)
        return;
    if (iface->get_value_and_text == value_and_text) {
        originals()[type] = nullptr;  // inherited from a wrapped parent
        return;
    }
    originals()[type] = iface->get_value_and_text;
    iface->get_value_and_text = value_and_text;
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
    wrap(widget);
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
