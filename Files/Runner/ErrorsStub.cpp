// Replaced when script errors and the assertion hook land.
#include "Files/Base/Console.h"
#include "Files/Runner/StartupStubs.h"

void RunnerAssertStub(const char* expression, const char* file, int line) {
  dbg_csol->Output("Assertion failed: %s (%s:%d)\n", expression, file, line);
}

void QJErrorStub(const char* message) { dbg_csol->Output("%s\n", message); }
