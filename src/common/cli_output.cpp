// Exit statuses, usage errors and the checked standard output of the command-line companions.
#include "common/cli_output.h"

#include <cstdio>
#include <cstring>
#include <climits>
#include <unistd.h>

#include "common/fd_write.h"
#include "common/i18n.h"
#include "common/shell_logic.h"

namespace
{

// Standard error is where failures are told; if that fails too there is no one left to tell.
void tell(std::string_view message)
{
    std::string line(message);
    line += '\n';
    fd_write_whole(STDERR_FILENO, line.data(), line.size());
}

} // namespace

void cli_bind_catalogue()
{
    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[length > 0 ? length : 0] = '\0';
    const std::string locale_dir = catalogue_dir(exe, DORVANEFE_BUILD_LOCALEDIR, DORVANEFE_INSTALL_LOCALEDIR);
    bindtextdomain("dorvanefe", locale_dir.c_str());
    bind_textdomain_codeset("dorvanefe", "UTF-8");
    textdomain("dorvanefe");
}

int cli_usage_error(std::string_view usage)
{
    fd_write_whole(STDERR_FILENO, usage.data(), usage.size());
    return cli_usage;
}

int cli_fail(std::string_view message)
{
    tell(message);
    return cli_failed;
}

void cli_output::write_all()
{
    if (error_ == 0)
        error_ = fd_write_whole(fd_, text_.data(), text_.size());
    text_.clear();
}

int cli_output::finish()
{
    write_all();
    if (error_ == 0)
        return cli_ok;
    return cli_fail(text_printf(_("Could not write to standard output:\n\n%s"), std::strerror(error_)));
}
