#pragma once

#include <gtk/gtk.h>

// The single-instance application "org.mate.tarvocc".  The first instance
// owns the name and answers numbered commands sent by later starts through
// "message-received"; a later start sends its command and exits.

G_BEGIN_DECLS

#define TARVO_TYPE_APPLICATION (tarvo_application_get_type())
G_DECLARE_FINAL_TYPE(TarvoApplication, tarvo_application, TARVO, APPLICATION, GtkApplication)

typedef enum {
    TARVO_RESPONSE_INVALID = 0,
    TARVO_RESPONSE_OK,
    TARVO_RESPONSE_CANCEL,
    TARVO_RESPONSE_FAIL,
    TARVO_RESPONSE_PASSTHROUGH,
} TarvoResponse;

TarvoApplication* tarvo_application_new(const char* name);

// Registers the command name for its number (for logs and tests).
void tarvo_application_add_command(TarvoApplication* app, const char* name, int command);
const char* tarvo_application_command_name(TarvoApplication* app, int command);

// Sends a command to the instance that owns the name; the response it gave,
// or TARVO_RESPONSE_INVALID when it could not be reached.
TarvoResponse tarvo_application_send_message(TarvoApplication* app, int command,
                                             const char* screen);

G_END_DECLS
