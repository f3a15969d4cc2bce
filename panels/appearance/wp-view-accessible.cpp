/*
 * Gives the items of a marked icon view accessible names. wp_view_accessible_name_items stores a
 * naming function and its data on the view and, at its first call, makes GtkIconView use the
 * accessible type defined here. That type's ref_child fetches the function from the view when a
 * client asks for an item.
 */
#include "wp-view-accessible.h"

namespace {

constexpr const char* kNameFunc = "tcc-wp-item-name-func";
constexpr const char* kNameData = "tcc-wp-item-name-data";

}  // namespace

struct _TccWpViewAccessible {
    GtkIconViewAccessible parent;
};

G_DEFINE_TYPE(TccWpViewAccessible, tcc_wp_view_accessible, GTK_TYPE_ICON_VIEW_ACCESSIBLE)

namespace {

// Items are made when a client first asks for them, and kept: each is named
// once, from its row at that moment.
AtkObject* ref_child(AtkObject* accessible, gint index)
{
    AtkObject* child =
        ATK_OBJECT_CLASS(tcc_wp_view_accessible_parent_class)->ref_child(accessible, index);
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
    // A name that is already there is kept. The reference from the parent class goes on to the
    // caller on each path.
    if (!child || !widget || child->name)
        return child;
    auto name_of = reinterpret_cast<tcc::wp::ItemNameFunc>(
        g_object_get_data(G_OBJECT(widget), kNameFunc));
    GtkTreeModel* model = gtk_icon_view_get_model(GTK_ICON_VIEW(widget));
    GtkTreeIter iter;
    // With a null parent this finds a top-level row, so the item's index serves as the row number.
    if (name_of && model && gtk_tree_model_iter_nth_child(model, &iter, nullptr, index)) {
        g_autofree char* name =
            name_of(model, &iter, g_object_get_data(G_OBJECT(widget), kNameData));
        if (name)
            atk_object_set_name(child, name);
    }
    return child;
}

}  // namespace

static void tcc_wp_view_accessible_class_init(TccWpViewAccessibleClass* klass)
{
    ATK_OBJECT_CLASS(klass)->ref_child = ref_child;
}

static void tcc_wp_view_accessible_init(TccWpViewAccessible*) {}

namespace tcc::wp {

void wp_view_accessible_name_items(GtkIconView* view, ItemNameFunc name, gpointer data)
{
    g_return_if_fail(GTK_IS_ICON_VIEW(view));
    // The accessible type belongs to the widget class, so setting it once per process is enough.
    static bool installed = [] {
        gtk_widget_class_set_accessible_type(
            GTK_WIDGET_CLASS(g_type_class_ref(GTK_TYPE_ICON_VIEW)), TCC_TYPE_WP_VIEW_ACCESSIBLE);
        return true;
    }();
    (void)installed;
    // Stored without a destroy function: data stays the caller's and must live as long as the view
    // can be asked for names.
    g_object_set_data(G_OBJECT(view), kNameFunc, reinterpret_cast<gpointer>(name));
    g_object_set_data(G_OBJECT(view), kNameData, data);
}

}  // namespace tcc::wp
