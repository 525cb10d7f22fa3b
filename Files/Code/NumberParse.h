// Reading texts as numbers: "0x" and "0b" prefixes and "_" between digit
// groups ("1_000", "0xFF_FF"). Never depends on the process locale.
#pragma once

#include <cstdint>

// When set, a text converts to a number only if the whole text was read.
extern bool g_strictStringNumberConversion;

bool tryParseInt32(const char* text, int32_t* out);
bool tryParseInt64(const char* text, int64_t* out);
bool tryParseDouble(const char* text, double* out);
bool tryParseBool(const char* text, bool* out);

// On failure: 0, *failed = true and, when report is set, the script error.
double ConvertStringToDouble(const char* text, bool report, bool* failed);
int64_t ConvertStringToInt64(const char* text, bool report, bool* failed);
bool ConvertStringToBool(const char* text, bool report, bool* failed);

bool is_base_digit(char character, int base);
long underbar_strtol(const char* text, char** end, int base);
long long underbar_strtoll(const char* text, char** end, int base);

// The integer's text in radix 2..36 (empty for any other radix); buffer
// needs 66 bytes. Returns buffer.
char* qjitoa(int64_t value, char* buffer, int radix);

// Locale-independent strtod.
double StrtodC(const char* text, char** end);
