#include "gsm-app-dialog.h"

#include <glib/gi18n.h>

#include "config.h"
#include "gsm-util.h"
#include "gsp-keyfile.h"
#include "shell/settings-lock.h"

namespace {

constexpr const char* kInterfaceFile = UIDIR "/main-table.ui";
constexpr const char* kStartFolder = "/etc/xdg/autostart";
constexpr const char* kDefaultIcon = "system-run";

// GObject reserves property id 0, so the usable ids start at 1.
enum {
    PROP_0,
    PROP_NAME,
    PROP_COMMAND,
    PROP_COMMENT,
};

}  // namespace

struct _GsmAppDialog {
    GtkDialog parent;

    // These pointers are borrowed from the widget tree and stay null when the interface file has
    // no widget of that id, so uses check them first.
    GtkWidget* name_entry;
    GtkWidget* command_entry;
    GtkWidget* comment_entry;
    GtkWidget* browse_button;
    // Owned strings behind the properties. Typing in the entries does not change them.
    char* name;
    char* command;
    char* comment;
    // Owned icon of the desktop file last read through the browse button; null means that
    // kDefaultIcon is used.
    char* icon;
};

G_DEFINE_TYPE(GsmAppDialog, gsm_app_dialog, GTK_TYPE_DIALOG)

namespace tcc::gsp {

const char* stock_label(const char* label)
{
    // The lookup goes to GTK's own message domain with the context "Stock label". Without a
    // translation the label itself comes back, and the underscore of the mnemonic is kept for the
    // button.
    return g_dpgettext2("gtk30", "Stock label", label);
}

}  // namespace tcc::gsp

namespace {

// Enter in an entry gives the same response as the Add button, so both go through the checks in
// gsm_app_dialog_run.
void entry_activate_cb(GtkEntry*, gpointer data)
{
    gtk_dialog_response(GTK_DIALOG(data), GTK_RESPONSE_OK);
}

// A null text empties the entry. A key missing from a newly chosen desktop file therefore clears
// what an earlier choice left there.
void set_entry_text(GtkWidget* entry, const char* text)
{
    if (entry)
        gtk_entry_set_text(GTK_ENTRY(entry), text ? text : "");
}

// The text belongs to the entry: copy it before the entry is edited or destroyed.
const char* entry_text(GtkWidget* entry)
{
    return entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : nullptr;
}

void browse_clicked_cb(GtkButton*, gpointer data)
{
    GsmAppDialog* dialog = GSM_APP_DIALOG(data);
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        _("Select command"), GTK_WINDOW(dialog), GTK_FILE_CHOOSER_ACTION_OPEN,
        tcc::gsp::stock_label("_Cancel"), GTK_RESPONSE_CANCEL, tcc::gsp::stock_label("_Open"),
        GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(chooser), TRUE);
    gtk_widget_set_name(chooser, "tarvocc");
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), kStartFolder);

    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, _("Desktop file(*.desktop)"));
    gtk_file_filter_add_pattern(filter, "*.desktop");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);

    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        // This is null when the choice has no local path. The loader is then not called and error
        // stays null, which is why the warning below tests both.
        g_autofree char* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        // Read as a plain key file: GIO refuses entries whose program is
        // not installed or that lack Type, and those still describe a
        // program to start.
        g_autoptr(GKeyFile) keyfile = g_key_file_new();
        g_autoptr(GError) error = nullptr;
        if (filename &&
            tcc::gsp::load_desktop_file(keyfile, filename, G_KEY_FILE_NONE, &error)) {
            g_autofree char* name = tcc::gsp::locale_string(keyfile, "Name");
            g_autofree char* comment = tcc::gsp::locale_string(keyfile, "Comment");
            g_autofree char* exec = tcc::gsp::plain_string(keyfile, "Exec");
            g_autofree char* icon = tcc::gsp::locale_string(keyfile, "Icon");
            set_entry_text(dialog->name_entry, name);
            set_entry_text(dialog->comment_entry, comment);
            set_entry_text(dialog->command_entry, exec);
            g_free(dialog->icon);
            // Stealing the pointer moves the string to the dialog; otherwise g_autofree would free
            // it at the end of this block. An empty icon is stored as null, so that the default
            // applies.
            dialog->icon = icon && *icon ? g_steal_pointer(&icon) : nullptr;
        } else {
            g_warning("Could not read the desktop file %s: %s", filename ? filename : "",
                      error ? error->message : "");
        }
    }
    gtk_widget_destroy(chooser);
}

// The message over the dialog takes its input until it is closed: the
// entries stay as the user left them.
void show_invalid(GtkWidget* parent, const char* message)
{
    GtkWidget* box = tcc::show_error(parent, message, nullptr);
    gtk_window_set_modal(GTK_WINDOW(box), TRUE);
}

}  // namespace

// Runs after the construct properties are set, so name, command and comment already hold the
// caller's values here. In gsm_app_dialog_init they would still be null.
static void gsm_app_dialog_constructed(GObject* object)
{
    G_OBJECT_CLASS(gsm_app_dialog_parent_class)->constructed(object);
    GsmAppDialog* dialog = GSM_APP_DIALOG(object);

    g_autoptr(GtkBuilder) xml = gtk_builder_new();
    g_autoptr(GError) error = nullptr;
    // A failed load is not fatal. The lookups below then give null, each use is skipped, and the
    // dialog comes up with its buttons alone.
    if (!gtk_builder_add_from_file(xml, kInterfaceFile, &error)) {
        if (error)
            g_warning("Could not load capplet UI file: %s", error->message);
        else
            g_warning("Could not load capplet UI file.");
    }

    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), TRUE);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    // The content area takes its own reference, so the table outlives the builder, which is
    // released on return.
    if (GtkWidget* table = GTK_WIDGET(gtk_builder_get_object(xml, "main-table")))
        gtk_container_add(GTK_CONTAINER(content), table);
    gtk_container_set_border_width(GTK_CONTAINER(dialog), 6);
    gtk_window_set_icon_name(GTK_WINDOW(dialog), "mate-session-properties");
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_dialog_add_button(GTK_DIALOG(dialog), tcc::gsp::stock_label("_Cancel"),
                          GTK_RESPONSE_CANCEL);

    // Ties each entry field to its widget id and first text. The table is walked twice: to fetch
    // and fill the entries, and in view mode to lock them.
    struct {
        GtkWidget** field;
        const char* id;
        const char* text;
    } entries[] = {
        {&dialog->name_entry, "session_properties_name_entry", dialog->name},
        {&dialog->command_entry, "session_properties_command_entry", dialog->command},
        {&dialog->comment_entry, "session_properties_comment_entry", dialog->comment},
    };
    for (auto& e : entries) {
        *e.field = GTK_WIDGET(gtk_builder_get_object(xml, e.id));
        if (!*e.field)
            continue;
        g_signal_connect(*e.field, "activate", G_CALLBACK(entry_activate_cb), dialog);
        if (e.text)
            gtk_entry_set_text(GTK_ENTRY(*e.field), e.text);
    }
    dialog->browse_button =
        GTK_WIDGET(gtk_builder_get_object(xml, "session_properties_browse_button"));
    if (dialog->browse_button)
        g_signal_connect(dialog->browse_button, "clicked", G_CALLBACK(browse_clicked_cb), dialog);

    // Null pointers decide the mode, not empty texts: three nulls give the form for adding, while
    // an empty string for the name alone already gives the read-only view.
    bool view_mode = dialog->name || dialog->command || dialog->comment;
    if (view_mode) {
        gtk_window_set_title(GTK_WINDOW(dialog), _("Boot program property details"));
        for (auto& e : entries)
            if (*e.field)
                gtk_editable_set_editable(GTK_EDITABLE(*e.field), FALSE);
        if (dialog->browse_button)
            gtk_widget_set_sensitive(dialog->browse_button, FALSE);
    } else {
        gtk_window_set_title(GTK_WINDOW(dialog), _("Add programs"));
        // OK is the response that the loop in gsm_app_dialog_run accepts, so the button must keep
        // this id.
        gtk_dialog_add_button(GTK_DIALOG(dialog), tcc::gsp::stock_label("_Add"),
                              GTK_RESPONSE_OK);
    }

    gtk_widget_show_all(GTK_WIDGET(dialog));
}

// Changes the stored string alone. The entries were filled from it once, during construction, and
// do not follow a later change.
static void gsm_app_dialog_set_property(GObject* object, guint prop_id, const GValue* value,
                                        GParamSpec* pspec)
{
    GsmAppDialog* dialog = GSM_APP_DIALOG(object);
    char** field = nullptr;
    switch (prop_id) {
    case PROP_NAME: field = &dialog->name; break;
    case PROP_COMMAND: field = &dialog->command; break;
    case PROP_COMMENT: field = &dialog->comment; break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        return;
    }
    g_free(*field);
    *field = g_value_dup_string(value);
}

// Gives the stored string, not what the user typed; the typed text comes from
// gsm_app_dialog_get_name and its siblings.
static void gsm_app_dialog_get_property(GObject* object, guint prop_id, GValue* value,
                                        GParamSpec* pspec)
{
    GsmAppDialog* dialog = GSM_APP_DIALOG(object);
    switch (prop_id) {
    case PROP_NAME: g_value_set_string(value, dialog->name); break;
    case PROP_COMMAND: g_value_set_string(value, dialog->command); break;
    case PROP_COMMENT: g_value_set_string(value, dialog->comment); break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

// Dispose can run more than once. g_clear_pointer sets each field to null as it frees, so a second
// pass frees nothing twice.
static void gsm_app_dialog_dispose(GObject* object)
{
    GsmAppDialog* dialog = GSM_APP_DIALOG(object);
    g_clear_pointer(&dialog->name, g_free);
    g_clear_pointer(&dialog->command, g_free);
    g_clear_pointer(&dialog->comment, g_free);
    g_clear_pointer(&dialog->icon, g_free);
    G_OBJECT_CLASS(gsm_app_dialog_parent_class)->dispose(object);
}

static void gsm_app_dialog_class_init(GsmAppDialogClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->constructed = gsm_app_dialog_constructed;
    object_class->set_property = gsm_app_dialog_set_property;
    object_class->get_property = gsm_app_dialog_get_property;
    object_class->dispose = gsm_app_dialog_dispose;

    // G_PARAM_CONSTRUCT makes GObject set the properties before constructed runs, with the null
    // default for those the caller leaves out.
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT);
    g_object_class_install_property(object_class, PROP_NAME,
                                    g_param_spec_string("name", "name", "name", nullptr, flags));
    g_object_class_install_property(
        object_class, PROP_COMMAND,
        g_param_spec_string("command", "command", "command", nullptr, flags));
    g_object_class_install_property(
        object_class, PROP_COMMENT,
        g_param_spec_string("comment", "comment", "comment", nullptr, flags));
}

// GObject hands out zeroed instance memory, so the pointers start as null without any work here.
static void gsm_app_dialog_init(GsmAppDialog*) {}

extern "C" {

GtkWidget* gsm_app_dialog_new(const char* name, const char* command, const char* comment)
{
    return GTK_WIDGET(g_object_new(GSM_TYPE_APP_DIALOG, "name", name, "command", command,
                                   "comment", comment, nullptr));
}

const char* gsm_app_dialog_get_name(GsmAppDialog* dialog)
{
    g_return_val_if_fail(GSM_IS_APP_DIALOG (dialog), nullptr);
    return entry_text(dialog->name_entry);
}

const char* gsm_app_dialog_get_command(GsmAppDialog* dialog)
{
    g_return_val_if_fail(GSM_IS_APP_DIALOG (dialog), nullptr);
    return entry_text(dialog->command_entry);
}

const char* gsm_app_dialog_get_comment(GsmAppDialog* dialog)
{
    g_return_val_if_fail(GSM_IS_APP_DIALOG (dialog), nullptr);
    return entry_text(dialog->comment_entry);
}

gboolean gsm_app_dialog_run(GsmAppDialog* dialog, char** name_out, char** command_out,
                            char** comment_out, char** icon_out)
{
    g_return_val_if_fail(GSM_IS_APP_DIALOG (dialog), FALSE);

    gtk_widget_set_name(GTK_WIDGET(dialog), "tarvocc");
    gboolean result = FALSE;
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        const char* name = gsm_app_dialog_get_name(dialog);
        const char* exec = gsm_app_dialog_get_command(dialog);
        const char* comment = gsm_app_dialog_get_comment(dialog);

        const char* message = nullptr;
        g_autoptr(GError) error = nullptr;
        g_auto(GStrv) argv = nullptr;
        if (gsm_util_text_is_blank(exec))
            message = _("The startup command cannot be empty");
        else if (!g_shell_parse_argv(exec, nullptr, &argv, &error))
            message = error && error->message ? error->message
                                              : _("The startup command is not valid");
        if (message) {
            show_invalid(GTK_WIDGET(dialog), message);
            continue;
        }

        if (name_out)
            *name_out = g_strdup(gsm_util_text_is_blank(name) ? argv[0] : name);
        if (command_out)
            *command_out = g_strdup(exec);
        if (comment_out)
            *comment_out = g_strdup(comment);
        if (icon_out)
            *icon_out = g_strdup(dialog->icon ? dialog->icon : kDefaultIcon);
        result = TRUE;
        break;
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
    return result;
}

}  // extern "C"
