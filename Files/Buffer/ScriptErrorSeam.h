// Where the codecs raise script errors. Forwards to QJError once the value
// model's error path is merged; until then the message goes to the debug
// console and the caller carries on, as with errors suppressed.
#pragma once

void BufferRaiseScriptError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The last message raised through the seam (tests read it).
const char* BufferLastScriptError();
