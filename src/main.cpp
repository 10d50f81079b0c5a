// Dorvane Front End: entry point.
#include "shell/startup.h"

int main(int argc, char **argv)
{
    if (const std::optional<int> status = app_command_line(&argc, &argv))
        return *status;
    app_startup(&argc, &argv);
    return app_run();
}
