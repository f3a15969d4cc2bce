#pragma once

// The panels' code, and the libraries only the panels use (the sound
// server's client, the keyboard layouts, the desktop library, XML, ...), are a
// module of their own in the program's panels folder, so that the program
// loads none of them before its first frame.  The module is loaded in a
// worker thread started once the first frame is drawn, while the main thread
// makes the navigation; panel_registry() (panel-registry.h) waits for it at
// the first panel set-up, and loads it at once when a page is opened before
// the first frame.  Programs that link the panels themselves (the tests) have
// the table at hand and load nothing.

namespace tcc {

// Starts loading the panels' module in a worker thread (once).
void start_loading_panels(void);

// Waits for a worker that is still loading the module, so that the program
// does not end in the middle of its work.  Starts nothing.
void finish_loading_panels(void);

}  // namespace tcc
