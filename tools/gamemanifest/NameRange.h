#pragma once

#include <string>
#include <vector>

namespace manifest {

// Expands one "{a..b}" in a name into b - a + 1 names, numbers padded to the
// width of a ("obj_matos_{002..004}" gives _002, _003, _004). A name without
// braces is itself. False, with a message, for a malformed or reversed range
// or one of more than 1000 names.
bool ExpandNameRange(const std::string& pattern, std::vector<std::string>& names, std::string& error,
                     std::vector<std::string>* numbers = nullptr);

// numbers, when given, receives the text that replaced the range in each name
// ("003"; "" for a plain name), so that a label written with the same
// "{a..b}" can follow its name through SubstituteRange.
std::string SubstituteRange(const std::string& text, const std::string& number);

}  // namespace manifest
