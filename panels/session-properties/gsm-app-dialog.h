#pragma once

#include <gtk/gtk.h>

// The dialog in which the user describes a program to start at login.

G_BEGIN_DECLS

#define GSM_TYPE_APP_DIALOG (gsm_app_dialog_get_type())
G_DECLARE_FINAL_TYPE(GsmAppDialog, gsm_app_dialog, GSM, APP_DIALOG, GtkDialog)

GtkWidget* gsm_app_dialog_new(const char* name, const char* command, const char* comment);
const char* gsm_app_dialog_get_name(GsmAppDialog* dialog);
const char* gsm_app_dialog_get_command(GsmAppDialog* dialog);
const char* gsm_app_dialog_get_comment(GsmAppDialog* dialog);
gboolean gsm_app_dialog_run(GsmAppDialog* dialog, char** name_out, char** command_out,
                            char** comment_out, char** icon_out);

G_END_DECLS

namespace tcc::gsp {

// The label of a stock button ("_Cancel", "_Add", "_Open", ...) as GTK
// translates it.
const char* stock_label(const char* label);

}  // namespace tcc::gsp
