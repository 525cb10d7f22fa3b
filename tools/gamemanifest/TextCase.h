#pragma once

#include <cctype>
#include <string>

namespace manifest {

// ASCII lower case: names are compared without regard to case.
inline std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace manifest
