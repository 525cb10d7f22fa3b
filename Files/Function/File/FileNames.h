// File-name text operations of the filename_* built-ins and the game-change
// path: pure text, '/' and '\' both separate (searched from the end; neither
// byte occurs inside a UTF-8 sequence, so bytes suffice).
#pragma once

#include <string>

// The part after the last separator, or the whole name.
std::string FileName_Name(const std::string& name);
// From the last '.' (anywhere in the name) to the end; "" without one.
std::string FileName_Ext(const std::string& name);
// Everything from the last '.' replaced by `ext` as given; a name without a
// '.' gets "." and `ext` unless `ext` is empty or starts with '.'.
std::string FileName_ChangeExt(const std::string& name, const std::string& ext);
// Up to and including the last separator; "" without one.
std::string FileName_Path(const std::string& name);

// Resolves ".." steps left to right: each ".." after a '/' takes itself, the
// '/' after it and the step before it away ("a/b/../../c" gives "c"). A ".."
// with no step before it (at the start, or after a leading '/') stays.
std::string ReplaceDotDot(const std::string& path);
// The same in place; the text only ever gets shorter.
void replaceDotDot(char* path);
