// The layout chooser: a layout, or a layout with a variant, picked by country
// or by language from the keyboard catalogue, with a drawing of the keyboard
// that can be printed.
#include "mate-keyboard-properties-xkb.h"

#include <glib/gi18n.h>
#include <libmatekbd/matekbd-keyboard-drawing.h>

#include <cstring>
#include <string>

#include "config.h"
#include "shell/ui-util.h"

extern "C" {
#include <libmatekbd/matekbd-util.h>
}

namespace {

constexpr const char* kChooserFile = "mate-keyboard-properties-layout-chooser.ui";
// This path is relative, so it resolves against the working directory of the process. It is tried
// after the file under UIDIR could not be loaded.
constexpr const char* kChooserFallback = "../panels/keyboard/mate-keyboard-properties-layout-chooser.ui";

// The country and language names share column 3 on purpose. A group list holds either countries or
// languages, so fill_variants can read the code from the same column for both. Group rows leave
// the XKB id column unset, and variant rows leave column 3 unset.
enum { COMBO_BOX_MODEL_COL_SORT, COMBO_BOX_MODEL_COL_VISIBLE, COMBO_BOX_MODEL_COL_XKB_ID,
       COMBO_BOX_MODEL_COL_COUNTRY_DESC, COMBO_BOX_MODEL_COL_LANGUAGE_DESC = 3 };

// Key label positions of the preview: the four levels of the first group.
MatekbdKeyboardDrawingGroupLevel groupsLevels[] = {{0, 1}, {0, 3}, {0, 0}, {0, 2}};
// The drawing takes an array of pointers rather than the pairs themselves. Both arrays have static
// lifetime, so they outlive any drawing that refers to them.
MatekbdKeyboardDrawingGroupLevel* pGroupsLevels[] = {groupsLevels, groupsLevels + 1,
                                                     groupsLevels + 2, groupsLevels + 3};

GtkWidget* chooser_widget(GtkBuilder* chooser, const char* id)
{
    return tcc::builder_widget(chooser, id);
}

GtkListStore* new_store()
{
    // The four string columns must match the highest enum value, 3. The caller owns the returned
    // reference and drops it once a combo box holds its own.
    return gtk_list_store_new(4, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
}

void sort_by_description(GtkListStore* store)
{
    // Called after the rows are inserted, so the sorting is done once instead of at each
    // insertion. From then on a row index counts in sorted order, which matters to the calls that
    // select a row by number.
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), COMBO_BOX_MODEL_COL_SORT,
                                         GTK_SORT_ASCENDING);
}

void add_markup_cell(GtkComboBox* combo)
{
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), renderer, TRUE);
    // The visible column is rendered as Pango markup, so whatever goes into it must be escaped
    // first. The sort column keeps the plain text.
    gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(combo), renderer, "markup",
                                   COMBO_BOX_MODEL_COL_VISIBLE, nullptr);
}

// One row of the country or language list.
void add_group_item(XklConfigRegistry*, const XklConfigItem* item, gpointer data)
{
    auto* store = static_cast<GtkListStore*>(data);
    g_autofree char* description = xci_desc_to_utf8(item);
    g_autofree char* markup = g_markup_escape_text(description, -1);
    // The item name goes into column 3 because it is the code that fill_variants later hands to
    // the variant enumerator. The store copies the strings, so the local ones may be freed on
    // return.
    gtk_list_store_insert_with_values(store, nullptr, -1, COMBO_BOX_MODEL_COL_SORT, description,
                                      COMBO_BOX_MODEL_COL_VISIBLE, markup,
                                      COMBO_BOX_MODEL_COL_COUNTRY_DESC, item->name, -1);
}

// One row of a variant list: a layout, or a layout with a variant.
void add_variant_item(XklConfigRegistry*, const XklConfigItem* layout,
                      const XklConfigItem* variant, gpointer data)
{
    auto* store = static_cast<GtkListStore*>(data);
    // Without a variant the row stands for the layout itself, and its id is the bare layout name.
    if (!variant) {
        g_autofree char* description = xci_desc_to_utf8(layout);
        g_autofree char* markup = g_markup_escape_text(description, -1);
        gtk_list_store_insert_with_values(store, nullptr, -1, COMBO_BOX_MODEL_COL_SORT,
                                          description, COMBO_BOX_MODEL_COL_VISIBLE, markup,
                                          COMBO_BOX_MODEL_COL_XKB_ID, layout->name, -1);
        return;
    }
    // Neither this string nor the formatted one below is freed here. The id stays in use until the
    // insertion at the end, where the store copies it.
    const char* id = matekbd_keyboard_config_merge_items(layout->name, variant->name);
    // The catalogue handed over both items: their descriptions are the ones
    // a look-up of the id would find, without searching the catalogue again.
    const char* full = matekbd_keyboard_config_format_full_layout(layout->description,
                                                                  variant->description);
    // Stripping works in place, so it needs a private copy. It returns the pointer it was given,
    // which lets the automatic free release that same block. If no full description comes back,
    // the id is shown instead.
    g_autofree char* description = g_strstrip(g_strdup(full ? full : id));
    g_autofree char* escaped = g_markup_escape_text(description, -1);
    // Only the presence of this property counts, not its value. The italic tags are added after
    // escaping, since escaping them too would show them as literal text.
    bool extra = g_object_get_data(G_OBJECT(variant), XCI_PROP_EXTRA_ITEM) != nullptr;
    g_autofree char* markup = extra ? g_strdup_printf("<i>%s</i>", escaped) : g_strdup(escaped);
    gtk_list_store_insert_with_values(store, nullptr, -1, COMBO_BOX_MODEL_COL_SORT, description,
                                      COMBO_BOX_MODEL_COL_VISIBLE, markup,
                                      COMBO_BOX_MODEL_COL_XKB_ID, id, -1);
}

using VariantEnumerator = void (*)(XklConfigRegistry*, const gchar*, XklTwoConfigItemsProcessFunc,
                                   gpointer);

// Rebuilds one variant list from the active row of its group list. A new store replaces the old
// one, so no rows of the previous country or language remain. With no registry, no active group or
// no code, the store stays empty, the selection becomes -1 and the buttons end up disabled.
void fill_variants(GtkComboBox* groups, GtkBuilder* chooser, const char* variants_id,
                   VariantEnumerator enumerate)
{
    GtkWidget* variants = chooser_widget(chooser, variants_id);
    if (!variants)
        return;
    g_autoptr(GtkListStore) store = new_store();
    GtkTreeIter iter;
    if (config_registry && gtk_combo_box_get_active_iter(groups, &iter)) {
        g_autofree char* code = nullptr;
        gtk_tree_model_get(gtk_combo_box_get_model(groups), &iter,
                           COMBO_BOX_MODEL_COL_COUNTRY_DESC, &code, -1);
        if (code)
            enumerate(config_registry, code, add_variant_item, store);
    }
    sort_by_description(store);
    gtk_combo_box_set_model(GTK_COMBO_BOX(variants), GTK_TREE_MODEL(store));
    // Selecting a row emits "changed" on the variant list, whose handler refreshes the preview and
    // buttons as well. The explicit calls below therefore just repeat that work.
    gtk_combo_box_set_active(GTK_COMBO_BOX(variants), 0);
    xkb_layout_preview_update(chooser);
    xkb_layout_chooser_enable_disable_buttons(chooser);
}

GtkWidget* current_variants(GtkBuilder* chooser)
{
    GtkWidget* notebook = chooser_widget(chooser, "choosers_nb");
    // Page 0 is the country page and any other page is the language page. A missing notebook
    // counts as page 0, so the country list still works without tabs.
    int page = notebook ? gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook)) : 0;
    return chooser_widget(chooser, page == 0 ? "xkb_country_variants_available"
                                             : "xkb_language_variants_available");
}

void save_position(GtkDialog* dialog)
{
    // The dialog must still exist when this runs, so it is called from the response handler and
    // not after the dialog is destroyed. xkb_layout_choose reads the rectangle back the next time
    // it opens.
    GdkRectangle rect;
    gtk_window_get_position(GTK_WINDOW(dialog), &rect.x, &rect.y);
    gtk_window_get_size(GTK_WINDOW(dialog), &rect.width, &rect.height);
    matekbd_preview_save_position(&rect);
}

bool contains(GSList* list, const char* id)
{
    // Compares the ids as whole strings, so a layout and the same layout with a variant count as
    // different entries.
    return g_slist_find_custom(list, id, reinterpret_cast<GCompareFunc>(g_strcmp0)) != nullptr;
}

GtkWindow* keyboard_window(GtkBuilder* dialog)
{
    // The page lives in the main window; an own keyboard window wins when
    // the interface has one.
    GObject* own = dialog ? gtk_builder_get_object(dialog, "keyboard_dialog") : nullptr;
    if (own && GTK_IS_WINDOW(own))
        return GTK_WINDOW(own);
    GObject* list = dialog ? gtk_builder_get_object(dialog, "xkb_layouts_selected") : nullptr;
    // For a widget that is not inside a window, GTK returns its topmost ancestor, which need not
    // be a window. That is why the type is tested before the cast.
    GtkWidget* top = list ? gtk_widget_get_toplevel(GTK_WIDGET(list)) : nullptr;
    return top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

constexpr char kTypedKey[] = "tcc-typed";

// Makes the first row whose name begins with `prefix` (in any case) active.
bool select_prefix(GtkComboBox* combo, const std::string& prefix)
{
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    g_autofree char* wanted = g_utf8_casefold(prefix.c_str(), -1);
    GtkTreeIter iter;
    for (bool ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* name = nullptr;
        gtk_tree_model_get(model, &iter, COMBO_BOX_MODEL_COL_SORT, &name, -1);
        g_autofree char* folded = g_utf8_casefold(name ? name : "", -1);
        if (g_str_has_prefix(folded, wanted)) {
            gtk_combo_box_set_active_iter(combo, &iter);
            return true;
        }
    }
    return false;
}

// Type-ahead on a closed country or language list: the letters typed so far
// select the first name that begins with them; a letter that continues no
// name starts a new search with itself.
gboolean type_ahead(GtkWidget* combo, GdkEventKey* event, gpointer)
{
    gunichar c = gdk_keyval_to_unicode(event->keyval);
    if (!c || !g_unichar_isprint(c) ||
        (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)))
        return FALSE;
    char letter[8] = {};
    g_unichar_to_utf8(c, letter);
    const char* before = static_cast<const char*>(g_object_get_data(G_OBJECT(combo), kTypedKey));
    std::string typed = std::string(before ? before : "") + letter;
    if (!select_prefix(GTK_COMBO_BOX(combo), typed)) {
        typed = letter;
        if (!select_prefix(GTK_COMBO_BOX(combo), typed))
            typed.clear();
    }
    g_object_set_data_full(G_OBJECT(combo), kTypedKey, g_strdup(typed.c_str()), g_free);
    return TRUE;
}

gboolean forget_typed(GtkWidget* combo, GdkEvent*, gpointer)
{
    g_object_set_data(G_OBJECT(combo), kTypedKey, nullptr);
    return FALSE;
}

// The country of the user's locale, upper case ("DE" for de_DE.UTF-8), or "".
std::string locale_country()
{
    for (const char* const* name = g_get_language_names(); *name; name++) {
        const char* underscore = strchr(*name, '_');
        if (!underscore)
            continue;
        std::string code;
        for (const char* p = underscore + 1; g_ascii_isalpha(*p); p++)
            code += g_ascii_toupper(*p);
        if (code.size() == 2)
            return code;
    }
    return "";
}

// Makes the row of the country with this code active; false if none has it.
bool select_code(GtkComboBox* combo, const std::string& code)
{
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    GtkTreeIter iter;
    for (bool ok = model && !code.empty() && gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* item = nullptr;
        gtk_tree_model_get(model, &iter, COMBO_BOX_MODEL_COL_COUNTRY_DESC, &item, -1);
        if (item && g_ascii_strcasecmp(item, code.c_str()) == 0) {
            gtk_combo_box_set_active_iter(combo, &iter);
            return true;
        }
    }
    return false;
}

// The saved size and place, kept on the monitor of the window the chooser
// belongs to.
void restore_position(GtkWindow* chooser, GtkWindow* parent)
{
    GdkRectangle* rect = matekbd_preview_load_position();
    if (!rect)
        return;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(chooser));
    GdkWindow* near = parent ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
    GdkMonitor* monitor = near ? gdk_display_get_monitor_at_window(display, near) : nullptr;
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area = {0, 0, G_MAXINT / 2, G_MAXINT / 2};
    if (monitor)
        gdk_monitor_get_workarea(monitor, &area);
    int width = MIN(rect->width, area.width);
    int height = MIN(rect->height, area.height);
    int x = CLAMP(rect->x, area.x, area.x + area.width - MAX(width, 1));
    int y = CLAMP(rect->y, area.y, area.y + area.height - MAX(height, 1));
    gtk_window_move(chooser, x, y);
    if (width > 0 && height > 0)
        gtk_window_resize(chooser, width, height);
    g_free(rect);
}

}  // namespace

extern "C" {

// Returns a new string that the caller frees. A description made only of blanks strips to an empty
// string, and the item's name is returned in its place, so such rows still have a label.
gchar* xci_desc_to_utf8(const XklConfigItem* ci)
{
    const char* description = ci->description;
    g_autofree char* stripped = g_strstrip(g_strdup(description));
    if (!stripped[0])
        return g_strdup(ci->name);
    // Taking the pointer out stops the automatic free from releasing the string being returned.
    return g_steal_pointer(&stripped);
}

void xkb_layout_chooser_available_country_changed(GtkComboBox* combo, GtkBuilder* chooser)
{
    fill_variants(combo, chooser, "xkb_country_variants_available",
                  xkl_config_registry_foreach_country_variant);
}

void xkb_layout_chooser_available_language_changed(GtkComboBox* combo, GtkBuilder* chooser)
{
    fill_variants(combo, chooser, "xkb_language_variants_available",
                  xkl_config_registry_foreach_language_variant);
}

void xkb_layout_chooser_available_variant_changed(GtkComboBox*, GtkBuilder* chooser)
{
    xkb_layout_preview_update(chooser);
    xkb_layout_chooser_enable_disable_buttons(chooser);
}

void xkb_layout_chooser_page_changed(GtkNotebook*, GtkWidget*, guint, GtkBuilder* chooser)
{
    xkb_layout_preview_update(chooser);
    xkb_layout_chooser_enable_disable_buttons(chooser);
}

// Looks only at the variant list on the current page, so it has to run again after a page switch
// as well as after a change of selection. An active index of -1 means that nothing is selected,
// and then both OK and printing are disabled.
void xkb_layout_chooser_enable_disable_buttons(GtkBuilder* chooser)
{
    GtkWidget* variants = current_variants(chooser);
    bool active = variants && gtk_combo_box_get_active(GTK_COMBO_BOX(variants)) != -1;
    GtkWidget* dialog = chooser_widget(chooser, "xkb_layout_chooser");
    if (dialog)
        gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_OK, active);
    if (GtkWidget* print = chooser_widget(chooser, "btnPrint"))
        gtk_widget_set_sensitive(print, active);
}

void xkb_layout_chooser_available_layouts_fill(GtkBuilder* chooser, const gchar* cblid,
                                               const gchar* cbvid,
                                               XklConfigRegistry* registry_enumerator,
                                               GCallback fill_func, GCallback combo_changed)
{
    GtkWidget* groups = chooser_widget(chooser, cblid);
    GtkWidget* variants = chooser_widget(chooser, cbvid);
    if (!groups || !variants)
        return;
    g_autoptr(GtkListStore) store = new_store();
    if (registry_enumerator) {
        using GroupEnumerator = void (*)(XklConfigRegistry*, XklConfigItemProcessFunc, gpointer);
        reinterpret_cast<GroupEnumerator>(fill_func)(registry_enumerator, add_group_item, store);
    }
    sort_by_description(store);
    gtk_combo_box_set_model(GTK_COMBO_BOX(groups), GTK_TREE_MODEL(store));
    add_markup_cell(GTK_COMBO_BOX(groups));
    g_signal_connect(groups, "changed", combo_changed, chooser);
    g_signal_connect(groups, "key-press-event", G_CALLBACK(type_ahead), nullptr);
    g_signal_connect(groups, "focus-out-event", G_CALLBACK(forget_typed), nullptr);
    add_markup_cell(GTK_COMBO_BOX(variants));
    g_signal_connect(variants, "changed", G_CALLBACK(xkb_layout_chooser_available_variant_changed),
                     chooser);
}

GtkWidget* xkb_layout_preview_create_widget(GtkBuilder* chooser)
{
    GtkWidget* drawing = matekbd_keyboard_drawing_new();
    matekbd_keyboard_drawing_set_groups_levels(MATEKBD_KEYBOARD_DRAWING(drawing), pGroupsLevels);
    atk_object_set_name(gtk_widget_get_accessible(drawing), _("Keyboard preview"));
    return drawing;
}

void xkb_layout_preview_update(GtkBuilder*)
{
    // The drawing shows the keyboard as it is; it does not follow the choice.
}

// Returns a copy that the caller frees, or nullptr when the current page has no selected variant.
gchar* xkb_layout_chooser_get_selected_id(GtkBuilder* chooser)
{
    GtkWidget* variants = current_variants(chooser);
    GtkTreeIter iter;
    if (!variants || !gtk_combo_box_get_active_iter(GTK_COMBO_BOX(variants), &iter))
        return nullptr;
    char* id = nullptr;
    gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(variants)), &iter,
                       COMBO_BOX_MODEL_COL_XKB_ID, &id, -1);
    return id;
}

// Copies the layouts and the current options into null-terminated arrays, lets the library decide
// whether a switching option is needed, and stores the options again only if one was added.
void xkl_layout_chooser_add_default_switcher_if_necessary(GSList* layouts_list)
{
    GSList* options = xkb_options_get_selected_list();
    // The extra zeroed slot is the terminator: two layouts take three slots, the last of which
    // stays null.
    GStrv layouts = g_new0(char*, g_slist_length(layouts_list) + 1);
    int i = 0;
    for (GSList* l = layouts_list; l; l = l->next)
        layouts[i++] = g_strdup(static_cast<const char*>(l->data));
    GStrv options_strv = g_new0(char*, g_slist_length(options) + 1);
    i = 0;
    for (GSList* l = options; l; l = l->next)
        options_strv[i++] = g_strdup(static_cast<const char*>(l->data));
    clear_xkb_elements_list(options);

    // The library may grow the option array; what it returns replaces it.
    gboolean was_appended = FALSE;
    // The option array is handed over here, so only the returned array is freed below. The layouts
    // array still belongs to this function and is freed separately.
    char** result = matekbd_keyboard_config_add_default_switch_option_if_necessary(
        layouts, options_strv, &was_appended);
    if (was_appended) {
        GSList* list = nullptr;
        for (char** o = result; o && *o; o++)
            list = g_slist_append(list, g_strdup(*o));
        xkb_options_set_selected_list(list);
        clear_xkb_elements_list(list);
    }
    g_strfreev(result);
    g_strfreev(layouts);
}

void xkb_layout_chooser_response(GtkDialog* dialog, gint response, GtkBuilder* chooser)
{
    // OK adds the layout, printing keeps the dialog open, and other responses only save the window
    // position.
    if (response == GTK_RESPONSE_OK) {
        g_autofree char* id = xkb_layout_chooser_get_selected_id(chooser);
        if (id) {
            GSList* layouts = xkb_layouts_get_selected_list();
            // A layout that is already selected is not added a second time.
            if (contains(layouts, id)) {
                clear_xkb_elements_list(layouts);
                return;
            }
            // The list needs its own copy, because id is freed at the end of this block.
            layouts = g_slist_append(layouts, g_strdup(id));
            xkb_layouts_set_selected_list(layouts);
            // Receives the list with the new layout already in it, so the decision about a
            // switching option is made for the new set and not the old one.
            xkl_layout_chooser_add_default_switcher_if_necessary(layouts);
            clear_xkb_elements_list(layouts);
        }
    } else if (response == tcc::keyboard::kPrintResponse) {
        // This data is set only when the preview was created, so it is null without the XKB
        // backend and nothing is printed.
        auto* drawing = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(dialog), "kbdraw"));
        g_autofree char* id = xkb_layout_chooser_get_selected_id(chooser);
        g_autofree char* description = id ? xkb_layout_description_utf8(id) : nullptr;
        if (drawing)
            matekbd_keyboard_drawing_print(MATEKBD_KEYBOARD_DRAWING(drawing), GTK_WINDOW(dialog),
                                           description ? description : "");
        // gtk_dialog_run connects its own "response" handler after this one. Stopping the emission
        // keeps that handler from seeing the print response, so the loop goes on and the dialog
        // stays open.
        g_signal_stop_emission_by_name(dialog, "response");
        return;
    }
    save_position(dialog);
}

void xkb_layout_choose(GtkBuilder* dialog)
{
    tcc::keyboard::ensure_catalogue_loaded();
    g_autoptr(GtkBuilder) chooser = gtk_builder_new();
    g_autofree char* path = g_build_filename(UIDIR, kChooserFile, nullptr);
    if (!gtk_builder_add_from_file(chooser, path, nullptr)) {
        g_warning("Can not find ui file in /usr/share/tarvo-control-center\n");
        g_clear_object(&chooser);
        chooser = gtk_builder_new();
        if (!gtk_builder_add_from_file(chooser, kChooserFallback, nullptr)) {
            g_warning("Can not find ui file in locale content");
            return;
        }
    }
    GtkWidget* chooser_dialog = chooser_widget(chooser, "xkb_layout_chooser");
    if (!chooser_dialog || !GTK_IS_DIALOG(chooser_dialog))
        return;
    if (GtkWindow* parent = keyboard_window(dialog))
        gtk_window_set_transient_for(GTK_WINDOW(chooser_dialog), parent);

    xkb_layout_chooser_available_layouts_fill(
        chooser, "xkb_countries_available", "xkb_country_variants_available", config_registry,
        G_CALLBACK(xkl_config_registry_foreach_country),
        G_CALLBACK(xkb_layout_chooser_available_country_changed));
    xkb_layout_chooser_available_layouts_fill(
        chooser, "xkb_languages_available", "xkb_language_variants_available", config_registry,
        G_CALLBACK(xkl_config_registry_foreach_language),
        G_CALLBACK(xkb_layout_chooser_available_language_changed));

    GtkWidget* notebook = chooser_widget(chooser, "choosers_nb");
    if (notebook)
        g_signal_connect_after(notebook, "switch_page", G_CALLBACK(xkb_layout_chooser_page_changed),
                               chooser);

    // The country of the user's locale, else the eleventh.
    if (GtkWidget* countries = chooser_widget(chooser, "xkb_countries_available"))
        if (!select_code(GTK_COMBO_BOX(countries), locale_country()))
            gtk_combo_box_set_active(GTK_COMBO_BOX(countries), 10);
    GtkWidget* languages = chooser_widget(chooser, "xkb_languages_available");
    GtkTreeModel* language_model = languages ? gtk_combo_box_get_model(GTK_COMBO_BOX(languages))
                                             : nullptr;
    if (language_model && gtk_tree_model_iter_n_children(language_model, nullptr) > 0) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(languages), 10);
    } else if (notebook) {
        gtk_notebook_remove_page(GTK_NOTEBOOK(notebook), 1);
        gtk_notebook_set_show_tabs(GTK_NOTEBOOK(notebook), FALSE);
        gtk_notebook_set_show_border(GTK_NOTEBOOK(notebook), FALSE);
    }

    GtkWidget* preview = chooser_widget(chooser, "vboxPreview");
    GtkWidget* print = chooser_widget(chooser, "btnPrint");
    const char* backend = engine ? xkl_engine_get_backend_name(engine) : nullptr;
    if (g_strcmp0(backend, "XKB") != 0) {
        if (preview) {
            gtk_widget_hide(preview);
            gtk_widget_set_no_show_all(preview, TRUE);
        }
        if (print) {
            gtk_widget_hide(print);
            gtk_widget_set_no_show_all(print, TRUE);
        }
    } else {
        GtkWidget* drawing = xkb_layout_preview_create_widget(chooser);
        g_object_set_data(G_OBJECT(chooser_dialog), "kbdraw", drawing);
        if (GtkWidget* frame = chooser_widget(chooser, "previewFrame"))
            gtk_container_add(GTK_CONTAINER(frame), drawing);
        gtk_widget_show(drawing);
        GtkWidget* buttons = chooser_widget(chooser, "hbtnBox");
        if (buttons && print && GTK_IS_BUTTON_BOX(buttons))
            gtk_button_box_set_child_secondary(GTK_BUTTON_BOX(buttons), print, TRUE);
    }
    xkb_layout_chooser_enable_disable_buttons(chooser);

    g_signal_connect(chooser_dialog, "response", G_CALLBACK(xkb_layout_chooser_response), chooser);

    if (gtk_widget_is_toplevel(chooser_dialog))
        restore_position(GTK_WINDOW(chooser_dialog), keyboard_window(dialog));

    gtk_widget_set_name(chooser_dialog, "tarvocc");
    gtk_dialog_run(GTK_DIALOG(chooser_dialog));
    gtk_widget_destroy(chooser_dialog);
}

}  // extern "C"
