// Structural checks of the R-tree. None can fail through its operations on
// finite rectangles and left-to-right segments; a failure is a broken tree
// and stops the program with the routine and the failed expression.
#pragma once

[[noreturn]] void RTree_Fail(const char* routine, const char* expression);

#define RTREE_CHECK(expression)                           \
  do {                                                    \
    if (!(expression)) RTree_Fail(__func__, #expression); \
  } while (false)
