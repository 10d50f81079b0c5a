// What the command-line companions share: their exit statuses, the usage error and a checked,
// buffered standard output. No display and no GLib, so a companion starts in a blink.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text_printf.h"

// Exit statuses of every companion, as their usage texts state them.
enum cli_status : int {
    cli_ok = 0,     // the work was done and written whole
    cli_failed = 1, // an input could not be read or used, or the output could not be written
    cli_usage = 2,  // the command line asks for something the companion does not do
};

// Binds the program's message catalogue, found beside the program or in the build tree: the
// window and the companions speak from the same one.
void cli_bind_catalogue();

// Prints usage on standard error and gives cli_usage.
int cli_usage_error(std::string_view usage);

// Prints message and a line break on standard error and gives cli_failed.
int cli_fail(std::string_view message);

// Standard output through one buffer: a builder appends to text(), the text goes out in large
// pieces, and every write is checked. After the first failed write nothing more is written and
// finish reports the failure, so a full disk or a closed pipe never passes for success.
class cli_output
{
  public:
    // Text goes out once it holds this much.
    static constexpr std::size_t piece_size = 64 * 1024;

    // Room for a full piece and what one more step of a builder adds, made once.
    explicit cli_output(int fd = 1) : fd_(fd) { text_.reserve(2 * piece_size); }
    cli_output(const cli_output &) = delete;
    cli_output &operator=(const cli_output &) = delete;

    // The text waiting to be written; append to it.
    std::string &text() { return text_; }
    // Writes the waiting text once it holds piece_size bytes or more.
    void write_if_full()
    {
        if (text_.size() >= piece_size)
            write_all();
    }
    // Writes all the waiting text now.
    void write_all();
    // True once a write has failed.
    bool failed() const { return error_ != 0; }
    // Writes the rest. Gives cli_ok when everything was written, else prints
    // "Could not write to standard output:\n\n%s" with the system's reason and gives cli_failed.
    int finish();

  private:
    int fd_;
    int error_ = 0; // errno of the first failed write
    std::string text_;
};
