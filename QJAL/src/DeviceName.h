// The name of the output device the library plays through.
#pragma once

// The device specifier of the current context's device ("QJOpenAL Device");
// null when there is no current context. The text is static: never freed.
const char* Audio_GetDeviceName();
