// Makes a small seed from a tape image: every run of more than 80 equal pulse values (the
// pilots before the copies, silences of equal parts) is shortened to 80, so that a seed keeps
// the tape's structure (the 78 and 79 short pulses around the copies stay whole) at a tenth
// of its size, which the fuzzer mutates and runs many times faster.
//   seed_squeeze IN OUT
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "codec/tape_format.h"

namespace
{

constexpr std::size_t longest_run = 80;

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: seed_squeeze IN OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    tape_header header;
    if (!in.is_open() || !tape_header_parse(image, header)) {
        std::fprintf(stderr, "seed_squeeze: %s is no tape image\n", argv[1]);
        return 1;
    }
    // A DMP sample is two bytes; a TAP value one (longer values are never equal in a row).
    const std::size_t unit = tape_header_is_dmp(header) ? 2 : 1;
    std::vector<std::uint8_t> out(image.begin(), image.begin() + tape_header_size);
    std::size_t run = 0;
    for (std::size_t i = tape_header_size; i < image.size(); i += unit) {
        const std::size_t n = std::min(unit, image.size() - i);
        const bool same = i >= tape_header_size + unit && n == unit &&
                          std::equal(image.begin() + i, image.begin() + i + n, image.begin() + i - unit);
        run = same ? run + 1 : 1;
        if (run <= longest_run)
            out.insert(out.end(), image.begin() + i, image.begin() + i + n);
    }
    if (!tape_header_is_dmp(header))
        tap_size_field_set(out);
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    return file ? 0 : 1;
}
