// The "Prg Files" page: the list of the console's PRG files and the routing to the three views.
#pragma once

#include <string>

// Empties the PRG list, the three views and their file-name entries; called when an operation starts.
void prg_views_clear();
// Refills the PRG list from the "prg" folder inside console_dir when PRG creation is on;
// called when Test, Clean or Convert completes.
void prg_list_refresh(const std::string &console_dir);
// Decodes the selected list row into view kind (0 hex, 1 disassembly, 2 BASIC) and brings it to the front.
void prg_view_selected(int kind);
// Lets the user choose any file and decodes it into view kind; the page in front stays.
void prg_view_foreign(int kind);
// Saves a copy of the selected list row's file under a name the user chooses.
void prg_save_copy();

// Build one view's text from the file at path and show display_name in the view's file-name entry.
void prg_render_hex(const std::string &path, const std::string &display_name);
void prg_render_dasm(const std::string &path, const std::string &display_name);
void prg_render_basic(const std::string &path, const std::string &display_name);
// Replaces the whole text of view kind and its file-name entry.
void prg_view_show(int kind, const std::string &text, const std::string &display_name);
