// Where a video of a given name is looked for.
#pragma once

#include <string>

// The first existing file of: the bundle's file of that name, the bundle's
// "games/" plus the name, the working directory immediately followed by the
// name, the name itself. When none exists the failure is logged and the
// name itself is answered, so the open fails in the back end.
std::string VideoFileSearch(const std::string& name);
