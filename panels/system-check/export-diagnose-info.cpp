#include "export-diagnose-info.h"

#include <config.h>

#include <glib/gi18n.h>

#include <array>
#include <string>

#include "panels/system-check/lsb-release.h"
#include "shell/ui-util.h"

namespace {

using tcc::syscheck::kExportEntries;
using tcc::syscheck::kExportTable;

// The page that opens the dialog, as far as the dialog needs it.
tcc::syscheck::ExportHost& host()
{
    static tcc::syscheck::ExportHost h;
    return h;
}

// The open dialog: its own builder, the widgets of the entries, and the
// status sent for each entry.
struct ExportDialog {
    // Holds the reference that is released in free_dialog; the widget pointers below are borrowed.
    GtkBuilder* builder = nullptr;
    GtkWidget* window = nullptr;
    // Null where the interface file has no such widget or it is not a toggle button.
    std::array<GtkWidget*, kExportEntries> check_buttons{};
    std::array<const char*, kExportEntries> files{};
    // In table order, which is also the order in which the service receives the values.
    std::array<bool, kExportEntries> status{};
    GtkWidget* label2 = nullptr;
    GtkWidget* button1 = nullptr;
    bool community = false;
    // Set while the check buttons are filled in, when their "clicked" is
    // not the user's.
    bool filling = false;
    // Cancelled when the dialog closes: a late reply finds no widgets.
    GCancellable* cancellable = nullptr;
};

ExportDialog* dialog = nullptr;

void set_status_text(const char* text)
{
    if (dialog && dialog->label2)
        gtk_label_set_text(GTK_LABEL(dialog->label2), text);
}

void set_export_sensitive(bool sensitive)
{
    if (dialog && dialog->button1)
        gtk_widget_set_sensitive(dialog->button1, sensitive);
}

// The export button is sensitive when some entry is chosen; otherwise the
// status label tells why not.
void show_export_state(const char* nothing_chosen)
{
    bool chosen = get_export_button_statu();
    set_status_text(chosen ? "" : nothing_chosen);
    set_export_sensitive(chosen);
}

void on_exported(GObject* source, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, &error);
    // The cancellation test is needed besides the null test: after closing and reopening, dialog
    // points to a new dialog, and the old call's reply must not change it.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) || !dialog)
        return;
    bool exported = false;
    if (!reply) {
        g_warning("export_info_daemon: %s", error->message);
    } else if (g_variant_n_children(reply) > 0) {
        g_autoptr(GVariant) first = g_variant_get_child_value(reply, 0);
        // The type is checked before the string is read; an empty reply or a first value of
        // another type counts as a failed export.
        exported = g_variant_is_of_type(first, G_VARIANT_TYPE_STRING) &&
                   g_strcmp0(g_variant_get_string(first, nullptr),
                             tcc::syscheck::kExportSuccess) == 0;
    }
    set_status_text(exported ? _("The sysinfo.tar.gz has been exported to the desktop.")
                             : _("Export information failed"));
    // Taken from the current choice and not simply set to true, since the user may have cleared
    // the check buttons while the call was running.
    set_export_sensitive(get_export_button_statu());
}

// Frees the state but does not destroy the window. A second call finds null and does nothing,
// which close_export_dialog relies on.
void free_dialog()
{
    if (!dialog)
        return;
    g_cancellable_cancel(dialog->cancellable);
    g_clear_object(&dialog->cancellable);
    g_clear_object(&dialog->builder);
    delete dialog;
    dialog = nullptr;
}

}  // namespace

namespace tcc::syscheck {

void set_export_host(const ExportHost& h)
{
    host() = h;
}

void close_export_dialog()
{
    // Destroying the window emits "destroy", which runs close_app and already frees the state. The
    // free_dialog call that follows covers a dialog without a window.
    if (dialog && dialog->window)
        gtk_widget_destroy(dialog->window);
    free_dialog();
}

GtkWidget* export_dialog_window()
{
    return dialog ? dialog->window : nullptr;
}

}  // namespace tcc::syscheck

void add_export_message_dialog(void)
{
    // A second press while the dialog is open brings it to the front.
    if (dialog) {
        if (dialog->window)
            gtk_window_present(GTK_WINDOW(dialog->window));
        return;
    }
    if (!init_ui())
        return;
    // Comes after init_ui, which creates the state this fills in, and before the window is shown,
    // so the user sees the finished selection.
    init_button_statu();
    gtk_widget_show(dialog->window);
}

// Loads the window and connects its handlers. The global state is created only after the file and
// its window have been checked, so a FALSE return leaves dialog null and a later press can try
// again.
gboolean init_ui(void)
{
    std::string path = std::string(UIDIR) + "/export_diagnose_info.ui";
    // The file names its translation domain; setting it here as well makes
    // GtkBuilder copy its own freed domain string.
    g_autoptr(GtkBuilder) builder = gtk_builder_new();
    g_autoptr(GError) error = nullptr;
    if (!gtk_builder_add_from_file(builder, path.c_str(), &error)) {
        g_warning("Could not load user interface file: %s", error->message);
        return FALSE;
    }
    GtkWidget* window = tcc::builder_widget(builder, "window1");
    if (!window || !GTK_IS_WINDOW(window)) {
        g_warning("Could not load user interface file: %s", "no window window1");
        return FALSE;
    }

    dialog = new ExportDialog;
    // Moves ownership into the dialog state; without the steal, the automatic clean-up would
    // release the builder on return.
    dialog->builder = GTK_BUILDER(g_steal_pointer(&builder));
    dialog->window = window;
    dialog->cancellable = g_cancellable_new();
    dialog->community = is_community() != 0;

    gtk_widget_set_name(window, "tarvocc");
    gtk_window_set_title(GTK_WINDOW(window), _("Export diagnostic information"));
    gtk_widget_set_size_request(window, 420, 280);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);

    for (int i = 0; i < kExportEntries; i++) {
        GtkWidget* button = tcc::builder_widget(dialog->builder, kExportTable[i].check_button);
        dialog->check_buttons[i] = button && GTK_IS_TOGGLE_BUTTON(button) ? button : nullptr;
        dialog->files[i] = kExportTable[i].file;
    }
    // The button is hidden but keeps its place in the array, so the indices still match the table.
    // Its status is forced to false elsewhere.
    if (dialog->community && dialog->check_buttons[0])
        gtk_widget_hide(dialog->check_buttons[0]);
    GtkWidget* label = tcc::builder_widget(dialog->builder, "label2");
    dialog->label2 = label && GTK_IS_LABEL(label) ? label : nullptr;
    dialog->button1 = tcc::builder_widget(dialog->builder, "button1");

    if (dialog->button1)
        g_signal_connect(dialog->button1, "clicked", G_CALLBACK(export_diagnose_info), nullptr);
    for (GtkWidget* button : dialog->check_buttons)
        if (button)
            g_signal_connect(button, "clicked", G_CALLBACK(check_checkbutton_statu), nullptr);
    if (GtkWidget* close = tcc::builder_widget(dialog->builder, "close_button"))
        g_signal_connect_swapped(close, "clicked", G_CALLBACK(gtk_widget_destroy), window);
    // The close button and close_export_dialog also destroy the window, so these ways of closing
    // end in close_app as well.
    g_signal_connect(window, "destroy", G_CALLBACK(close_app), nullptr);
    return TRUE;
}

// Chooses each entry whose file exists and disables the others. If the second file alone exists,
// its button is active and the status array is true at index 1 only.
void init_button_statu(void)
{
    if (!dialog)
        return;
    // Changing a toggle button's state from code emits "clicked" too. Without this flag,
    // check_checkbutton_statu would run halfway through and read buttons that have not been set
    // yet.
    dialog->filling = true;
    for (int i = 0; i < kExportEntries; i++) {
        g_message("files: %s", dialog->files[i]);
        bool exists = g_file_test(dialog->files[i], G_FILE_TEST_EXISTS);
        if (GtkWidget* button = dialog->check_buttons[i]) {
            gtk_widget_set_sensitive(button, exists);
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), exists);
        }
        // Recorded even if the entry has no check button; check_checkbutton_statu, in contrast,
        // counts a missing button as not chosen.
        dialog->status[i] = exists;
    }
    dialog->filling = false;
    // The community edition never exports the first entry.
    if (dialog->community)
        dialog->status[0] = false;
    show_export_state(_("Please make a system diagnosis first and then export the information."));
}

void check_checkbutton_statu(GtkWidget*, gpointer)
{
    if (!dialog || dialog->filling)
        return;
    // Reads the buttons afresh instead of changing one entry, so the handler need not know which
    // of them was clicked.
    for (int i = 0; i < kExportEntries; i++) {
        GtkWidget* button = dialog->check_buttons[i];
        dialog->status[i] = button && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button));
    }
    // Before the check below: a hidden first entry must not make the export
    // button sensitive when nothing else is chosen.
    if (dialog->community)
        dialog->status[0] = false;
    show_export_state(_("Did  not check any information"));
}

// True as soon as one entry is chosen. It reads the status array, not the buttons, so the array
// must be updated first.
gboolean get_export_button_statu(void)
{
    if (!dialog)
        return FALSE;
    for (bool status : dialog->status)
        if (status)
            return TRUE;
    return FALSE;
}

void export_diagnose_info(GtkWidget*, gpointer)
{
    if (!dialog)
        return;
    set_status_text("");
    GDBusProxy* proxy = host().service_proxy ? host().service_proxy() : nullptr;
    if (!proxy) {
        g_warning("Error :%s\n", "no connection to the system-information service");
        set_status_text(_("Export information failed"));
        return;
    }
    g_message("start export message to desktop");
    GVariantBuilder statuses;
    g_variant_builder_init(&statuses, G_VARIANT_TYPE("ab"));
    std::string logged;
    for (bool status : dialog->status) {
        g_variant_builder_add(&statuses, "b", gboolean(status));
        logged += status ? " 1" : " 0";
    }
    g_message("status:%s", logged.c_str());
    // One export at a time: the button comes back with the reply.
    set_export_sensitive(false);
    g_dbus_proxy_call(proxy, "export_info_daemon", g_variant_new("(ab)", &statuses),
                      G_DBUS_CALL_FLAGS_NONE, -1, dialog->cancellable, on_exported, nullptr);
}

// The window is already being destroyed when this runs, so it releases the state and leaves the
// widgets alone.
void close_app(GtkWidget*, gpointer)
{
    free_dialog();
}
