// printf-style formatting into a std::string (the texts come from the catalogue at run time).
#pragma once

#include <string>

std::string text_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
