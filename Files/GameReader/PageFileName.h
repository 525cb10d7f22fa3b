// The name of a texture page's own file, shared by the runner that reads it
// and the writer that lays it out.
#pragma once

#include <string>

// The longest page file name the runner reads; a longer one would have been
// cut to name some other file.
constexpr size_t kPageFileNameMax = 259;

// A page of a texture group: "<directory>/<group>_<page><extension>", or
// "<group>_<page><extension>" without a directory; a page without a group
// (null groupName): "texture_<file index>.qjtex". False when the name is
// longer than kPageFileNameMax.
bool TexturePageFileName(const char* directory, const char* groupName, const char* extension, int groupPage,
                         int fileIndex, std::string& out);
