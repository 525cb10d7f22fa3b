#include "Files/Multiplayer/Session/RollbackAssert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Multiplayer/Session/RollbackLog.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"

namespace rollback_session {

void AssertionReport(const char* expression, const char* file, int line) {
  // The file's own name is enough to find the line; build folders differ.
  const char* slash = std::strrchr(file, '/');
  const char* name = slash != nullptr ? slash + 1 : file;
  char text[1024];
  std::snprintf(text, sizeof text, "Assertion: %s @ %s:%d (pid:%u)", expression, name, line,
                RollbackPlatform::GetProcessID());
  Log("%s\n\n\n\n", text);
  RollbackPlatform::AssertFailed(text);
  // A broken invariant is a failure: the caller's status must say so.
  std::abort();
}

}  // namespace rollback_session
