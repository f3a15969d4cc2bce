#include "default-applications.h"

#include <gio/gdesktopappinfo.h>
#include <glib/gi18n.h>

#include <map>
#include <string>

#include "panels/default-applications/default-app-types.h"
#include "shell/ui-util.h"

using tcc::default_apps::Choice;
using tcc::default_apps::ChoiceInfo;

// Its address must not change while combos are set, because set_combo() registers addresses inside
// the record as weak pointers. default_app_destory() empties the record but does not free it.
DefaultAppCapplet* capplet = nullptr;

namespace {

// Icon sizes: rows are filled with 25-pixel pictures; a theme change reloads
// them at the height of the picture cell.
// Icons are loaded at the size of their cell, whatever size the theme has
// them in, so that every name of a combo starts at the same place.
constexpr int kPictureCellSize = 22;

// The heading lines under net_label, media_label and sys_label.
constexpr double kLineX1 = 15, kLineX2 = 800, kLineY = 21;

using ChangedHandler = void (*)(GtkComboBox*, gpointer);
// Indexed by the value of Choice, so the order must be that of the enum; a swapped pair would set
// defaults for the wrong content types.
constexpr ChangedHandler kHandlers[DEFAULT_APP_CHOICES] = {
    web_combo_changed_cb,   mail_combo_changed_cb, media_combo_changed_cb,
    video_combo_changed_cb, image_combo_changed_cb, text_combo_changed_cb,
    file_combo_changed_cb,
};

// The enumerator's value is the index into combos, apps and kHandlers, so reordering Choice means
// reordering kHandlers too.
std::size_t index_of(Choice choice)
{
    return static_cast<std::size_t>(choice);
}

// Stores a combo in its slot and lets GObject clear the slot when the widget dies. Passing null
// just empties the slot.
void set_combo(std::size_t i, GtkWidget* combo)
{
    // The old widget's weak pointer goes first: left registered, its later death would clear a
    // slot that by then holds another combo.
    GtkWidget** slot = &capplet->combos[i];
    if (*slot)
        g_object_remove_weak_pointer(G_OBJECT(*slot), reinterpret_cast<gpointer*>(slot));
    *slot = combo;
    if (combo)
        g_object_add_weak_pointer(G_OBJECT(combo), reinterpret_cast<gpointer*>(slot));
}

// The lists own a reference to each application. Resetting the heads to null makes a second call
// harmless and lets apply_choice() see an empty list.
void free_lists()
{
    for (GList*& list : capplet->apps) {
        g_list_free_full(list, g_object_unref);
        list = nullptr;
    }
}

void disconnect_theme()
{
    if (capplet->icon_theme) {
        g_clear_signal_handler(&capplet->theme_changed_id, capplet->icon_theme);
        g_object_unref(capplet->icon_theme);
    }
    capplet->icon_theme = nullptr;
    capplet->theme_changed_id = 0;
}

// The browsers whose desktop file is one of the hidden ones are dropped.
GList* remove_hidden_browsers(GList* list)
{
    GList* link = list;
    while (link) {
        // Read before the link may be deleted below.
        GList* next = link->next;
        const char* file = G_IS_DESKTOP_APP_INFO(link->data)
                               ? g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(link->data))
                               : nullptr;
        // Entries that are not desktop files, or that have no file name, are kept.
        if (file && tcc::default_apps::is_hidden_browser(file)) {
            g_print("%s\n", file);
            // g_list_delete_link() frees the link alone, so the list's reference to the
            // application is given up here. The file name belongs to the application and is
            // therefore printed before this.
            g_object_unref(link->data);
            list = g_list_delete_link(list, link);
        }
        link = next;
    }
    // The head changes when the first entry is dropped, so the caller must go on with the returned
    // list.
    return list;
}

// A combo's accessible name is its choice unless it has one of its own: it
// takes its label's ("Web browser"), so that a screen reader says what it
// chooses rather than what is chosen.
void name_after_label(GtkWidget* combo)
{
    g_autoptr(GList) labels = gtk_widget_list_mnemonic_labels(combo);
    if (!labels || !GTK_IS_LABEL(labels->data))
        return;
    std::string name = gtk_label_get_text(GTK_LABEL(labels->data));
    while (!name.empty() && (name.back() == ':' || name.back() == ' '))
        name.pop_back();
    if (AtkObject* accessible = gtk_widget_get_accessible(combo))
        atk_object_set_name(accessible, name.c_str());
}

// Pictures by icon name while the combos are filled: an application listed
// in several combos has its icon loaded once.
class PictureCache {
public:
    ~PictureCache()
    {
        for (auto& [name, pixbuf] : pictures_)
            g_clear_object(&pixbuf);
    }
    GdkPixbuf* load(GtkIconTheme* theme, const char* name, GtkIconLookupFlags flags)
    {
        auto [it, added] = pictures_.try_emplace(name, nullptr);
        if (added && theme)
            it->second = gtk_icon_theme_load_icon(theme, name, kPictureCellSize, flags, nullptr);
        return it->second;
    }

private:
    std::map<std::string, GdkPixbuf*> pictures_;
};

// The cache of the fill that is running (show_dialog()), or none.
PictureCache* g_fill_cache = nullptr;

// The text form of an application's icon, or "binary" when it has none.
char* icon_name_of(GAppInfo* app)
{
    // An icon that has no text form also ends up as "binary". The result is a new string in either
    // case, which the caller frees.
    GIcon* icon = g_app_info_get_icon(app);
    char* name = icon ? g_icon_to_string(icon) : nullptr;
    return name ? name : g_strdup("binary");
}

// Makes the application at the combo's active row the default for every
// content type of the choice.
void apply_choice(GtkComboBox* combo, Choice choice)
{
    if (!capplet || !combo)
        return;
    // The active row is -1 when nothing is selected. The length test also covers a combo that
    // outlives its list: after default_app_destory() the length is 0 and no row passes.
    int active = gtk_combo_box_get_active(combo);
    GList* list = capplet->apps[index_of(choice)];
    if (active < 0 || guint(active) >= g_list_length(list))
        return;
    GAppInfo* app = G_APP_INFO(g_list_nth_data(list, guint(active)));
    for (std::string_view type : tcc::default_apps::choice_info(choice).set_types) {
        // A string_view need not end in a null byte, which GIO's C strings require.
        std::string content_type(type);
        // Declared inside the loop so that each type starts with a null error; a type that fails
        // does not keep the following ones from being set.
        g_autoptr(GError) error = nullptr;
        if (!g_app_info_set_as_default_for_type(app, content_type.c_str(), &error))
            g_debug("Could not make %s the default for %s: %s", g_app_info_get_id(app),
                    content_type.c_str(), error->message);
    }
}

}  // namespace

extern "C" {

void add_default_app(GtkBuilder* builder)
{
    g_warning("add_default_app");
    if (!capplet)
        capplet = g_new0(DefaultAppCapplet, 1);
    show_dialog(builder);
}

// Drops the lists, the theme and the weak pointers but leaves the record allocated, so
// show_dialog() can fill it again.
void default_app_destory(void)
{
    if (!capplet)
        return;
    free_lists();
    // The handler's data is the shell's builder, which goes away after the
    // tear-down.
    disconnect_theme();
    for (std::size_t i = 0; i < DEFAULT_APP_CHOICES; i++)
        set_combo(i, nullptr);
}

void show_dialog(GtkBuilder* builder)
{
    if (!capplet)
        capplet = g_new0(DefaultAppCapplet, 1);
    const auto choices = tcc::default_apps::choices();

    for (const ChoiceInfo& info : choices) {
        std::string id(info.combo_id);
        set_combo(index_of(info.choice), tcc::builder_widget(builder, id.c_str()));
    }
    // The terminal choice is not offered.
    tcc::builder_widget(builder, "terminal_combobox");
    if (GtkWidget* box = tcc::builder_widget(builder, "hbox23")) {
        gtk_widget_set_no_show_all(box, TRUE);
        gtk_widget_hide(box);
    }

    disconnect_theme();
    if (GtkIconTheme* theme = gtk_icon_theme_get_default()) {
        capplet->icon_theme = GTK_ICON_THEME(g_object_ref(theme));
        capplet->theme_changed_id =
            g_signal_connect(theme, "changed", G_CALLBACK(theme_changed_cb), builder);
        theme_changed_cb(theme, builder);
    } else {
        g_warning("No icon theme: the applications are listed without pictures");
    }

    free_lists();
    for (const ChoiceInfo& info : choices) {
        std::string type(info.fill_type);
        GList* list = g_app_info_get_all_for_type(type.c_str());
        if (info.choice == Choice::WebBrowser)
            list = remove_hidden_browsers(list);
        capplet->apps[index_of(info.choice)] = list;
    }

    PictureCache cache;
    g_fill_cache = &cache;
    for (const ChoiceInfo& info : choices) {
        std::size_t i = index_of(info.choice);
        std::string type(info.fill_type);
        fill_combo_box(capplet->icon_theme, capplet->combos[i], capplet->apps[i], type.c_str());
    }
    g_fill_cache = nullptr;

    for (std::size_t i = 0; i < DEFAULT_APP_CHOICES; i++) {
        GtkWidget* combo = capplet->combos[i];
        if (!combo)
            continue;
        name_after_label(combo);
        g_signal_handlers_disconnect_by_func(combo, reinterpret_cast<gpointer>(kHandlers[i]),
                                             nullptr);
        g_signal_connect(combo, "changed", G_CALLBACK(kHandlers[i]), nullptr);
    }

    for (const char* id : {"net_label", "media_label", "sys_label"})
        tcc::connect_separator(tcc::builder_widget(builder, id), kLineX1, kLineY, kLineX2, kLineY);
}

void fill_combo_box(GtkIconTheme* theme, GtkWidget* combo, GList* app_list,
                    const char* content_type)
{
    if (!combo || !GTK_IS_COMBO_BOX(combo))
        return;
    g_autoptr(GAppInfo) current = content_type
                                      ? g_app_info_get_default_for_type(content_type, FALSE)
                                      : nullptr;

    g_autoptr(GtkListStore) store =
        gtk_list_store_new(DEFAULT_APP_N_COLS, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_STRING,
                           G_TYPE_STRING);
    gtk_combo_box_set_model(GTK_COMBO_BOX(combo), GTK_TREE_MODEL(store));

    GtkCellLayout* layout = GTK_CELL_LAYOUT(combo);
    gtk_cell_layout_clear(layout);
    GtkCellRenderer* picture = gtk_cell_renderer_pixbuf_new();
    gtk_cell_renderer_set_fixed_size(picture, kPictureCellSize, kPictureCellSize);
    gtk_cell_layout_pack_start(layout, picture, FALSE);
    gtk_cell_layout_add_attribute(layout, picture, "pixbuf", DEFAULT_APP_COL_PIXBUF);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    gtk_cell_layout_pack_start(layout, text, TRUE);
    gtk_cell_layout_add_attribute(layout, text, "text", DEFAULT_APP_COL_NAME);

    const auto flags = GtkIconLookupFlags(GTK_ICON_LOOKUP_NO_SVG | GTK_ICON_LOOKUP_FORCE_SIZE);
    PictureCache own;
    PictureCache* cache = g_fill_cache ? g_fill_cache : &own;
    int i = 0;
    for (GList* l = app_list; l; l = l->next, i++) {
        GAppInfo* app = G_APP_INFO(l->data);
        g_autofree char* icon_name = icon_name_of(app);
        GdkPixbuf* pixbuf = cache->load(theme, icon_name, flags);
        GtkTreeIter iter;
        gtk_list_store_append(store, &iter);
        gtk_list_store_set(store, &iter, DEFAULT_APP_COL_PIXBUF, pixbuf, DEFAULT_APP_COL_NAME,
                           g_app_info_get_display_name(app), DEFAULT_APP_COL_ID,
                           g_app_info_get_id(app), DEFAULT_APP_COL_ICON_NAME, icon_name, -1);
        if (current && g_app_info_equal(app, current))
            gtk_combo_box_set_active(GTK_COMBO_BOX(combo), i);
    }
    // An empty combo would show nothing, and the keyboard would pass it by:
    // it says so in a row of its own, which chooses nothing.
    if (!app_list) {
        gtk_list_store_insert_with_values(store, nullptr, -1, DEFAULT_APP_COL_NAME,
                                          _("No application installed"), -1);
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    }
}

void theme_changed_cb(GtkIconTheme* theme, GtkBuilder*)
{
    if (!capplet || !theme)
        return;
    PictureCache cache;
    for (GtkWidget* combo : capplet->combos) {
        if (!combo)
            continue;
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
        if (!GTK_IS_LIST_STORE(model))
            continue;
        GtkTreeIter iter;
        for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
             more = gtk_tree_model_iter_next(model, &iter)) {
            g_autofree char* icon_name = nullptr;
            gtk_tree_model_get(model, &iter, DEFAULT_APP_COL_ICON_NAME, &icon_name, -1);
            if (!icon_name)
                continue;  // "No application installed" has no picture
            GdkPixbuf* pixbuf = cache.load(theme, icon_name, GTK_ICON_LOOKUP_FORCE_SIZE);
            if (!pixbuf) {
                g_warning("pixbuf ==NULL");
                continue;
            }
            gtk_list_store_set(GTK_LIST_STORE(model), &iter, DEFAULT_APP_COL_PIXBUF, pixbuf, -1);
        }
    }
}

// The choice is fixed in each of these handlers, so they need no user data and are connected with
// null.
void web_combo_changed_cb(GtkComboBox* combo, gpointer)
{
    apply_choice(combo, Choice::WebBrowser);
}

void mail_combo_changed_cb(GtkComboBox* combo, gpointer)
{
    apply_choice(combo, Choice::MailReader);
}

void media_combo_changed_cb(GtkComboBox* combo, gpointer)
{
    apply_choice(combo, Choice::MediaPlayer);
}

void video_combo_changed_cb(GtkComboBox* combo, gpointer)
{
    apply_choice(combo, Choice::Video);
}

void image_combo_changed_cb(GtkComboBox* combo, gpointer)
{
    apply_choice(combo, Choice::Image);
}

void text_combo_changed_cb(GtkComboBox* combo, gpointer)
{
    apply_choice(combo, Choice::Text);
}

void file_combo_changed_cb(GtkComboBox* combo, gpointer)
{
    apply_choice(combo, Choice::FileManager);
}

}  // extern "C"
