// The stand-in's whole report of each tape fixture against the golden file beside it
// (tools/make_samples.py regenerates both when a change is intended).
#include "console_ops.h"
#include "console_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

// Looks for golden reports in the test data folder, loads the tape that each is named after, scans
// it with default options and the Turbo Tape scanner on, and compares the report text as a whole.
TEST(console_golden, reports_of_the_tape_fixtures)
{
    int compared = 0;
    for (const auto &entry : fs::directory_iterator(TEST_DATA_DIR)) {
        const fs::path golden = entry.path();
        const std::string name = golden.filename().string();
        const std::string suffix = ".dvreport.txt";
        // Demands something in front of the suffix, so a file called just ".dvreport.txt" is
        // passed over.
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // "x.tap.dvreport.txt" belongs to "x.tap" in the same folder.
        const fs::path tape = golden.parent_path() / name.substr(0, name.size() - suffix.size());
        console_image image;
        std::string error;
        ASSERT_TRUE(console_image_load(tape.string(), image, error)) << error;
        console_scan scan;
        scan.tape_name = tape.filename().string();
        scan.file_size = image.bytes().size();
        scan.header = image.header();
        scan.entries = console_scan_entries(image.bytes(), image.header(), {}, true);
        std::ifstream in(golden, std::ios::binary);
        const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(console_report_text(scan), expected) << tape.filename();
        ++compared;
    }
    // Without this the test would pass when the folder holds no golden report.
    EXPECT_GT(compared, 0) << "no golden reports in " << TEST_DATA_DIR;
}
