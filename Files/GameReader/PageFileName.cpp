#include "Files/GameReader/PageFileName.h"

bool TexturePageFileName(const char* directory, const char* groupName, const char* extension, int groupPage,
                         int fileIndex, std::string& out) {
  if (groupName == nullptr) {
    out = "texture_" + std::to_string(fileIndex) + ".qjtex";
  } else {
    out.clear();
    if (directory != nullptr && directory[0] != '\0') out.append(directory).append("/");
    out.append(groupName).append("_").append(std::to_string(groupPage));
    if (extension != nullptr) out.append(extension);
  }
  return out.size() <= kPageFileNameMax;
}
