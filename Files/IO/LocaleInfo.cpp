// Language and region from the locale environment.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Files/IO/SystemInfo.h"

namespace {

// Takes the language and region from the first locale variable that is set and keeps both until a
// reset. Each query goes through Computed, which fills the shared names under their lock when the
// flag is clear.
struct LocaleNames {
  std::mutex lock;
  bool computed = false;
  std::string language;
  std::string region;
};

LocaleNames& Names() {
  static LocaleNames names;
  return names;
}

// The locale that names the user's language: LC_ALL, LC_MESSAGES, LANG.
std::string LocaleSetting() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, so the next one is tried.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

void Compute(LocaleNames& names) {
  std::string setting = LocaleSetting();
  // "language[_TERRITORY][.codeset][@modifier]"
  setting = setting.substr(0, setting.find_first_of(".@"));
  // "pt_BR.UTF-8" is "pt_BR" by now and gives "pt" and "BR"; without an underscore the whole text
  // is the language and the region is empty.
  const size_t underscore = setting.find('_');
  const std::string language = setting.substr(0, underscore);
  if (language.empty() || language == "C" || language == "POSIX") {
    names.language = "en";
  } else {
    names.language = language.substr(0, 2);
  }
  names.region = underscore == std::string::npos ? std::string() : setting.substr(underscore + 1);
  names.computed = true;
}

const LocaleNames& Computed() {
  LocaleNames& names = Names();
  std::lock_guard<std::mutex> hold(names.lock);
  if (!names.computed) Compute(names);
  return names;
}

}  // namespace

std::string GetLanguageString() { return Computed().language; }
std::string GetRegionString() { return Computed().region; }

void SystemInfo_ResetLocaleCache() {
  LocaleNames& names = Names();
  std::lock_guard<std::mutex> hold(names.lock);
  // Only the flag is cleared; the next query reads the environment again.
  names.computed = false;
}
