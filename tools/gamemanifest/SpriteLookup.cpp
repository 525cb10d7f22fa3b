/*
 * Resolves a requested sprite name to table indices for its size and day or night variants.
 * Lookups strip the name to a base and then rebuild the candidates, so it may arrive with or
 * without suffixes. Missing entries stay negative, which Complete tests.
 */
#include "tools/gamemanifest/SpriteLookup.h"

namespace manifest {

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the unsigned subtraction would wrap for a shorter text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string WithoutSizeSuffix(const std::string& name) {
  for (const char* suffix : {"_1k", "_2k", "_1K", "_2K"}) {
    // The cut of 3 relies on every listed suffix having three characters; "a_1k_2k" becomes
    // "a_1k".
    if (EndsWith(name, suffix)) return name.substr(0, name.size() - 3);
  }
  return name;
}

std::array<int64_t, 2> TextureSizePair(const IndexTable& sprites, const std::string& name) {
  const std::string base = WithoutSizeSuffix(name);
  std::array<int64_t, 2> pair = {sprites.Find(base + "_1k"), sprites.Find(base + "_2k")};
  if (pair[0] < 0) pair[0] = sprites.Find(base + "_1K");
  if (pair[1] < 0) pair[1] = sprites.Find(base + "_2K");
  return pair;
}

std::array<int64_t, 4> BattleSpriteSet(const IndexTable& sprites, const std::string& name) {
  std::string base = WithoutSizeSuffix(name);
  // The order matters: "x_noite_dia" loses both endings, "x_dia_noite" only the last.
  if (EndsWith(base, "_dia")) base.resize(base.size() - 4);
  if (EndsWith(base, "_noite")) base.resize(base.size() - 6);
  const std::array<int64_t, 2> day = TextureSizePair(sprites, base + "_dia");
  const std::array<int64_t, 2> night = TextureSizePair(sprites, base + "_noite");
  // A single hit rules out the plain pair, and the other entries stay negative.
  if (day[0] < 0 && day[1] < 0 && night[0] < 0 && night[1] < 0) {
    const std::array<int64_t, 2> plain = TextureSizePair(sprites, base);
    return {plain[0], plain[1], plain[0], plain[1]};
  }
  return {day[0], day[1], night[0], night[1]};
}

bool Complete(const std::array<int64_t, 2>& pair) { return pair[0] >= 0 && pair[1] >= 0; }
bool Complete(const std::array<int64_t, 4>& set) {
  return set[0] >= 0 && set[1] >= 0 && set[2] >= 0 && set[3] >= 0;
}

}  // namespace manifest
