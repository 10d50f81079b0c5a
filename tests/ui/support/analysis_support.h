// Steps of the UI tests of the Tape Analysis page: showing it, a tape of known plot lines, and
// waiting until the plot is drawn for the size it has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// Brings the Tape Analysis page forward and waits until its plot area can be drawn on; false
// when it never can.
bool analysis_page_show();

// A version 1 TAP of `lines` plot lines: each a $30 and a $42 pulse and a 24-bit filler that
// takes the rest of the 622-unit line, so that line k holds exactly two dots.
std::vector<std::uint8_t> analysis_lines_tape(int lines);
// Writes analysis_lines_tape(lines) to folder/name; its path.
std::string write_lines_tape(const std::string &folder, const std::string &name, int lines);

// Right-clicks row index of the interactive report list and chooses "Show in graphical tape
// analysis tool" in the menu that opens (a test failure when none does). The question the page
// asks of a tape not parsed yet is the caller's to answer.
void report_row_show_in_analysis(int index);

// Waits until the plot area has its size, the plot's image was made for that size, and a full
// redraw has been exposed (a test failure when that does not come).
void analysis_plot_settled();

} // namespace ui
