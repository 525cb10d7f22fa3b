// A name the code refers to that the runner does not know: the load cannot
// go on, so the error is raised and the process ends with exit code 1.
#pragma once

// Raises "Error on load\n" + what + " %s\n" with name and ends the process
// through the error module's exit hook (which tests replace).
void Load_FailUnknownName(const char* what, const char* name);
