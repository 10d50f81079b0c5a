// Checking a report against its tape: entries inside the pulse data and in order, the tape's
// size and header.
#include "tape/tape_report_check.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <future>

#include "tape_tools_fixture.h"

namespace {

// Exercises the two checks that decide whether a report belongs to a tape: one works on rows and a
// length alone, the other reads the tape from disk and also compares the data size. The tapes are
// 1000 bytes long, a 20-byte header and 980 bytes of pulses, so legal offsets run from 20 to 999,
// both ends inclusive. This helper numbers the rows from 1 in list order, which is where the entry
// numbers in the expected messages come from. The last test puts a FIFO in the tape's place and
// times the answer.
std::vector<report_entry> spans(const std::vector<std::pair<long, long>> &positions)
{
    std::vector<report_entry> rows;
    for (const auto &[offset, end] : positions)
        rows.push_back(tools_row(static_cast<int>(rows.size()) + 1, "UNRECOGNIZED", offset, end));
    return rows;
}

TEST(report_entries_check, names_the_first_entry_outside_the_pulse_data_or_out_of_order)
{
    // An empty problem means the rows pass. A shared byte already counts as overlap: {20, 99}
    // followed by {99, 200} is refused, while a start at 100 is accepted. The wide offset
    // 0x1'0000'0010 would become 16 if cut to 32 bits and then be reported as ending before its
    // start, so the expected text proves the full value survives.
    struct check_case {
        const char *what;
        std::vector<std::pair<long, long>> entries;
        std::optional<std::string> problem;
    } cases[] = {
        {"back to back up to the last byte", {{20, 99}, {100, 999}}, std::nullopt},
        {"gaps between entries", {{40, 99}, {200, 300}}, std::nullopt},
        {"a single byte", {{20, 20}}, std::nullopt},
        {"no entries", {}, std::nullopt},
        {"inside the header", {{19, 99}}, "Entry 1 starts at offset 19, inside the tape's header."},
        {"end before start", {{20, 99}, {200, 150}}, "Entry 2 ends at offset 150, before it starts at offset 200."},
        {"one past the last byte", {{20, 99}, {100, 1000}},
         "Entry 2 ends at offset 1000, past the end of the tape (1000 bytes)."},
        {"wholly past the end", {{5000, 6000}}, "Entry 1 ends at offset 6000, past the end of the tape (1000 bytes)."},
        {"overlapping the one before", {{20, 99}, {99, 200}},
         "Entry 2 starts at offset 99, before entry 1 ends at offset 99."},
        {"running backwards", {{500, 599}, {20, 99}}, "Entry 2 starts at offset 20, before entry 1 ends at offset 599."},
        {"only the first problem", {{20, 10}, {5, 2000}}, "Entry 1 ends at offset 10, before it starts at offset 20."},
        {"offsets a 32-bit reader would wrap", {{20, 99}, {100, 0x1'0000'0010L}},
         "Entry 2 ends at offset 4294967312, past the end of the tape (1000 bytes)."},
    };
    for (const check_case &c : cases)
        EXPECT_EQ(report_entries_check(spans(c.entries), 1000), c.problem) << c.what;
}

TEST(report_tape_check, reads_the_tape_and_checks_the_reports_size_and_entries)
{
    scratch_dir dir;
    const std::string tape = dir.write("tools-check.tap", tools_tape_image(1000));
    // As long as the real tape, so length cannot give it away; the content has to.
    const std::string text = dir.write("notes.tap", bytes(1000, 'n'));
    // One byte less than the 20-byte header.
    const std::string short_file = dir.write("short.tap", slice(tools_tape_image(1000), 0, 19));
    const std::vector<report_entry> fitting = spans({{20, 499}, {500, 999}});
    // The reason is the system's error text when reading fails, a full sentence when the report
    // belongs to another tape, and empty for the other two statuses. The 1980 case keeps rows that
    // fit, so the size comparison alone must refuse it; the last case has the right size, so the
    // refusal must come from the rows.
    struct fit_case {
        const char *what;
        std::string tape;
        long data_size;
        std::vector<report_entry> rows;
        report_tape_status status;
        std::string reason;
    } cases[] = {
        {"the report of this tape", tape, 980, fitting, report_tape_status::fits, ""},
        {"a missing tape", dir.file("gone.tap"), 980, fitting, report_tape_status::cannot_read, g_strerror(ENOENT)},
        {"a folder", dir.path(), 980, fitting, report_tape_status::cannot_read, g_strerror(EISDIR)},
        {"a file that is no tape", text, 980, fitting, report_tape_status::not_a_tape, ""},
        {"a file shorter than a header", short_file, 0, {}, report_tape_status::not_a_tape, ""},
        {"the report of a longer tape", tape, 1980, fitting, report_tape_status::other_tape,
         "The report gives 1980 bytes of pulse data, the tape holds 980."},
        {"a report without a size", tape, 0, fitting, report_tape_status::other_tape,
         "The report gives 0 bytes of pulse data, the tape holds 980."},
        {"an entry past the end", tape, 980, spans({{20, 499}, {500, 1000}}), report_tape_status::other_tape,
         "Entry 2 ends at offset 1000, past the end of the tape (1000 bytes)."},
    };
    for (const fit_case &c : cases) {
        const report_tape_fit fit = report_tape_check(c.tape, c.data_size, c.rows);
        EXPECT_EQ(fit.status, c.status) << c.what;
        EXPECT_EQ(fit.reason, c.reason) << c.what;
    }
    // The length counts the header too: 20 + 980.
    EXPECT_EQ(report_tape_check(tape, 980, fitting).length, 1000);
}

// A FIFO named like a tape (a stopped run's tape that never ended) is refused at once: a tool
// that waited for someone to write into it would hold the window or the terminal for good.
TEST(report_tape_check, a_fifo_at_the_tapes_name_is_refused_without_waiting)
{
    scratch_dir dir;
    const std::string fifo = dir.file("never-ends.tap");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading can block until a writer appears, so the check runs on its own
    // thread. With a deferred launch, wait_for would return at once without running it.
    auto checked = std::async(std::launch::async, [&fifo] { return report_tape_check(fifo, 980, {}); });
    const bool answered = checked.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(answered) << "the check waits for a writer of the FIFO";
    // Both get() and the destructor of a future from std::async wait for the thread, so a stuck
    // check would hang the whole test run.
    if (!answered) {
        // Lets the check go on, so that the test ends.
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        // A non-blocking open for writing fails when nobody has the FIFO open for reading, so
        // there may be no descriptor to close.
        if (writer >= 0)
            close(writer);
    }
    const report_tape_fit fit = checked.get();
    EXPECT_EQ(fit.status, report_tape_status::cannot_read);
    EXPECT_EQ(fit.reason, "not a regular file");
}

}  // namespace
