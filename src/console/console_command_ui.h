// Composing the console command line from the option widgets and scanner_store.
#pragma once

#include <string>

#include "console/console_command.h"

// Reads the Options page (hscale_tolerance, the fourteen checkbutton_* switches of the
// command line), app_state.console_dir and the rows of scanner_store into a
// console_command_options and a vector of scanner_row. A widget that is missing
// leaves the value that adds no switch.
void console_command_read_widgets(console_command_options &options, std::vector<scanner_row> &scanners);

// The program path and option switches for the current widgets, ready for the operation to
// append its additional parameters and tail; batch is true only for Batch, sine only for
// Record. Typical use:
//   app_state.console_command = console_command_compose_from_widgets(false, false);
//   app_state.console_command += additional + "-t " + console_quote_double(app_state.attached_file);
std::string console_command_compose_from_widgets(bool batch, bool sine);
