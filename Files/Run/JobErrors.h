// Where the job manager's errors go: a job that throws, and misuse of task
// tokens. The job manager sits below the script layer, so it cannot raise a
// script error itself; the layer above installs a report that can (start-up
// routes it into the main thread's script error report). Until one is
// installed, errors go to the console.
#pragma once

#include <cstddef>

class IJobErrorReport {
 public:
  virtual ~IJobErrorReport() = default;
  // Reports one error. Called on whichever thread found it, a worker thread
  // included; never lets an exception out.
  virtual void Report(const char* message) = 0;
  // Called inside a catch block on the thread that ran the failed job:
  // writes the text of the exception being handled (the layer above knows
  // its own exception types and may rethrow to read one).
  virtual void DescribeCurrentException(char* out, size_t size) = 0;
};

// Never null.
IJobErrorReport* JobErrors_Get();
// null: back to the console report.
void JobErrors_Set(IJobErrorReport* report);

// The console report's own description: the what() of a std::exception,
// else "unknown exception". For reports that only add their own types.
void JobErrors_DescribeStandard(char* out, size_t size);
