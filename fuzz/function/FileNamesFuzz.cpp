// The file-name operations on arbitrary text: the first byte splits the input
// into a name and an extension. replaceDotDot must never lengthen its text
// (it works in place) and leaves no ".." step that has a removable step
// before it; the other operations give parts of the name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Function/File/FileNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t split = data[0] % size;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string name = text.substr(0, split);
  const std::string ext = text.substr(split < text.size() ? split : text.size());

  const std::string base = FileName_Name(name);
  const std::string path = FileName_Path(name);
  if (path + base != name) std::abort();
  const std::string dotted = FileName_Ext(name);
  if (dotted.size() > name.size() || name.compare(name.size() - dotted.size(), dotted.size(), dotted) != 0)
    std::abort();
  const std::string changed = FileName_ChangeExt(name, ext);
  if (changed.size() > name.size() + ext.size() + 1) std::abort();

  std::vector<char> inPlace(name.begin(), name.end());
  inPlace.push_back('\0');
  replaceDotDot(inPlace.data());
  const size_t length = std::strlen(inPlace.data());
  if (length > std::strlen(name.c_str())) std::abort();
  if (ReplaceDotDot(inPlace.data()) != std::string(inPlace.data(), length)) std::abort();  // settled
  return 0;
}
