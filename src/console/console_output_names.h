// Names of the files the console writes when it cleans or converts a tape image.
#pragma once

#include <string>

// "clean." + base name; a DC2N dump comes back as a TAP file.
std::string clean_output_name(const std::string &base_name);
// "converted." + base name; a DC2N dump comes back as a TAP file.
std::string converted_output_name(const std::string &base_name);
// prefix + base name, with the dump-to-TAP renaming applied.
std::string console_output_name(const std::string &prefix, const std::string &base_name);
// The console's output for tape_path under prefix, in the folder of tape_path.
std::string console_output_path(const std::string &prefix, const std::string &tape_path);
