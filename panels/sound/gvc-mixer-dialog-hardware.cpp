#include "gvc-mixer-dialog-internal.h"

#include "config.h"

#include <glib/gi18n-lib.h>

#include "gvc-combo-box.h"
#include "gvc-mixer-card.h"
#include "gvc-speaker-test.h"
#include "sound-logic.h"

namespace tcc::mixer_dialog {

namespace {

enum {
    CARD_INDEX_COLUMN,
    CARD_ICON_COLUMN,
    CARD_NAME_COLUMN,
    CARD_STATUS_COLUMN,
    CARD_PROFILE_COLUMN,
    CARD_HUMAN_PROFILE_COLUMN,
    CARD_SENSITIVE_COLUMN,
    CARD_NUM_COLUMNS,
};

gboolean find_card_row(GtkTreeModel* model, guint index, GtkTreeIter* iter)
{
    return find_row_with(model, CARD_INDEX_COLUMN, index, iter);
}

gboolean profile_has_one_output(const GvcMixerCardProfile* profile)
{
    return profile && profile->n_sinks == 1;
}

void on_profile_changed(GvcComboBox* chooser, const char* profile, GvcMixerDialog*)
{
    auto* card = static_cast<GvcMixerCard*>(g_object_get_data(G_OBJECT(chooser), "card"));
    if (card == nullptr) {
        g_warning("Could not find card for combobox");
        return;
    }
    gvc_mixer_card_change_profile(card, profile);
}

void on_test_speakers_clicked(GvcComboBox* chooser, GvcMixerDialog* dialog)
{
    auto* card = static_cast<GvcMixerCard*>(g_object_get_data(G_OBJECT(chooser), "card"));
    if (card == nullptr) {
        g_warning("Could not find card for combobox");
        return;
    }
    g_autofree char* title =
        g_strdup_printf(_("Speaker Testing for %s"), gvc_mixer_card_get_name(card));
    GtkWidget* top = gtk_widget_get_toplevel(dialog->pages);
    GtkWidget* window = gtk_dialog_new_with_buttons(
        title, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
        (GtkDialogFlags)(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), nullptr, nullptr);
    gtk_window_set_icon_from_file(GTK_WINDOW(window), ICONSDIR "/声音.png", nullptr);
    gtk_widget_set_name(window, "tarvocc");
    GtkWidget* test = gvc_speaker_test_new(dialog->control, card);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(window))), test, TRUE, TRUE,
                       0);
    gtk_widget_show(test);
    g_signal_connect(window, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    g_object_set_data(G_OBJECT(dialog), "speaker-test", window);
    g_signal_connect_object(window, "destroy", G_CALLBACK(+[](GtkWidget*, GObject* d) {
                                g_object_set_data(d, "speaker-test", nullptr);
                            }),
                            dialog, G_CONNECT_DEFAULT);
    gtk_window_present(GTK_WINDOW(window));
}

void on_card_selection_changed(GtkTreeSelection* selection, GvcMixerDialog* dialog)
{
    if (dialog->profile_chooser) {
        gtk_widget_destroy(dialog->profile_chooser);
        dialog->profile_chooser = nullptr;
    }
    GtkTreeModel* model;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return;
    guint index;
    gtk_tree_model_get(model, &iter, CARD_INDEX_COLUMN, &index, -1);
    GvcMixerCard* card = gvc_mixer_control_lookup_card_id(dialog->control, index);
    if (card == nullptr) {
        g_warning("Unable to find card for id: %u", index);
        return;
    }
    const GvcMixerCardProfile* active =
        gvc_mixer_card_get_profiles(card) ? gvc_mixer_card_get_profile(card) : nullptr;
    dialog->profile_chooser = gvc_combo_box_new(_("_Profiles:"));
    g_object_set(dialog->profile_chooser, "button-label", _("Test Speakers"), nullptr);
    gvc_combo_box_set_profiles(GVC_COMBO_BOX(dialog->profile_chooser),
                               gvc_mixer_card_get_profiles(card));
    if (active)
        gvc_combo_box_set_active(GVC_COMBO_BOX(dialog->profile_chooser), active->profile);
    gtk_box_pack_start(GTK_BOX(dialog->card_settings_box), dialog->profile_chooser, TRUE, TRUE, 6);
    g_object_set(dialog->profile_chooser, "show-button", profile_has_one_output(active), nullptr);
    gtk_widget_show(dialog->profile_chooser);
    g_object_set_data_full(G_OBJECT(dialog->profile_chooser), "card", g_object_ref(card),
                           g_object_unref);
    g_signal_connect_object(dialog->profile_chooser, "changed", G_CALLBACK(on_profile_changed),
                            dialog, G_CONNECT_DEFAULT);
    g_signal_connect_object(dialog->profile_chooser, "button-clicked",
                            G_CALLBACK(on_test_speakers_clicked), dialog, G_CONNECT_DEFAULT);
}

void card_to_text(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                  gpointer)
{
    g_autofree char* name = nullptr;
    g_autofree char* status = nullptr;
    g_autofree char* human = nullptr;
    gboolean sensitive;
    gtk_tree_model_get(model, iter, CARD_NAME_COLUMN, &name, CARD_STATUS_COLUMN, &status,
                       CARD_HUMAN_PROFILE_COLUMN, &human, CARD_SENSITIVE_COLUMN, &sensitive, -1);
    g_autofree char* broken = gvc_break_name(name ? name : "");
    g_autofree char* markup = g_markup_printf_escaped("%s\n<i>%s</i>\n<i>%s</i>", broken,
                                                      status ? status : "", human ? human : "");
    g_object_set(cell, "markup", markup, "sensitive", sensitive, nullptr);
}

GtkWidget* create_card_list(GvcMixerDialog* dialog)
{
    GtkListStore* store =
        gtk_list_store_new(CARD_NUM_COLUMNS, G_TYPE_UINT, G_TYPE_ICON, G_TYPE_STRING, G_TYPE_STRING,
                           G_TYPE_STRING, G_TYPE_STRING, G_TYPE_BOOLEAN);
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
    g_signal_connect_object(selection, "changed", G_CALLBACK(on_card_selection_changed), dialog,
                            G_CONNECT_DEFAULT);
    GtkCellRenderer* pixbuf = gtk_cell_renderer_pixbuf_new();
    g_object_set(pixbuf, "stock-size", GTK_ICON_SIZE_DIALOG, nullptr);
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
        nullptr, pixbuf, "gicon", CARD_ICON_COLUMN, "sensitive", CARD_SENSITIVE_COLUMN, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars", kListChars, nullptr);
    column = gtk_tree_view_column_new_with_attributes(_("Name"), text, nullptr);
    gtk_tree_view_column_set_cell_data_func(column, text, card_to_text, nullptr, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    atk_object_set_name(gtk_widget_get_accessible(view), _("Sound cards"));
    return view;
}

}  // namespace

void on_control_card_added(GvcMixerControl* control, guint index, GvcMixerDialog* dialog)
{
    GvcMixerCard* card = gvc_mixer_control_lookup_card_id(control, index);
    if (card == nullptr)
        return;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(dialog->card_list));
    GtkTreeIter iter;
    if (!find_card_row(model, index, &iter))
        gtk_list_store_append(GTK_LIST_STORE(model), &iter);
    const GvcMixerCardProfile* active =
        gvc_mixer_card_get_profiles(card) ? gvc_mixer_card_get_profile(card) : nullptr;
    const char* icon_name = gvc_mixer_card_get_icon_name(card);
    g_autoptr(GIcon) icon =
        g_themed_icon_new_with_default_fallbacks(icon_name ? icon_name : "audio-card");
    gtk_list_store_set(GTK_LIST_STORE(model), &iter, CARD_INDEX_COLUMN, index, CARD_ICON_COLUMN,
                       icon, CARD_NAME_COLUMN, gvc_mixer_card_get_name(card), CARD_STATUS_COLUMN,
                       active ? active->status : "", CARD_PROFILE_COLUMN,
                       active ? active->profile : "", CARD_HUMAN_PROFILE_COLUMN,
                       active ? active->human_profile : "", CARD_SENSITIVE_COLUMN,
                       active == nullptr || g_strcmp0(active->profile, "off") != 0, -1);

    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(dialog->card_list));
    if (gtk_tree_selection_get_selected(selection, nullptr, nullptr)) {
        if (dialog->profile_chooser &&
            g_object_get_data(G_OBJECT(dialog->profile_chooser), "card") == card && active) {
            g_signal_handlers_block_by_func(dialog->profile_chooser, (gpointer)on_profile_changed,
                                            dialog);
            gvc_combo_box_set_active(GVC_COMBO_BOX(dialog->profile_chooser), active->profile);
            g_signal_handlers_unblock_by_func(dialog->profile_chooser, (gpointer)on_profile_changed,
                                              dialog);
            g_object_set(dialog->profile_chooser, "show-button", profile_has_one_output(active),
                         nullptr);
        }
    } else {
        gtk_tree_selection_select_iter(selection, &iter);
    }
}

void on_control_card_removed(GvcMixerControl*, guint index, GvcMixerDialog* dialog)
{
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(dialog->card_list));
    GtkTreeIter iter;
    if (find_card_row(model, index, &iter))
        gtk_list_store_remove(GTK_LIST_STORE(model), &iter);
}

void build_hardware_page(GvcMixerDialog* dialog)
{
    dialog->hardware_page = add_tab(dialog, _("Hardware"), 12, 20);
    dialog->card_list = create_card_list(dialog);
    GtkWidget* frame = list_frame(_("C_hoose a device to configure:"), dialog->card_list);
    gtk_box_pack_start(GTK_BOX(dialog->hardware_page), frame, TRUE, TRUE, 0);
    frame = titled_frame(_("Settings for the selected device:"), nullptr);
    dialog->card_settings_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    set_margins(dialog->card_settings_box, 6, 0);
    gtk_container_add(GTK_CONTAINER(frame), dialog->card_settings_box);
    gtk_box_pack_start(GTK_BOX(dialog->hardware_page), frame, FALSE, TRUE, 12);
}

}  // namespace tcc::mixer_dialog
