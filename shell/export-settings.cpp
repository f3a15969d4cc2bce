#include "export-settings.h"

#include <dconf.h>
#include <glib/gi18n.h>

#include <cstdio>
#include <string>
#include <vector>

#include "safe-file.h"
#include "settings-export.h"
#include "settings-lock.h"

namespace tcc {

namespace {

// The name of both files in a folder laid out as /etc/dconf/db/NAME.d/.
constexpr char kExportName[] = "50-tarvo-control-center";

std::vector<std::string> list_dconf_folder(const std::string& dir)
{
    g_autoptr(DConfClient) client = dconf_client_new();
    g_auto(GStrv) names = dconf_client_list(client, dir.c_str(), nullptr);
    std::vector<std::string> found;
    for (char** n = names; n && *n; n++)
        found.emplace_back(*n);
    return found;
}

exporter::Result collect_settings()
{
    return exporter::collect(exporter::managed_schemas(), exporter::managed_folders(),
                             list_dconf_folder);
}

bool write_text(const std::string& path, const std::string& text, GError** error)
{
    return write_file_atomic(path, text.data(), text.size(), 0644, error);
}

// Writes the keyfile and the lock list into `folder` (and its locks/).
bool write_into_folder(const std::string& folder, const exporter::Result& result,
                       GError** error)
{
    std::string locks = folder + "/locks";
    if (g_mkdir_with_parents(locks.c_str(), 0755) != 0) {
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(errno), "%s: %s",
                    locks.c_str(), g_strerror(errno));
        return false;
    }
    return write_text(folder + "/" + kExportName, exporter::keyfile_text(result), error) &&
           write_text(locks + "/" + kExportName, exporter::locks_text(result), error);
}

std::string left_out_text(const exporter::Result& result)
{
    std::string text;
    for (const exporter::LeftOut& l : result.left_out)
        text += l.what + ": " + l.why + "\n";
    return text;
}

void on_folder_chosen(GtkDialog* chooser, int response, gpointer)
{
    g_autofree char* folder = response == GTK_RESPONSE_ACCEPT
                                  ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))
                                  : nullptr;
    GtkWidget* parent = GTK_WIDGET(gtk_window_get_transient_for(GTK_WINDOW(chooser)));
    gtk_widget_destroy(GTK_WIDGET(chooser));
    if (!folder)
        return;
    exporter::Result result = collect_settings();
    g_autoptr(GError) error = nullptr;
    if (!write_into_folder(folder, result, &error)) {
        show_error(parent, _("The settings could not be exported"), error->message);
        return;
    }
    g_autofree char* done = g_strdup_printf(
        _("%zu settings were written to %s/%s and their locks to %s/locks/%s. Copy both to "
          "/etc/dconf/db/NAME.d/ and run \"dconf update\"."),
        result.entries.size(), folder, kExportName, folder, kExportName);
    std::string details = done;
    if (!result.left_out.empty())
        details += std::string("\n\n") + _("Left out:") + "\n" + left_out_text(result);
    show_message(parent, GTK_MESSAGE_INFO, _("Settings exported"), details.c_str());
}

void on_export_clicked(GtkButton* button, gpointer)
{
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        _("Export settings for other computers"), GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, _("_Cancel"), GTK_RESPONSE_CANCEL, _("_Export"),
        GTK_RESPONSE_ACCEPT, nullptr);
    gtk_widget_set_name(chooser, "tarvocc");
    gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
    g_signal_connect(chooser, "response", G_CALLBACK(on_folder_chosen), nullptr);
    gtk_widget_show(chooser);
}

}  // namespace

int export_settings_to_files(const char* keyfile, const char* locks)
{
    exporter::Result result = collect_settings();
    int status = 0;
    for (auto [path, text] : {std::pair{keyfile, exporter::keyfile_text(result)},
                              std::pair{locks, exporter::locks_text(result)}}) {
        g_autoptr(GError) error = nullptr;
        if (path && !write_text(path, text, &error)) {
            g_printerr("%s\n", error->message);
            status = 1;
        }
    }
    for (const exporter::LeftOut& l : result.left_out)
        g_printerr(_("Left out %s: %s\n"), l.what.c_str(), l.why.c_str());
    return status;
}

void connect_export_button(GtkBuilder* builder)
{
    GObject* button = builder ? gtk_builder_get_object(builder, "home_export_button") : nullptr;
    if (button && GTK_IS_BUTTON(button))
        g_signal_connect(button, "clicked", G_CALLBACK(on_export_clicked), nullptr);
}

}  // namespace tcc
