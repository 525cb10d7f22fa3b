/*
 * Keeps the report for job errors in one atomic pointer, so any thread can fetch it while another
 * swaps it; the console report serves at first and again after null is set.
 */
#include "Files/Run/JobErrors.h"

#include <atomic>
#include <cstdio>
#include <exception>

#include "Files/Base/Console.h"

namespace {

class ConsoleJobErrorReport final : public IJobErrorReport {
 public:
  void Report(const char* message) override {
    if (rel_csol) rel_csol->Output("%s", message);
  }
  void DescribeCurrentException(char* out, size_t size) override { JobErrors_DescribeStandard(out, size); }
};

ConsoleJobErrorReport g_consoleReport;
std::atomic<IJobErrorReport*> g_report{&g_consoleReport};

}  // namespace

IJobErrorReport* JobErrors_Get() { return g_report.load(); }

void JobErrors_Set(IJobErrorReport* report) { g_report.store(report ? report : &g_consoleReport); }

void JobErrors_DescribeStandard(char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  try {
    // Rethrows the exception being handled, so it needs an active catch block; without one, throw
    // ends the process.
    throw;
  } catch (const std::exception& error) {
    std::snprintf(out, size, "%s", error.what());
  } catch (...) {
    std::snprintf(out, size, "unknown exception");
  }
}
