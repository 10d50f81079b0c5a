// Shared set-up of the end-to-end tests that run the real stand-in console.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// The built stand-in console and the bundled sample tapes.
extern const std::string standin;
extern const std::string samples;

std::string join(const std::string &folder, const std::string &name);
bool exists(const std::string &path);
void copy_file(const std::string &from, const std::string &to, int mode = 0644);

// A new temp folder, removed with everything in it when the test program ends.
std::string temp_folder(const char *prefix);

// Makes folder a console folder: a copy of the stand-in and of the scanner list.
void console_folder_fill(const std::string &folder);

// The folders of an end-to-end test program.
struct folders {
    std::string console; // a console folder, where the program starts
    std::string tapes;   // TAPHOME
};
// Fills made.console and starts the program there with TAPHOME on made.tapes and env set too.
void start_in(const folders &made, const std::vector<std::pair<std::string, std::optional<std::string>>> &env = {});

// A console run is over: the command is freed, the worker done, the controls back.
bool run_finished();
// Starts the operation of button and waits for its completion.
void run(const char *button);
// Drops the file on the main window as a file manager would; the drop attaches it and tests it.
void drop_and_test(const std::string &path);
// Activates an item of the menu attached to a menu tool button, as choosing it does.
void choose(const char *menu_button, const char *item);

} // namespace e2e
