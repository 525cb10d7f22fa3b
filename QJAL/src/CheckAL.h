// The check that follows every call of the library into its voice renderer:
// a pending core error is logged (never turned into a result code).
#pragma once

int __CheckAL(const char* step, const char* file, const char* function, int line);

#define QJAL_CHECK_AL(step) __CheckAL((step), __FILE__, __func__, __LINE__)
