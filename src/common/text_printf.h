// printf-style formatting into a std::string, whatever the length (the formats of translated
// texts come from the catalogue at run time). No GLib, so the command-line companions use it too.
#pragma once

#include <cstdarg>
#include <string>

std::string text_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Appends the formatted text to out.
void append_format(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void append_vformat(std::string &out, const char *format, std::va_list args);
