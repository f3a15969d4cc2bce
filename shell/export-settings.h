#pragma once

#include <gtk/gtk.h>

// Exporting this program's settings for other computers, from the command
// line (--export-defaults FILE, --with-locks FILE) and from the home page's
// "Export settings for other computers…" button.
namespace tcc {

// Writes the keyfile to `keyfile` and the lock list to `locks` (either may be
// null), says on standard error which keys were left out and why, and
// returns the exit status: 0, or 1 when a file could not be written.  Needs
// no display and starts no panel.
int export_settings_to_files(const char* keyfile, const char* locks);

// Connects the home page's export button of `builder`.
void connect_export_button(GtkBuilder* builder);

}  // namespace tcc
