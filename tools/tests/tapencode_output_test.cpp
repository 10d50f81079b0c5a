// dorvane-tapencode's image written whole or not at all: over a link, onto a FIFO or a folder,
// and on a full disk.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "save_destinations.h"
#include "scratch_dir.h"
#include "common/file_writer.h"
#include "small_fs.h"

namespace
{

const std::string prg = std::string(TEST_DATA_DIR) + "/prg-hello-basic.prg";

program_run tapencode(const std::string &output)
{
    return run_program(std::string(TEST_BINARY_DIR) + "/tools/dorvane-tapencode", {"-o", output, prg});
}

// The size is checked before the first 12 bytes are read. A TAP header is 20 bytes long, so more
// than 20 means that pulses follow the signature.
bool is_a_tap(const std::optional<std::vector<std::uint8_t>> &bytes)
{
    return bytes && bytes->size() > 20 && std::string(bytes->begin(), bytes->begin() + 12) == "C64-TAPE-RAW";
}

TEST(tapencode_output, replaces_a_link_and_refuses_what_is_no_file)
{
    for (const save_destination_case &c : save_destination_cases()) {
        // Each case gets a folder of its own, so the leftover check sees only what this run left
        // behind.
        scratch_dir dir("tapencode");
        const std::string out = dir.file("out.tap");
        ASSERT_TRUE(save_destination_make(out, c.kind)) << c.what;
        const program_run run = tapencode(out);
        // An empty reason marks a destination the program must accept; otherwise the reason is the
        // exact end of its error line.
        if (c.reason.empty()) {
            EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
            // The path itself must now be a regular file, so a link is replaced and not written
            // through.
            EXPECT_EQ(file_destination_at(out), file_destination::regular) << c.what;
            EXPECT_TRUE(is_a_tap(dir.read("out.tap"))) << c.what;
        } else {
            EXPECT_EQ(run.status, 1) << c.what;
            EXPECT_EQ(run.err, "dorvane-tapencode: cannot write " + out + ": " + c.reason + "\n");
        }
        EXPECT_TRUE(save_destination_kept(out, c.kind)) << c.what;
        // Accepted or refused, the run must leave no temporary file of the writer behind.
        EXPECT_TRUE(writer_leftovers(dir.path()).empty()) << c.what;
    }
}

TEST(tapencode_output, a_full_disk_keeps_the_earlier_tape_and_tells_why)
{
    small_fs fs(256 * 1024, "tapencode-full");
    // Mounting may not be possible on this machine, and the test is then skipped instead of
    // failed.
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    const std::string out = fs.file("out.tap");
    // The first tape has to be written while there is still room, since it is the one the failed
    // second run must leave alone.
    ASSERT_EQ(tapencode(out).status, 0);
    gchar *earlier = nullptr;
    gsize earlier_size = 0;
    ASSERT_TRUE(g_file_get_contents(out.c_str(), &earlier, &earlier_size, nullptr));
    fs.fill();

    const program_run run = tapencode(out);
    EXPECT_EQ(run.status, 1);
    // The reason is taken from the system's own text for ENOSPC, so the test fixes no wording of
    // its own.
    EXPECT_EQ(run.err, "dorvane-tapencode: cannot write " + out + ": " + g_strerror(ENOSPC) + "\n");
    gchar *now = nullptr;
    gsize now_size = 0;
    ASSERT_TRUE(g_file_get_contents(out.c_str(), &now, &now_size, nullptr));
    // Tape images can hold zero bytes, so both strings are built with their sizes and compared in
    // full.
    EXPECT_EQ(std::string(now, now_size), std::string(earlier, earlier_size));
    g_free(now);
    g_free(earlier);
    EXPECT_TRUE(writer_leftovers(fs.path()).empty());
}

} // namespace
