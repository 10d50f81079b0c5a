// Reading and writing scanners.txt.
#include "options/scanner_list.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

#include "save_destinations.h"
#include "scratch_dir.h"
#include "common/file_writer.h"
#include "small_fs.h"

// Checks the whole path of a scanner list: one line of text to a row, a text cut into pieces to
// rows, rows back to text, and finally rows to a file on disk and back. The tests work from the
// pure text functions outward, so a failure in the file tests with the earlier ones passing points
// at file handling. Reading and writing are not mirror images, because protected ids are written
// but dropped on reading and the include flag is not stored. The file tests also require that a
// failed save reports its reason and leaves nothing behind.
TEST(scanner_line_parse, lines_of_the_file)
{
    struct line_case {
        const char *line;
        // When row is false the line must be rejected, and the three fields below are only fillers
        // that are never compared.
        bool row;
        int freq;
        const char *loader_id;
        const char *loader_name;
    };
    // The number is held within 0 to 9, so 12 gives 9 and -3 gives 0, and text that is no number
    // gives 0. A run of colons counts as one separator before the name, which is why "4::name" has
    // too few fields, while colons inside the name stay.
    const line_case cases[] = {
        {"10:c64:My ROM\n", false, 0, "", ""},
        {"4:c64fast:Starts like the ROM\n", false, 0, "", ""},
        {"4:c6:Short id\n", true, 4, "c6", "Short id"},
        {"12:turbo:Turbo Tape 250\n", true, 9, "turbo", "Turbo Tape 250"},
        {"-3:x:y\n", true, 0, "x", "y"},
        {"4:id:Name: with colon\n", true, 4, "id", "Name: with colon"},
        {"4:id\n", false, 0, "", ""},
        {"4::name\n", false, 0, "", ""},
        {"4:id:\n", false, 0, "", ""},
        {"4:id:\r\n", false, 0, "", ""},
        {"::7:::id:::Name\n", true, 7, "id", "Name"},
        {"5:id:Windows line\r\n", true, 5, "id", "Windows line"},
        {"5:id:  blanks kept  \n", true, 5, "id", "  blanks kept  "},
        {" 6xyz:id:No newline at end", true, 6, "id", "No newline at end"},
        {"fast:id:Not a number\n", true, 0, "id", "Not a number"},
        {"99999999999999999999:id:Huge\n", true, 9, "id", "Huge"},
        {"-99999999999999999999:id:Tiny\n", true, 0, "id", "Tiny"},
        {"\n", false, 0, "", ""},
        {"", false, 0, "", ""},
    };
    for (const line_case &c : cases) {
        auto row = scanner_line_parse(c.line);
        // A wrong result ends the test here, so the row is never dereferenced when it is empty.
        ASSERT_EQ(row.has_value(), c.row) << c.line;
        if (!row)
            continue;
        EXPECT_TRUE(row->include) << c.line;
        EXPECT_EQ(row->freq, c.freq) << c.line;
        EXPECT_EQ(row->loader_id, c.loader_id) << c.line;
        EXPECT_EQ(row->loader_name, c.loader_name) << c.line;
    }
}

TEST(scanner_id_protected, three_character_prefix)
{
    // The match is on the first three characters and is case-sensitive: "c64turbo" is protected,
    // while "C64" and the two-character "c6" are not.
    EXPECT_TRUE(scanner_id_protected("c64"));
    EXPECT_TRUE(scanner_id_protected("c64turbo"));
    EXPECT_FALSE(scanner_id_protected("c6"));
    EXPECT_FALSE(scanner_id_protected("C64"));
    EXPECT_FALSE(scanner_id_protected(""));
    EXPECT_FALSE(scanner_id_protected("xc64"));
}

TEST(scanner_text_parse, long_line_is_read_in_pieces_of_255)
{
    // 255 characters make the first piece; the rest is parsed as a line of its own.
    std::string first = "3:long:" + std::string(255 - 7, 'a');
    // No newline stands between the two parts: 7 characters of "3:long:" and 248 times 'a' make
    // exactly 255, so the cut falls just before "2:tail:".
    std::string text = first + "2:tail:Second piece\n" + "1:next:Next line\n";
    auto chunks = scanner_text_chunks(text);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 255u);
    EXPECT_EQ(chunks[1], "2:tail:Second piece\n");

    auto rows = scanner_text_parse(text);
    ASSERT_EQ(rows.size(), 3u);
    // The name is what is left of the first piece after its prefix, 255 - 7 = 248 characters.
    EXPECT_EQ(rows[0].loader_name, std::string(248, 'a'));
    EXPECT_EQ(rows[1].loader_id, "tail");
    EXPECT_EQ(rows[2].loader_id, "next");

    // A newline right after 255 characters is a piece on its own: an empty line, skipped.
    EXPECT_EQ(scanner_text_parse(first + "\n").size(), 1u);
}

TEST(scanner_text_format, written_lines_and_missing_description)
{
    std::vector<scanner_row> rows = {
        {true, 10, "c64", "CBM ROM loader"},
        {false, 3, "turbo", "Turbo Tape"},
        {true, 0, "blank", ""},
    };
    // The frequency 10 is written unchanged although reading would hold it to 9, and the row with
    // include off is written too. The empty name needs a substitute because a line without a name
    // is rejected on reading.
    EXPECT_EQ(scanner_text_format(rows), "10:c64:CBM ROM loader\n3:turbo:Turbo Tape\n0:blank:<Missing description>\n");

    // Read back: the CBM ROM line is not read again, so it cannot be doubled.
    auto back = scanner_text_parse(scanner_text_format(rows));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].loader_id, "turbo");
    EXPECT_EQ(back[0].freq, 3);
    // This row went in with include off; the flag has no field in the text, so every row read back
    // has it on.
    EXPECT_TRUE(back[0].include);
    EXPECT_EQ(back[1].loader_name, "<Missing description>");
}

TEST(scanner_file, write_then_read_and_failures)
{
    scratch_dir dir("scanner-list");
    std::string path = dir.file("scanners.txt");

    // A file that does not exist gives no value, which callers can tell apart from a list without
    // rows.
    EXPECT_FALSE(scanner_file_read(path).has_value());
    std::vector<scanner_row> rows = {{true, 7, "nova", "Novaload"}};
    ASSERT_TRUE(scanner_file_write(path, rows));
    auto back = scanner_file_read(path);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ((*back)[0].loader_name, "Novaload");

    // The directory is not there, and the save must report that as a failure.
    EXPECT_FALSE(scanner_file_write(dir.file("missing/scanners.txt"), rows));
}

TEST(scanner_file, a_save_replaces_a_link_and_refuses_what_is_no_file)
{
    const std::vector<scanner_row> rows = {{true, 7, "nova", "Novaload"}};
    for (const save_destination_case &c : save_destination_cases()) {
        // Each kind of destination gets a fresh directory, so the leftover check below sees only
        // what this save left.
        scratch_dir dir("scanner-list");
        const std::string path = dir.file("scanners.txt");
        ASSERT_TRUE(save_destination_make(path, c.kind)) << c.what;
        std::string reason;
        const bool written = scanner_file_write(path, rows, &reason);
        // An empty expected reason marks the destinations where the save has to succeed.
        if (c.reason.empty()) {
            EXPECT_TRUE(written) << c.what << ": " << reason;
            // Whatever stood at the path before, a successful save leaves a regular file there.
            EXPECT_EQ(file_destination_at(path), file_destination::regular) << c.what;
            const auto back = scanner_file_read(path);
            ASSERT_TRUE(back.has_value()) << c.what;
            EXPECT_EQ(back->size(), 1u) << c.what;
        } else {
            EXPECT_FALSE(written) << c.what;
            EXPECT_EQ(reason, path + ": " + c.reason);
            // Nor is it read: a FIFO would hold the reader until someone writes to it.
            EXPECT_FALSE(scanner_file_read(path).has_value()) << c.what;
        }
        EXPECT_TRUE(save_destination_kept(path, c.kind)) << c.what;
        // Checked after success and refusal alike: neither may leave a working file of the writer
        // in the directory.
        EXPECT_TRUE(writer_leftovers(dir.path()).empty()) << c.what;
    }
}

TEST(scanner_file, a_full_disk_leaves_the_old_list_byte_for_byte)
{
    small_fs fs(64 * 1024, "scanners-full");
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    const std::string old = "10:c64:CBM ROM loader\n9:turbo:Turbo Tape 250\n4:nova:Novaload\n";
    ASSERT_TRUE(g_file_set_contents(fs.file("scanners.txt").c_str(), old.c_str(), -1, nullptr));
    // The old list has to be written before the disk is filled, otherwise there would be no room
    // for it either.
    fs.fill();

    // Reading drops the c64 line, so the rows to be saved differ from the old text in more than
    // the added one. Any write that got through would show up in the comparison below.
    std::vector<scanner_row> rows = *scanner_file_read(fs.file("scanners.txt"));
    rows.push_back({true, 2, "added", "A scanner added by hand"});
    std::string reason;
    EXPECT_FALSE(scanner_file_write(fs.file("scanners.txt"), rows, &reason));
    EXPECT_EQ(reason, fs.file("scanners.txt") + ": " + g_strerror(ENOSPC));
    gchar *contents = nullptr;
    ASSERT_TRUE(g_file_get_contents(fs.file("scanners.txt").c_str(), &contents, nullptr, nullptr));
    EXPECT_EQ(std::string(contents), old);
    g_free(contents);
    EXPECT_TRUE(writer_leftovers(fs.path()).empty());
}
