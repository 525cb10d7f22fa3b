// Percent-encoding of URL components.
#pragma once

// A new memory-manager text: letters, digits and "-._~" are copied, every other
// byte becomes "%XX" (upper-case hex). Null for a null or empty text.
char* urlEncode(const char* text);
