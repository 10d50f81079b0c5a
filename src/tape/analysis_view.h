// The Tape Analysis page: a plot of every pulse of a tape image.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

// Loads and lays out the image at path, then shows it from its first line.
void analysis_parse(const std::string &path);
// Shows the line of the value at offset of the report's tape, parsing that tape first on request.
void analysis_show_offset(long offset);
// Scrolls to the line of offset and brings the analysis page to the front.
void analysis_jump(long offset);
// Saves the visible plot as a PNG file chosen by the user.
void analysis_snapshot_save();

// For the tests: what the page shows now.
struct analysis_view_status {
    bool laid_out;                // a tape is laid out
    bool area_ready;              // the drawing area has been configured once
    bool redraw_pending;
    std::int64_t first_line;
    std::uint32_t lines;          // L
    long image_length;
    std::string parsed_path;
    GdkPixmap *pixmap;            // the backing pixmap (null before the first configure)
    std::uint64_t lines_drawn;    // plot lines drawn since start-up
};
analysis_view_status analysis_status();
