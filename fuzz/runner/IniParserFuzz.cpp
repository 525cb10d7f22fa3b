// Arbitrary text through the ini grammar and back out. The written text must
// be exactly as long as the ini computes, and must parse again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/Ini/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IniFile ini;
  ini.SetText(reinterpret_cast<const char*>(data), size);
  const std::string out = ini.WriteIniFile(true);
  if (out.size() != ini.CalcFileSize()) std::abort();
  IniFile again;
  again.SetText(out);
  if (again.Sections().size() != ini.Sections().size()) std::abort();
  return 0;
}
