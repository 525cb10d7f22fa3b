/*
 * Writes the routine and failed expression to stderr, then aborts the program.
 */
#include "Files/Collision/RTreeAssert.h"

#include <cstdio>
#include <cstdlib>

void RTree_Fail(const char* routine, const char* expression) {
  std::fprintf(stderr, "%s: assertion failed: %s\n", routine, expression);
  std::abort();
}
