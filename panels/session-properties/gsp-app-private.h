#pragma once

#include "gsp-app.h"

// Internal state of the entries, for the manager and the tests.
namespace tcc::gsp {

bool app_has_pending_save(GspApp* app);
bool app_skips_next_event(GspApp* app);
unsigned app_dirty_keys(GspApp* app);
const char* app_copy_source_path(GspApp* app);

// Drops a pending save without writing it (the entry's file went away).
void app_cancel_pending_save(GspApp* app);

// The user autostart directory (the first autostart directory).
const char* user_autostart_dir();

// Number of successful writes of entry files since start (for tests).
unsigned write_count();

}  // namespace tcc::gsp
