#pragma once

#include "gsp-app.h"

// Internal state of the entries, for the manager and the tests.
namespace tcc::gsp {

bool app_has_pending_save(GspApp* app);
bool app_skips_next_event(GspApp* app);
unsigned app_dirty_keys(GspApp* app);
const char* app_copy_source_path(GspApp* app);

// Called for every change of an entry that could not be written (a full
// disk, a read-only folder) or removal that could not be done, after the
// entry has gone back to what is stored.  One handler: the page's.
using SaveFailedHandler = void (*)(GspApp* app, const GError* error, gpointer data);
void set_save_failed_handler(SaveFailedHandler handler, gpointer data);

// Drops a pending save without writing it (the entry's file went away).
void app_cancel_pending_save(GspApp* app);

// The user autostart directory (the first autostart directory).
const char* user_autostart_dir();

// Number of successful writes of entry files since start (for tests).
unsigned write_count();

}  // namespace tcc::gsp
