// json_format's layout on arbitrary text with a random indent and prefix,
// against the rules followed one character at a time. The first byte picks
// the indent (-4 to 8 in halves), the second the prefix's length (0 to 3),
// then come the prefix's bytes and the text.
#include <cmath>
#include <cstdlib>

#include "fuzz/gamecode/ReferenceCharacters.h"
#include "game/code/system/TextRules.h"

namespace {

std::string Blanks(long level, double indent) {
  const double count = std::trunc(level * indent);
  return count > 0 ? std::string(size_t(count), ' ') : std::string();
}

std::string Reference(const std::string& json, double indent, const std::string& prefix) {
  const std::vector<std::string> ch = fuzz_reference::Characters(json);
  std::string out = prefix;
  long level = 0;
  bool inString = false;
  for (size_t i = 0; i < ch.size(); ++i) {
    if (inString) {
      // A backslash takes the next character with it, whatever it is.
      out += ch[i];
      if (ch[i] == "\\" && i + 1 < ch.size()) {
        out += ch[++i];
      } else if (ch[i] == "\"") {
        inString = false;
      }
      continue;
    }
    if (ch[i] == "\"" && !(i > 0 && ch[i - 1] == "\\")) {
      inString = true;
      out += ch[i];
    } else if (ch[i] == "{" || ch[i] == "[") {
      ++level;
      out += ch[i] + "\n" + prefix + Blanks(level, indent);
    } else if (ch[i] == "}" || ch[i] == "]") {
      --level;
      out += "\n" + prefix + Blanks(level, indent) + ch[i];
    } else if (ch[i] == ",") {
      out += ch[i] + "\n" + prefix + Blanks(level, indent);
    } else if (ch[i] == ":") {
      out += ": ";
    } else if (ch[i] == " " || ch[i] == "\t" || ch[i] == "\n" + prefix) {
      // dropped
    } else {
      out += ch[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const double indent = (data[0] % 25) / 2.0 - 4;
  const size_t prefixLength = std::min<size_t>(data[1] % 4, size - 2);
  const std::string prefix = fuzz_reference::ScriptText(data + 2, prefixLength);
  const std::string json = fuzz_reference::ScriptText(data + 2 + prefixLength, size - 2 - prefixLength);
  std::string laidOut = "left from before";
  if (!game_text::FormatJson(json, indent, prefix, laidOut) || laidOut != Reference(json, indent, prefix))
    std::abort();
  return 0;
}
