// The pages of the main window's notebook (notebook_main), which any page may bring to the front.
#pragma once

// The pages of notebook_main, in order.
enum class main_page : int { report, scanners, options, prg_files, tools, system_log };
// How many there are: a new page goes before system_log, which stays last.
inline constexpr int main_page_count = static_cast<int>(main_page::system_log) + 1;

// Brings page of notebook_main to the front.
void main_page_show(main_page page);
