// Writing a whole file that appears under its name only once it is complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes bytes to path through a new file beside it that takes the name once written, synced
// and closed; on any failure that file is removed, so neither a half-written file nor a changed
// earlier one is left. The new file gets the permissions a newly created file gets. Returns 0,
// or the errno of the failure.
int tape_file_replace(const std::string &path, std::span<const std::uint8_t> bytes);
