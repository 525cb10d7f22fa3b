// Path text helpers of the file-name layer.
#pragma once

#include <string>

namespace LoadSavePath {

// The path with symbolic links of its existing part followed and ".", ".."
// and doubled separators resolved; "" when it cannot be worked out. A
// trailing "/" is kept.
std::string Canonical(const std::string& path);
// Whether `path` is `folder` itself or below it, at a separator boundary.
// `folder` may end in "/".
bool IsBelow(const std::string& path, const std::string& folder);
// Whether any step of `path` below `folder` is a symbolic link. On a
// canonical path only a dangling link can remain.
bool HasLinkBelow(const std::string& folder, const std::string& path);

}  // namespace LoadSavePath
