// Writing a file whole or not at all: links, devices, full disks, signals, long names.
#include "common/file_writer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "scratch_dir.h"
#include "small_fs.h"

namespace
{

// Runs file_writer and its one-call forms, file_write_whole and file_copy_whole, on real files in
// a scratch folder, a small mounted file system and a forked child. The tests set up a
// destination, write through open, write, write_at and commit, then check the content and often
// the folder's listing, where a temporary file left behind would show as an extra name. The rule
// throughout is that the old content stays in place until commit succeeds, whether the writer is
// dropped, discarded, refused, short of space or ended by a signal.
std::vector<std::uint8_t> bytes_of(const std::string &text) { return {text.begin(), text.end()}; }

TEST(file_writer, writes_a_new_file_with_the_permissions_of_a_plain_create)
{
    scratch_dir dir("file-writer");
    // The mask belongs to the whole process, so it is fixed for this one write and put back
    // afterwards.
    const mode_t mask = umask(022);
    std::string reason;
    ASSERT_TRUE(file_write_whole(dir.file("new.txt"), std::string_view("hello\n"), &reason)) << reason;
    umask(mask);
    EXPECT_EQ(dir.read("new.txt"), bytes_of("hello\n"));
    struct stat st;
    ASSERT_EQ(stat(dir.file("new.txt").c_str(), &st), 0);
    // A plain create asks for 0666, and 0666 & ~022 is 0644. A temporary file made with 0600 and
    // only renamed would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"new.txt"});
}

TEST(file_writer, replaces_a_file_keeping_its_permissions)
{
    scratch_dir dir("file-writer");
    dir.write("user.ini", bytes_of("old"));
    // 0600 differs from the 0644 a new file gets under the common mask, so the check below shows
    // that the mode came from the old file.
    ASSERT_EQ(chmod(dir.file("user.ini").c_str(), 0600), 0);
    ASSERT_TRUE(file_write_whole(dir.file("user.ini"), std::string_view("new")));
    EXPECT_EQ(dir.read("user.ini"), bytes_of("new"));
    struct stat st;
    ASSERT_EQ(stat(dir.file("user.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(file_writer, a_link_at_the_name_is_replaced_and_its_target_left_alone)
{
    scratch_dir dir("file-writer");
    dir.write("precious.txt", bytes_of("the user's own file"));
    ASSERT_EQ(symlink(dir.file("precious.txt").c_str(), dir.file("out.tap").c_str()), 0);
    // The link's target is a regular file, so a test that followed the link would answer regular
    // here.
    EXPECT_EQ(file_destination_at(dir.file("out.tap")), file_destination::link);
    ASSERT_TRUE(file_write_whole(dir.file("out.tap"), std::string_view("tape")));
    EXPECT_EQ(dir.read("precious.txt"), bytes_of("the user's own file"));
    EXPECT_EQ(file_destination_at(dir.file("out.tap")), file_destination::regular);
    EXPECT_EQ(dir.read("out.tap"), bytes_of("tape"));
}

TEST(file_writer, refuses_what_is_not_a_regular_file_and_leaves_it)
{
    scratch_dir dir("file-writer");
    // Opening a FIFO for writing normally blocks until a reader appears, so the writer has to find
    // out the type without such an open or this test would hang.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(g_mkdir(dir.file("folder").c_str(), 0700), 0);
    const struct {
        const char *name;
        const char *reason;
    } cases[] = {
        {"fifo", "not a regular file"},
        {"folder", "Is a directory"},
    };
    for (const auto &c : cases) {
        file_writer out;
        EXPECT_EQ(file_destination_at(dir.file(c.name)), file_destination::not_regular) << c.name;
        EXPECT_FALSE(out.open(dir.file(c.name))) << c.name;
        EXPECT_EQ(out.message(), dir.file(c.name) + ": " + c.reason);
        // A failed open makes the later calls fail too, so a caller may write on and look only at
        // the result of commit.
        EXPECT_FALSE(out.write(std::string_view("x")));
        EXPECT_FALSE(out.commit());
    }
    struct stat st;
    // lstat looks at the name itself, so a link put in its place would be noticed.
    ASSERT_EQ(lstat(dir.file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat(dir.file("folder").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_TRUE(writer_leftovers(dir.path()).empty());
}

TEST(file_writer, a_missing_folder_is_named_with_the_systems_reason)
{
    scratch_dir dir("file-writer");
    std::string reason;
    EXPECT_FALSE(file_write_whole(dir.file("no-such-folder/out.tap"), std::string_view("x"), &reason));
    // The message carries the path the caller asked for, not the name of any temporary file.
    EXPECT_EQ(reason, dir.file("no-such-folder/out.tap") + ": " + g_strerror(ENOENT));
}

TEST(file_writer, a_full_disk_leaves_the_old_file_byte_for_byte)
{
    small_fs fs(64 * 1024);
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    // 861 bytes of i * 13 repeat only every 256 bytes, so a cut or shifted old file does not
    // compare equal.
    std::vector<std::uint8_t> old(861);
    for (std::size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<std::uint8_t>(i * 13);
    ASSERT_TRUE(file_write_whole(fs.file("user.ini"), old));
    fs.fill();

    file_writer out(fs.file("user.ini"));
    // 200 KiB is more than the whole 64 KiB file system, so the new content cannot fit whatever
    // fill leaves free.
    std::vector<std::uint8_t> longer(200 * 1024, 'x');
    // The full disk may already stop the constructor's open, or only a later write or commit.
    // Whichever it is, commit must return false and error must still hold ENOSPC.
    if (out.is_open())
        out.write(longer);
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(out.error(), ENOSPC) << out.message();
    EXPECT_EQ(out.message(), fs.file("user.ini") + ": " + g_strerror(ENOSPC));

    std::ifstream in(fs.file("user.ini"), std::ios::binary);
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), old);
    EXPECT_TRUE(writer_leftovers(fs.path()).empty());
}

TEST(file_writer, discarding_or_dropping_a_writer_keeps_the_old_file)
{
    scratch_dir dir("file-writer");
    dir.write("edited_x.tap", bytes_of("earlier"));
    {
        file_writer out(dir.file("edited_x.tap"));
        // The block ends with neither commit nor discard, so the destructor alone has to drop the
        // unfinished data.
        ASSERT_TRUE(out.write(std::string_view("half of a new one")));
    }
    EXPECT_EQ(dir.read("edited_x.tap"), bytes_of("earlier"));
    file_writer out(dir.file("edited_x.tap"));
    out.write(std::string_view("again"));
    out.discard();
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(dir.read("edited_x.tap"), bytes_of("earlier"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"edited_x.tap"});
}

TEST(file_writer, writes_over_a_size_field_and_through_large_pieces)
{
    scratch_dir dir("file-writer");
    file_writer out(dir.file("big.tap"));
    std::vector<std::uint8_t> piece(300 * 1024);
    for (std::size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(out.write(std::string_view("HEAD0000")));
    ASSERT_TRUE(out.write(piece));
    ASSERT_TRUE(out.write(std::string_view("tail")));
    // Offset 4 lies in the first piece, more than 300 KiB behind the current end, so write_at must
    // reach bytes that were written long before.
    ASSERT_TRUE(out.write_at(4, "SIZE", 4));
    // Seven bytes from size - 2 would end five past the end. The refusal marks the writer as
    // failed, and commit then refuses the earlier good writes as well.
    EXPECT_FALSE(out.write_at(out.size() - 2, "toolong", 7)) << "only what was written can be written over";
    EXPECT_TRUE(out.failed());
    EXPECT_FALSE(out.commit());

    // The failed writer still exists here, and it must not hinder a second one for the same name.
    file_writer again(dir.file("big.tap"));
    ASSERT_TRUE(again.write(std::string_view("HEAD0000")));
    ASSERT_TRUE(again.write(piece));
    ASSERT_TRUE(again.write_at(4, "SIZE", 4));
    ASSERT_TRUE(again.commit()) << again.message();
    const auto written = dir.read("big.tap");
    ASSERT_TRUE(written);
    // write_at replaces bytes without adding any: 8 + 307200, with SIZE standing where 0000 was.
    ASSERT_EQ(written->size(), 8 + piece.size());
    EXPECT_EQ(std::string(written->begin(), written->begin() + 8), "HEADSIZE");
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), written->begin() + 8));
}

TEST(file_writer, a_name_at_the_file_systems_limit_is_written)
{
    scratch_dir dir("file-writer");
    // 251 + 4 is 255 bytes, the longest name common Linux file systems take. A temporary name made
    // by adding to this one would be too long to create.
    const std::string name = std::string(251, 'n') + ".tap";
    ASSERT_EQ(name.size(), 255u);
    std::string reason;
    ASSERT_TRUE(file_write_whole(dir.file(name), std::string_view("tape"), &reason)) << reason;
    EXPECT_EQ(dir.names(), std::vector<std::string>{name});
}

TEST(file_writer, copies_a_file_whole_and_names_a_missing_source)
{
    scratch_dir dir("file-writer");
    std::vector<std::uint8_t> content(700 * 1024);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(i * 31);
    dir.write("from.prg", content);
    std::string reason;
    ASSERT_TRUE(file_copy_whole(dir.file("from.prg"), dir.file("to.prg"), &reason)) << reason;
    EXPECT_EQ(dir.read("to.prg"), content);
    // The destination already holds a good copy, so the last check of this test proves that
    // neither failed copy touched it.
    EXPECT_FALSE(file_copy_whole(dir.file("absent.prg"), dir.file("to.prg"), &reason));
    EXPECT_EQ(reason, dir.file("absent.prg") + ": " + g_strerror(ENOENT));
    // A FIFO in the console's prg folder must not hold the window until someone writes into it.
    ASSERT_EQ(mkfifo(dir.file("fifo.prg").c_str(), 0600), 0);
    EXPECT_FALSE(file_copy_whole(dir.file("fifo.prg"), dir.file("to.prg"), &reason));
    EXPECT_EQ(reason, dir.file("fifo.prg") + ": not a regular file");
    EXPECT_EQ(dir.read("to.prg"), content);
}

TEST(file_writer, a_termination_signal_during_a_write_removes_the_temporary_file)
{
    for (int signal_number : {SIGTERM, SIGINT}) {
        scratch_dir dir("file-writer");
        dir.write("merged_x.tap", bytes_of("earlier"));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Called in the child only, so the test program's own signal handling stays as it was.
            file_writer_cleanup_on_signals();
            file_writer out(dir.file("merged_x.tap"));
            std::vector<std::uint8_t> piece(1 << 20, 'p');
            out.write(piece);
            out.write(piece);
            std::raise(signal_number);
            _exit(0);  // not reached: the signal ends the program
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must die of the signal itself; a handler that cleaned up and then exited with
        // a code would fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        // Destructors do not run when a signal ends a process, so the removal has to come from the
        // signal handling.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"merged_x.tap"});
        EXPECT_EQ(dir.read("merged_x.tap"), bytes_of("earlier"));
    }
}

}  // namespace
