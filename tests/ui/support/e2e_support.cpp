// Shared set-up of the end-to-end tests that run the real stand-in console.
#include "e2e_support.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <filesystem>
#include <vector>

#include "ui_support.h"

namespace e2e {

const std::string standin = std::string(TEST_BINARY_DIR) + "/tools/dorvane";
const std::string samples = std::string(DORVANEFE_SOURCE_DIR) + "/samples";

std::string join(const std::string &folder, const std::string &name) { return folder + "/" + name; }

bool exists(const std::string &path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

void copy_file(const std::string &from, const std::string &to, int mode)
{
    ui::write_file(to, ui::read_file(from));
    g_chmod(to.c_str(), mode);
}

namespace {

// Folders made for this process; the destructor runs when the program ends.
struct made_folders {
    std::vector<std::string> folders;
    ~made_folders()
    {
        std::error_code ignored;
        for (const std::string &folder : folders)
            std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

std::string temp_folder(const char *prefix)
{
    static made_folders made;
    made.folders.push_back(ui::make_temp_dir(prefix));
    return made.folders.back();
}

void console_folder_fill(const std::string &folder)
{
    copy_file(standin, join(folder, "dorvane"), 0755);
    copy_file(std::string(DORVANEFE_SOURCE_DIR) + "/tools/scanners.txt", join(folder, "scanners.txt"));
}

} // namespace e2e
