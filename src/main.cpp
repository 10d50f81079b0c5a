// Dorvane Front End: entry point.
#include "shell/startup.h"

int main(int argc, char **argv)
{
    app_startup(&argc, &argv);
    return app_run();
}
