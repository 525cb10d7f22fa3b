// zenity's printed answers: any bytes under any exit status, for each of the
// three panels. A confirmed answer is always one clean line (the login's two
// fields each), a path always absolute; a failure always says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/ZenityOutput.h"

namespace {

bool OneLine(const std::string& text) {
  return text.find('\n') == std::string::npos && text.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int panel = data[0] % 3;
  const int status = int(int8_t(data[1])) % 4;  // 0 and 1 mostly, some others
  const std::string_view output(reinterpret_cast<const char*>(data + 2), size - 2);
  ZenityReply reply;
  if (panel == 0) reply = Zenity_ParseEntry(status, output);
  if (panel == 1) reply = Zenity_ParseLogin(status, output);
  if (panel == 2) reply = Zenity_ParsePath(status, output);
  switch (reply.answer) {
    case ZenityAnswer::Confirmed:
      if (status != 0 || !OneLine(reply.text) || !OneLine(reply.password)) std::abort();
      if (panel == 2 && (reply.text.empty() || reply.text[0] != '/')) std::abort();
      break;
    case ZenityAnswer::Cancelled:
      if (status != 1) std::abort();
      break;
    case ZenityAnswer::Failed:
      if (reply.error.empty()) std::abort();
      break;
  }
  return 0;
}
