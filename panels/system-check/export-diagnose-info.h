#pragma once

#include <gtk/gtk.h>

// The export dialog of the system check page: one check button per file
// that the system-information service collected under /tmp/sysinfo, and an
// export button that asks the service to put the chosen files on the
// desktop as an archive.  The dialog is rebuilt from its interface file
// each time it opens; one is open at a time.

G_BEGIN_DECLS

void add_export_message_dialog(void);
// Loads the dialog; false when its interface file could not be loaded.
gboolean init_ui(void);
void init_button_statu(void);
void check_checkbutton_statu(GtkWidget* button, gpointer user_data);
gboolean get_export_button_statu(void);
void export_diagnose_info(GtkWidget* button, gpointer user_data);
void close_app(GtkWidget* window, gpointer user_data);

G_END_DECLS

namespace tcc::syscheck {

// What the dialog needs of the page that opens it: the service's proxy
// (nullptr while there is none).  The page hands it over at set-up; the
// dialog knows nothing else of the page.
struct ExportHost {
    GDBusProxy* (*service_proxy)() = nullptr;
};
void set_export_host(const ExportHost& host);

// Destroys the dialog when it is open (the page's tear-down).
void close_export_dialog();

// The open dialog's window, or nullptr.
GtkWidget* export_dialog_window();

inline constexpr int kExportEntries = 7;

struct ExportEntry {
    const char* check_button;
    const char* file;
};

// The entries in the order of the service's "(ab)" argument.
inline constexpr ExportEntry kExportTable[kExportEntries] = {
    {"checkbutton4", "/tmp/sysinfo/tainfo"},
    {"checkbutton2", "/tmp/sysinfo/boot"},
    {"checkbutton3", "/tmp/sysinfo/dmesg"},
    {"checkbutton1", "/tmp/sysinfo/syslog"},
    {"checkbutton5", "/tmp/sysinfo/kernel"},
    {"checkbutton6", "/tmp/sysinfo/verification"},
    {"checkbutton7", "/tmp/sysinfo/installed_pkg"},
};

inline constexpr const char* kExportSuccess = "Info has Been Export At Desktop";

}  // namespace tcc::syscheck
