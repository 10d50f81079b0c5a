// Composing the console command line from the option widgets and the Scanners page's rows.
#pragma once

#include <string>

#include "console/console_command.h"

// Reads the Options page (hscale_tolerance and the check button of every console option),
// checkbutton_excludeall, app_state.console_dir and the Scanners page's rows into a
// console_command_options and a vector of scanner_row. A widget that is missing leaves the
// value that adds no switch.
void console_command_read_widgets(console_command_options &options, std::vector<scanner_row> &scanners);

// The program path and option switches of operation op for the current widgets, ready for the
// operation to append its additional parameters and tail. Typical use:
//   app_state.console_command = console_command_compose_from_widgets(console_op::test);
//   app_state.console_command += additional + "-t " + console_quote_double(app_state.attached_file);
std::string console_command_compose_from_widgets(console_op op);
// The same for Batch (batch true), Record (sine true) or any other operation.
std::string console_command_compose_from_widgets(bool batch, bool sine);
