// What every subcommand of dorvanefe-tape shares.
#include "tape/cli/tape_cli.h"

#include "common/cli_output.h"

int tape_cli_cannot_read(const std::string &message)
{
    cli_fail(message);
    return cli_usage;
}
