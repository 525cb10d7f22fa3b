/*
 * Keeps a fixed table of names and scores and stores it in a small binary save file. HighScore_Add
 * inserts by score and sets a changed flag, and FINALIZE_Score writes the file only if that flag
 * is set. HighScore_EnsureLoaded reads the file at most once until a reset. HighScore_FileBytes
 * and HighScore_LoadBytes must agree on the layout: a header, then for each entry a name length,
 * the padded name and the score.
 */
#include "Files/Run/HighScore.h"

#include <cstring>
#include <string>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/MemoryManager.h"
#include "Files/IO/LoadSave.h"

const char* const g_pHiScoreFilename = "hiscore.dat";

namespace {

constexpr char kMagic[4] = {'H', 'I', 'S', 'C'};
constexpr uint8_t kPadByte = 0xF0;
constexpr size_t kHeaderSize = 8;  // the magic and the length
constexpr const char* kNobody = "<nobody>";

// `named` tells a null name from an empty one in memory. Both are saved with length 0, so an empty
// name is null after loading.
struct HighScoreEntry {
  bool named = true;
  std::string name = kNobody;
  int32_t score = 0;
};

HighScoreEntry s_table[kHighScoreCount];
bool s_changed = false;
bool s_loaded = false;  // g_HighScoreSystemInitialised

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
size_t PaddedLength(size_t length) { return (length + 3) & ~size_t(3); }

// At most the maximum, never ending inside a UTF-8 sequence.
size_t SavedNameLength(const std::string& name) {
  if (name.size() <= kHighScoreMaxNameLength) return name.size();
  // name[cut] is the first byte left out. If it continues a character, the cut moves back to that
  // character's lead byte and drops it whole.
  size_t cut = kHighScoreMaxNameLength;
  while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

void PutWord(std::vector<uint8_t>& bytes, uint32_t word) {
  bytes.resize(bytes.size() + 4);
  WriteU32LE(bytes.data() + bytes.size() - 4, word);
}

}  // namespace

void INITIALIZE_Score() { HighScore_Clear(); }

void FINALIZE_Score() {
  if (s_changed) HighScore_Save();
}

void HighScore_Clear() {
  for (HighScoreEntry& entry : s_table) entry = HighScoreEntry();
}

void HighScore_Add(const char* name, int32_t score) {
  // Passing equal scores puts a tie below the older entry: 40 added to 50, 40, 30 lands third. On
  // a cleared table a score of 0 or less finds no place.
  int place = 0;
  while (place < kHighScoreCount && s_table[place].score >= score) ++place;
  if (place == kHighScoreCount) return;
  // Moves from the bottom up so that no entry is overwritten before it is copied; the last one
  // drops out.
  for (int below = kHighScoreCount - 1; below > place; --below) s_table[below] = s_table[below - 1];
  s_table[place].named = name != nullptr;
  s_table[place].name = name != nullptr ? name : "";
  s_table[place].score = score;
  s_changed = true;
}

int32_t HighScore_Value(int position) {
  if (position < 1 || position > kHighScoreCount) return 0;
  return s_table[position - 1].score;
}

const char* HighScore_Name(int position) {
  if (position < 1 || position > kHighScoreCount) return nullptr;
  const HighScoreEntry& entry = s_table[position - 1];
  return entry.named ? entry.name.c_str() : nullptr;
}

bool HighScore_Changed() { return s_changed; }

void HighScore_EnsureLoaded() {
  if (s_loaded) return;
  // Set before reading, so a missing or rejected file is not tried again.
  s_loaded = true;
  HighScore_InitLoad();
}

void HighScore_MarkLoaded() { s_loaded = true; }

bool HighScore_InitLoad() {
  int length = 0;
  char* data = LoadSave::ReadSaveFile(g_pHiScoreFilename, &length);
  const bool loaded =
      data != nullptr && HighScore_LoadBytes(reinterpret_cast<const uint8_t*>(data), size_t(length));
  // Names have been copied into the table by now, so the buffer can go.
  if (data != nullptr) MemoryManager::Free(data);
  s_changed = false;
  return loaded;
}

bool HighScore_LoadBytes(const uint8_t* data, size_t length) {
  s_changed = false;
  if (data == nullptr || length < kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0) return false;
  // The stored length counts the header too; bytes beyond it are ignored.
  const size_t stored = ReadU32LE(data + 4);
  if (stored < kHeaderSize || stored > length) return false;
  size_t at = kHeaderSize;
  for (HighScoreEntry& entry : s_table) {
    // `at` never passes `stored`, so the subtraction cannot wrap. Stopping early keeps the entries
    // read so far, leaves the others as they were and still counts as loaded.
    if (stored - at < 4) break;
    const uint32_t nameLength = ReadU32LE(data + at);
    if (nameLength > kHighScoreMaxNameLength) break;
    const size_t padded = PaddedLength(nameLength);
    // A 5-byte name needs 4 + 8 + 4 = 16 bytes in all. The length limit above keeps the padding
    // sum small.
    if (stored - at - 4 < padded + 4) break;  // the entry runs past the file
    const char* name = reinterpret_cast<const char*>(data + at + 4);
    // The name is text: it ends at a zero byte among its bytes.
    entry.named = nameLength > 0;
    entry.name.assign(name, strnlen(name, nameLength));
    entry.score = int32_t(ReadU32LE(data + at + 4 + padded));
    at += 4 + padded + 4;
  }
  return true;
}

std::vector<uint8_t> HighScore_FileBytes() {
  std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
  // Holds the place of the total length, which is known only once all entries are written.
  PutWord(bytes, 0);
  for (const HighScoreEntry& entry : s_table) {
    const size_t nameLength = entry.named ? SavedNameLength(entry.name) : 0;
    PutWord(bytes, uint32_t(nameLength));
    bytes.insert(bytes.end(), entry.name.begin(), entry.name.begin() + ptrdiff_t(nameLength));
    bytes.insert(bytes.end(), PaddedLength(nameLength) - nameLength, kPadByte);
    PutWord(bytes, uint32_t(entry.score));
  }
  WriteU32LE(bytes.data() + 4, uint32_t(bytes.size()));
  return bytes;
}

bool HighScore_Save() {
  // Cleared before the write, so a failed save is not repeated by FINALIZE_Score unless another
  // score is added.
  s_changed = false;
  const std::string path = LoadSave::GetSaveFileName(g_pHiScoreFilename);
  if (path.empty()) return false;
  LoadSave::EnsureDirectoryIsCreated(path);
  const std::vector<uint8_t> bytes = HighScore_FileBytes();
  return LoadSave::WriteFileAt(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void HighScore_Reset() {
  HighScore_Clear();
  s_changed = false;
  // Lets the next HighScore_EnsureLoaded read the file again.
  s_loaded = false;
}
