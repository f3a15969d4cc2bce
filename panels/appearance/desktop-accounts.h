#pragma once

#include "appearance.h"

// What the desktop background page tells the system accounts service: the
// user's background file, through the user found by login name and through
// the user found by id.  Every call is asynchronous, on the system bus, with
// the panel's cancellable; nobody waits for an answer.

G_BEGIN_DECLS

// Replies of FindUserByName and FindUserById: each calls SetBackgroundFile
// on the user object.
void setBackgroundInDbus(GObject* source, GAsyncResult* result, gpointer user_data);
void getCurrentUserPath(GObject* source, GAsyncResult* result, gpointer user_data);

G_END_DECLS

namespace tcc::wp {

// `by_name`: the chosen file in UTF-8, told through the user found by login
// name (none: that call is left out); `by_id`: the value of
// picture-filename, told through the user found by id (none: left out).
void tell_accounts_service(AppearanceData* data, const char* by_name, const char* by_id);

}  // namespace tcc::wp
