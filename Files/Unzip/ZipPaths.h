// Where an archive entry may be written: inside the destination folder only.
#pragma once

#include <string>

// Whether `path` names something below `base`: it continues `base` (letter
// case aside) with a separator, something follows, and it does not climb out
// through "../" (or "..\").
bool isValidPath(const std::string& base, const std::string& path);

// Whether an entry name, joined to the destination, stays inside it: the
// joined path passes isValidPath and no step of the name is "..". The second
// test also refuses names such as "a/.." and "..", which the first lets by.
// An empty destination (a folder the sandbox refused) keeps nothing inside.
bool Unzip_EntryStaysInside(const std::string& destination, const std::string& entryPath);
