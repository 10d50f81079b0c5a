// The HTML summary of the interactive report: a fixed head, one table row per entry and a
// fixed foot. Pure text building; the GTK side only writes the result to the chosen file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/report_entry.h"

// Address of the stylesheet the summary page links.
extern const char *const report_html_stylesheet_url;

// Escapes the characters that have a meaning in HTML (& < > " ').
std::string report_html_escape(std::string_view text);

// Row class: "danger", "warning" or "success".
const char *report_html_row_class(const report_entry &e);

// The page head; tape_name is the last path component of the report's tape name, as the
// report wrote it (made UTF-8 like the entries' texts).
std::string report_html_head(std::string_view tape_name);
std::string report_html_row(const report_entry &e);
std::string report_html_foot();

// The whole page: head, one row per entry in the order given, foot.
std::string report_html_page(std::string_view tape_name, const std::vector<report_entry> &entries);
