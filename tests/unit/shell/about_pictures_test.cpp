// The About pictures are whole XPM images of the sizes and colour counts the About box shows.
#include "shell/about_pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// Reads each About picture as XPM text: string 0 holds width, height, colour count and characters
// per pixel, then come the colour lines, then the pixel rows. The expected sizes are compared with
// string 0 first, and the lines are then counted against it.
struct picture_case {
    const char *name;
    const char *const *xpm;
    int width, height, colours;
};

TEST(AboutPictures, SizesAndColourCounts)
{
    const picture_case cases[] = {
        {"december", about_picture_december, 57, 50, 92},
        {"regular", about_picture_regular, 48, 48, 73},
    };
    for (const picture_case &c : cases) {
        int width = 0, height = 0, colours = 0, chars = 0;
        ASSERT_EQ(std::sscanf(c.xpm[0], "%d %d %d %d", &width, &height, &colours, &chars), 4) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        EXPECT_EQ(colours, c.colours) << c.name;
        // One character per pixel makes the first character of a colour line its whole key and a
        // row's length its width; the checks below depend on both.
        ASSERT_EQ(chars, 1) << c.name;
        std::set<char> defined;
        for (int i = 1; i <= colours; ++i)
            defined.insert(c.xpm[i][0]);
        // A key defined twice would leave the set smaller than the count.
        EXPECT_EQ(int(defined.size()), colours) << c.name;
        std::set<char> used;
        for (int row = 0; row < height; ++row) {
            std::string line = c.xpm[1 + colours + row];
            EXPECT_EQ(int(line.size()), width) << c.name << " row " << row;
            for (char pixel : line) {
                EXPECT_TRUE(defined.count(pixel)) << c.name << " row " << row;
                used.insert(pixel);
            }
        }
        EXPECT_EQ(int(used.size()), colours) << c.name << ": every colour appears";
    }
}

} // namespace
