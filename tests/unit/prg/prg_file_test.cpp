// Reading PRG files whole: every byte as stored, and a readable reason when the file cannot be read.
#include "prg/prg_file.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

TEST(prg_file_load, reads_every_byte)
{
    const std::string path = std::string(TEST_BINARY_DIR) + "/prg-file-load-bytes.prg";
    const std::vector<std::uint8_t> stored{0x01, 0x08, 0x00, 0x0D, 0x0A, 0x1A, 0xFF, 0x00};
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(stored.data()), static_cast<std::streamsize>(stored.size()));
    std::vector<std::uint8_t> bytes{0x55};
    EXPECT_TRUE(prg_file_load(path, bytes, [](const std::string &m) { ADD_FAILURE() << m; }));
    EXPECT_EQ(bytes, stored);
    EXPECT_EQ(prg_load_address(bytes), 0x0801u);
}

TEST(prg_file_load, failures_are_reported_once)
{
    struct {
        const char *name;
        std::string path;
    } cases[] = {
        {"missing file", std::string(TEST_BINARY_DIR) + "/no-such-dir/missing.prg"},
        {"folder", std::string(TEST_DATA_DIR)},
    };
    for (const auto &c : cases) {
        std::vector<std::string> messages;
        std::vector<std::uint8_t> bytes;
        EXPECT_FALSE(prg_file_load(c.path, bytes, [&](const std::string &m) { messages.push_back(m); }))
            << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        const std::string head = "Could not load data from file '" + c.path + "':\n\n";
        EXPECT_EQ(messages[0].rfind(head, 0), 0u) << messages[0];
        EXPECT_GT(messages[0].size(), head.size()) << c.name; // the system's reason follows
        // Without a callback the failure is only the result.
        EXPECT_FALSE(prg_file_load(c.path, bytes, nullptr)) << c.name;
    }
}

} // namespace
