// Answering a save dialog over a name that is already taken: the dialog asks whether to
// replace what is there, and the answer is yes.
#pragma once

#include <string>

namespace ui {

// Answers the next save dialog titled title with folder/name once it shows them; when it asks
// whether to replace what is at that name, says yes and sets *asked.
void save_replacing(const std::string &title, const std::string &folder, const std::string &name, bool *asked);

} // namespace ui
