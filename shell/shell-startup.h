#pragma once

// Start-up of the program up to the main loop.
namespace tcc {

// Runs every start-up step before the window is shown.  Returns false when
// the program should end now (a running instance took the request) with
// *status as its exit status.
bool shell_setup(int* argc, char*** argv, int* status);

// The whole program: start-up, show the window, run the main loop.
int shell_main(int argc, char** argv);

}  // namespace tcc
