#pragma once

#include <gtk/gtk.h>

// The system check page (page 13 of notebook2): starts a diagnosis in the
// system-information service on the system bus, shows the result that the
// service sends back as "ReturnSignal", and opens the export dialog.  Every
// call to the service is asynchronous.

G_BEGIN_DECLS

void add_tarvo_system_info_app(GtkBuilder* builder);
void destory_tarvo_system_info_app(void);

void diagnose_button_onclicked(GtkWidget* button, gpointer user_data);
void signal_diagnose_callback(GDBusConnection* connection, const char* sender_name,
                              const char* object_path, const char* interface_name,
                              const char* signal_name, GVariant* parameters, gpointer user_data);
void export_message_button_onclicked(GtkWidget* button, gpointer user_data);

G_END_DECLS

namespace tcc::syscheck {

inline constexpr const char* kServiceName = "com.tarvo.system.info";
inline constexpr const char* kServicePath = "/CustdomObject";
inline constexpr const char* kServiceInterface = "com.tarvo.system.info.interface";

// How long a started diagnosis may take before the page gives up waiting:
// ten minutes, or the milliseconds in $TARVO_SYSTEM_CHECK_TIMEOUT_MS.
guint diagnosis_timeout_ms();

// The page's proxy for the service, or nullptr while there is none (no
// system bus, or set-up has not got that far).  Not a new reference.
GDBusProxy* service_proxy();

}  // namespace tcc::syscheck
