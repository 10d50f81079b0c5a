// Every input that once broke a fuzz harness (a crash, a time-out, too much memory or a broken
// property), run again through the same harness, with the seeds made by hand; and the test
// fixtures and samples through every harness, so that a change that breaks a property on real
// data shows without fuzzing.
#include "fuzz_targets.h"
#include "harness_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

std::vector<std::string> broken;

void collect(const std::string &what)
{
    broken.push_back(what);
}

std::vector<std::uint8_t> read_all(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> files_in(const fs::path &folder)
{
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const fs::directory_entry &e : fs::directory_iterator(folder))
            if (e.is_regular_file())
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Runs the harness on the file; the properties it found broken, one per line.
std::string run(const fuzz_target &target, const fs::path &file)
{
    const std::vector<std::uint8_t> bytes = read_all(file);
    broken.clear();
    fuzz_set_failure_handler(collect);
    target.run(bytes.data(), bytes.size());
    fuzz_set_failure_handler(nullptr);
    std::string text;
    for (const std::string &b : broken)
        text += b + "\n";
    return text;
}

class fuzz_replay : public ::testing::TestWithParam<fuzz_target>
{
};

TEST_P(fuzz_replay, kept_inputs_pass)
{
    for (const fs::path &file : files_in(fs::path(FUZZ_REGRESSIONS_DIR) / GetParam().name))
        EXPECT_EQ(run(GetParam(), file), "") << file;
}

// The few seeds made by hand for a target (fuzz/seeds/<target>/), each a case the fixtures do
// not give it.
TEST_P(fuzz_replay, hand_made_seeds_pass)
{
    for (const fs::path &file : files_in(fs::path(FUZZ_SEEDS_DIR) / GetParam().name))
        EXPECT_EQ(run(GetParam(), file), "") << file;
}

TEST_P(fuzz_replay, fixtures_and_samples_pass)
{
    for (const char *folder : {TEST_DATA_DIR, SAMPLES_DIR})
        for (const fs::path &file : files_in(folder))
            EXPECT_EQ(run(GetParam(), file), "") << file;
}

INSTANTIATE_TEST_SUITE_P(targets, fuzz_replay, ::testing::ValuesIn(fuzz_target_list),
                         [](const ::testing::TestParamInfo<fuzz_target> &info) {
                             return std::string(info.param.name);
                         });

TEST(fuzz_regressions, every_folder_belongs_to_a_target)
{
    if (!fs::is_directory(FUZZ_REGRESSIONS_DIR))
        return;
    for (const fs::directory_entry &e : fs::directory_iterator(FUZZ_REGRESSIONS_DIR)) {
        const std::string name = e.path().filename().string();
        const bool known = std::any_of(fuzz_target_list.begin(), fuzz_target_list.end(),
                                       [&](const fuzz_target &t) { return name == t.name; });
        EXPECT_TRUE(known && e.is_directory()) << name;
    }
}

} // namespace
