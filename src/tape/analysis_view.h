// The Tape Analysis page: a plot of every pulse of a tape image.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "common/widget_builder.h"

// Builds the Tape Analysis tool page (hbox_tools_tape_analysis) and connects its signals.
GtkWidget *analysis_page_build(widget_builder &b);
// Start-up hook: the scroll position shared by both scrollbars, the vertical layout first.
void analysis_startup();

// Loads and lays out the image at path, then shows it from its first line.
void analysis_parse(const std::string &path);
// Shows the line of the value at offset of the report's tape, parsing that tape first on request;
// the histogram counts the whole image.
void analysis_show_offset(long offset);
// The same for the report entry from offset to end_offset (its last byte): the histogram counts
// the entry's pulses only.
void analysis_show_entry(long offset, long end_offset);
// Scrolls to the line of offset and brings the analysis page to the front.
void analysis_jump(long offset);
// Saves the visible plot as a PNG file chosen by the user.
void analysis_snapshot_save();
// The plot's own menu: "Save snapshot".
GtkWidget *popupmenu_drawing_area_tape_analysis_build();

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
    std::string histogram_caption;  // the histogram's caption as last drawn, a line each
    int histogram_plot_top;         // the highest row the histogram's bars and marks reach
    bool histogram_of_entry;        // the histogram counts a report entry's stretch only
    const char *layout;             // the radio button of the current layout
};
analysis_view_status analysis_status();
