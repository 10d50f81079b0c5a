// Shared set-up of the end-to-end tests that run the real stand-in console.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_files.h"

namespace e2e {

// The built stand-in console and the bundled sample tapes.
extern const std::string standin;
extern const std::string samples;

// The shared file helpers (test_files.h), under the names the end-to-end tests use.
using ::copy_file;
using ::exists;
using ::join;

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

// Whether the stand-in console is built: without it an end-to-end test is skipped.
bool standin_built();

// The fixture of the end-to-end tests that run the console's operations: skipped without the
// stand-in, the program started through start (which makes the folders once per process), and
// the PRG extraction and the console's output in the System Log ticked, as their runs need.
class fixture : public ::testing::Test {
protected:
    explicit fixture(const folders &(*start)()) : start_(start) {}
    void SetUp() override;

private:
    const folders &(*start_)();
};

// A console run is over: the command is freed, the worker done, the controls back.
bool run_finished();
// Starts the operation of button and waits for its completion.
void run(const char *button);
// Drops the file on the main window as a file manager would; the drop attaches it and tests it.
void drop_and_test(const std::string &path);
// Activates an item of the menu attached to a menu tool button, as choosing it does.
void choose(const char *menu_button, const char *item);

} // namespace e2e
