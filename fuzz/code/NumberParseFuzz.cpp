// Number reading of outside text: every reader, strict and loose, must stop
// inside the text and agree with itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/Code/NumberParse.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data),
                   size);  // stops at an embedded zero, as runtime texts do
  const char* c = text.c_str();
  for (bool strict : {true, false}) {
    g_strictStringNumberConversion = strict;
    int32_t i32 = 0;
    int64_t i64 = 0;
    double d = 0;
    bool b = false;
    bool int32Ok = tryParseInt32(c, &i32);
    bool int64Ok = tryParseInt64(c, &i64);
    tryParseDouble(c, &d);
    tryParseBool(c, &b);
    // The readers share one grammar: a whole text read as int32 reads as int64.
    if (int32Ok && strict && !int64Ok) std::abort();
    char* end = nullptr;
    underbar_strtol(c, &end, 10);
    if (end < c || end > c + text.size()) std::abort();
    underbar_strtoll(c, &end, 16);
    if (end < c || end > c + text.size()) std::abort();
  }
  // The conversions of a string value, with errors recorded instead of thrown.
  g_fSuppressErrors = true;
  QJRValue value(c);
  QJRValue sum(1.0);
  sum += value;
  QJRValue copy(value);
  copy -= QJRValue(2);
  g_fSuppressErrors = false;
  g_strictStringNumberConversion = true;
  return 0;
}
