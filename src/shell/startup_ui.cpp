// Program start-up (to be filled in by the application shell).
#include "shell/startup.h"

#include <gtk/gtk.h>

void app_startup(int *argc, char ***argv) { gtk_init(argc, argv); }
int app_run() { return 0; }
