// The library's own diagnostic log, apart from the runner's consoles. It is
// off unless the environment variable "zelp_log" is "true" (any letter case);
// with "zelp_log_file" also "true" the lines go to "log-<pid>.log" in the
// current folder instead of the standard output. Both are read once per
// process. Every line starts with the seconds and milliseconds since the
// first line ("0.000 : ").
#pragma once

#include <functional>
#include <string>

namespace rollback_session {

// printf-style; the message carries its own line end.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether the log is on (reads the settings on first use).
bool LogEnabled();

// Hands every message (formatted, without the time prefix) to `observer`
// as well, whether the log is on or not, so tests can check the lines an
// operation writes. Null removes it.
void SetLogObserver(std::function<void(const std::string& message)> observer);

}  // namespace rollback_session
