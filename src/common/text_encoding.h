// The console's ISO-8859-1 text (its reports, the names it gives files) turned into the UTF-8
// that GTK shows. Display-free, so the report parser and the console code can use it.
#pragma once

#include <string>
#include <string_view>

// Whether text that already is valid UTF-8 is taken as it is.
enum class latin1_input {
    utf8_kept,  // valid UTF-8 stays as it is; anything else is read as ISO-8859-1
    always,     // every byte is read as ISO-8859-1, even where the bytes would also be valid UTF-8
};

// What becomes of NUL bytes in text read as ISO-8859-1. Text that holds a NUL never counts as
// valid UTF-8.
enum class latin1_nul {
    kept,     // a NUL stays a NUL
    dropped,  // NULs are left out
};

// text as UTF-8, each byte of text read as ISO-8859-1 taken as the character of the same
// number. Never fails.
std::string text_latin1_to_utf8(std::string_view text, latin1_input input = latin1_input::utf8_kept,
                                latin1_nul nul = latin1_nul::kept);
