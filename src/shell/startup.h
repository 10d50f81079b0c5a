// Program start-up: everything up to the main loop, then the loop itself.
#pragma once

#include <optional>

// Reads the command line before any window exists (no display needed): prints the help, the
// version or a usage error and gives the exit status then; gives nothing when the program starts.
std::optional<int> app_command_line(int *argc, char ***argv);
// Runs the start-up (catalogue, GTK, main window, options, every part's hook, status text), then
// attaches the FILE or FOLDER named on the command line, if any.
// UI tests call it too, then drive the window by its registered names.
void app_startup(int *argc, char ***argv);
// Shows the main window and runs the main loop; returns the exit status (0).
int app_run();
