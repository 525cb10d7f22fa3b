// Opening a URL with the desktop's handler (xdg-open). The URL is handed over
// as one argument of its own, never through a shell, so nothing in it is
// interpreted.
#pragma once

// Starts the handler; false when it could not be started. The handler runs
// on its own; a helper thread collects it when it exits.
bool OpenURL(const char* url);
// Waits until every handler started so far has exited (tests, shutdown).
void OpenURL_WaitForLaunches();
