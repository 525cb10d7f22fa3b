#pragma once

// Small text utilities the runner's C-style code relies on.

// A copy of text in a new char array (freed with delete[]), or null for null.
char* NewTextCopy(const char* text);

// Writes value in the given radix (2..36, lower-case digits) into buffer and
// returns buffer; any other radix gives the empty text. buffer must hold 34 bytes.
char* _itoa(int value, char* buffer, int radix);
// In-place case conversion by the current locale's classification.
char* strlwr(char* text);
char* strupr(char* text);
