// The platform's message window, reachable from every layer: modules below
// the platform layer (the built-in variable table, for one) show their
// messages here, and the platform layer installs the window that shows them.
#pragma once

// Shows text and returns when the message has been seen.
using MessageWindowFunc = void (*)(const char* text);

// Shows text in the installed window; with none installed, on standard error.
void MessageWindow_Show(const char* text);
// Null: back to standard error.
void MessageWindow_Install(MessageWindowFunc show);
