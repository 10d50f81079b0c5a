// Program start-up: everything up to the main loop, then the loop itself.
#pragma once

// Runs start-up steps 1 to 13 (catalogue, GTK, main window, options, hooks, status text).
// UI tests call it too, then drive the window by its registered names.
void app_startup(int *argc, char ***argv);
// Shows the main window and runs the main loop; returns the exit status (0).
int app_run();
