// Program files for the tapes the tests record with the project's encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/cbm_rom_encode.h"

// A program of length bytes loading at load: byte i is i * step plus the length of the name, so
// that the files of one tape differ and a misplaced byte shows.
inline cbm_file cbm_test_file(const std::string &name, std::uint16_t load, std::size_t length, unsigned step = 37)
{
    cbm_file file;
    file.name = name;
    file.prg = {static_cast<std::uint8_t>(load), static_cast<std::uint8_t>(load >> 8)};
    for (std::size_t i = 0; i < length; ++i)
        file.prg.push_back(static_cast<std::uint8_t>(i * step + name.size()));
    return file;
}
