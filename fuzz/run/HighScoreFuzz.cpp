// Loads arbitrary bytes as "hiscore.dat", then saves the table and loads the
// saved bytes again: the loader never reads past the bytes it was given (the
// copy below is exactly that long, so ASan sees any overrun), and a saved
// table loads back to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Run/HighScore.h"

namespace {

struct Place {
  bool named;
  std::string name;
  int32_t score;
  bool operator==(const Place&) const = default;
};

std::vector<Place> Table() {
  std::vector<Place> table;
  for (int place = 1; place <= kHighScoreCount; ++place) {
    const char* name = HighScore_Name(place);
    // A name loaded as empty and one without a name save alike.
    table.push_back(
        {name != nullptr && name[0] != '\0', name != nullptr ? name : "", HighScore_Value(place)});
  }
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HighScore_Reset();
  std::vector<uint8_t> exact(data, data + size);
  HighScore_LoadBytes(exact.data(), exact.size());
  const std::vector<Place> first = Table();
  const std::vector<uint8_t> saved = HighScore_FileBytes();
  HighScore_Reset();
  if (!HighScore_LoadBytes(saved.data(), saved.size())) std::abort();
  if (Table() != first) std::abort();
  return 0;
}
