/*
 * Prints each reported message to the debug console, keeps a copy of the latest one and counts
 * them, a null text included.
 */
#include "Files/Base/SpineErrors.h"

#include <cstdio>

#include "Files/Base/Console.h"

int32_t g_totalSpineErrors = 0;
char g_lastSpineError[1024] = {};
char* g_pLastSpineError = g_lastSpineError;

void ReportSpineError(const char* text) {
  if (text == nullptr) text = "";
  dbg_csol->Output("Spine Error:%s\n", text);
  // A longer message keeps its first 1023 bytes.
  std::snprintf(g_lastSpineError, sizeof g_lastSpineError, "%s", text);
  ++g_totalSpineErrors;
}
