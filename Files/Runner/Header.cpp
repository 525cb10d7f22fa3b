/*
 * Reads the game file's header chunk in two passes and spreads its words over global settings. The
 * first pass checks the chunk's length against its version, then takes the texts, flags, speed and
 * window size; the second takes the identity, limits, digest and room order. The word reads
 * themselves are unchecked, so each pass tests the length before its first one. Globals are
 * written as the words are read, so a pass that returns false may already have changed some of
 * them.
 */
#include "Files/Runner/Header.h"

#include <bit>
#include <cstring>
#include <ctime>

#include "Files/Base/Console.h"
#include "Files/Code/ErrorReport.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Option/Option.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/Startup.h"
#include "Files/Runner/StartupModules.h"

namespace {

constexpr int kOldestSupportedVersion = 6;
// From version 8 on, words 12 and 13 hold the game speed as a little-endian
// double (before it the room order starts at word 11).
constexpr uint32_t kGameSpeedWord = 12;
constexpr double kSlowestGameSpeed = 0.01;
constexpr double kFastestGameSpeed = 1000000;

// No bounds check here: the caller must already know that the chunk holds (i + 1) * 4 bytes, so
// word 17 needs 72.
void Word(const uint8_t* chunk, uint32_t i, uint32_t& out) { out = ReadU32LE(chunk + size_t(i) * 4); }

// The last word the first pass reads for a version.
uint32_t LastFirstPassWord(int version) {
  // Tested from the newest version down, so the first match is the highest word needed. Version 11
  // stops at word 25 and needs 104 bytes; version 14 stops at 31 and needs 128.
  if (version >= 14) return 31;
  if (version >= 13) return 30;
  if (version >= 12) return 29;
  if (version >= 10) return 25;
  return 17;
}

// Three outcomes: a text; no text, which still succeeds, with present false and out empty; or a
// bad offset, which returns false and leaves out and present untouched.
bool CopyText(uint32_t offset, std::string& out, bool& present, const char* what) {
  const char* text;
  if (!Wad_Text(offset, text)) {
    uint8_t* start;
    if (Wad_Pointer(offset, 1, start))
      dbg_csol->Output("Header %s at offset %u has no terminating zero before the end of the game file\n",
                       what, offset);
    else
      dbg_csol->Output("Header %s offset %u lies outside the game file\n", what, offset);
    return false;
  }
  present = text != nullptr;
  out = text != nullptr ? text : "";
  return true;
}

// Both passes read these words, so the window override below has to sit here, or the second pass
// would undo it.
void ReadWindowWords(const uint8_t* chunk) {
  uint32_t w, h, flags;
  Word(chunk, 15, w);
  Word(chunk, 16, h);
  Word(chunk, 17, flags);
  g_InitialScreenSizeX = int32_t(w);
  g_InitialScreenSizeY = int32_t(h);
  g_InitialScreenFlags = int32_t(flags);
  // Running in a window clears bit 0 whatever the file says: flags 5 become 4.
  if (g_bInAWindow) g_InitialScreenFlags &= ~1;
}

// The speed feeds the frame period (1 / speed) and integer frame counts, so
// a value those cannot hold is refused rather than run.
bool ReadGameSpeed(const uint8_t* chunk) {
  const double speed = std::bit_cast<double>(ReadU64LE(chunk + size_t(kGameSpeedWord) * 4));
  // Written as a negated range test so that NaN, which fails both range comparisons, is refused
  // too. 0 and 60 pass; 0.001 and -60 do not.
  if (speed != 0 && !(speed >= kSlowestGameSpeed && speed <= kFastestGameSpeed)) {
    dbg_csol->Output("Header game speed %g is neither 0 (unpaced) nor between %g and %g frames per second\n",
                     speed, kSlowestGameSpeed, kFastestGameSpeed);
    return false;
  }
  g_WadGameSpeed = speed;
  return true;
}

void PrintBrokenDownTime(const char* label, time_t t) {
  std::tm parts;
  if (gmtime_r(&t, &parts) == nullptr) return;
  init_csol->Output("%s - %d/%d/%d %d:%d:%d\n", label, parts.tm_mday, parts.tm_mon, parts.tm_year,
                    parts.tm_hour, parts.tm_min, parts.tm_sec);
}

}  // namespace

void Header_Reset() {
  HeaderFields_Reset();
  g_InitialScreenSizeX = kDefaultScreenWidth;
  g_InitialScreenSizeY = kDefaultScreenHeight;
  g_InitialScreenFlags = kDefaultScreenFlags;
}

bool Header_ReadFirstPass(uint8_t* chunk, uint32_t length) {
  // Byte 1 holds the version that decides the real minimum length, so it must exist before that
  // check can be made.
  if (length < 4) {
    dbg_csol->Output("Header chunk too short (%u bytes)\n", length);
    return false;
  }
  const int version = chunk[1];
  const uint32_t last = LastFirstPassWord(version);
  if (uint64_t(last) * 4 + 4 > length) {
    dbg_csol->Output("Header chunk too short for version %d (%u bytes)\n", version, length);
    return false;
  }
  g_pQJHeader = chunk;
  g_DebugBuild = chunk[0];

  uint32_t configOffset, projectOffset, gameId, flags;
  Word(chunk, 2, configOffset);
  Word(chunk, 10, projectOffset);
  Word(chunk, 5, gameId);
  Word(chunk, 17, flags);
  bool present;
  if (!CopyText(configOffset, g_pQujaConfig, present, "configuration name")) return false;
  if (!present) g_pQujaConfig = "Default";
  if (!CopyText(projectOffset, g_pGameProjectName, g_bHasGameProjectName, "project name")) return false;
  Game_Id = int32_t(gameId);

  // Both bits together mean 4, so this test must come before the single-bit ones: flags 0x600
  // would otherwise match 0x200 and give 1. With none of these bits set, g_IDE_Version keeps its
  // earlier value.
  if ((flags & 0x600) == 0x600)
    g_IDE_Version = 4;
  else if (flags & 0x200)
    g_IDE_Version = 1;
  else if (flags & 0x400)
    g_IDE_Version = 2;
  else if (flags & 0x800)
    g_IDE_Version = 3;
  if (flags & 0x1000) g_bSteamWorkshop = true;
  if (flags & 0x10000) g_IsRunningFromIDE = true;

  bool readSize = true;
  if (version < 10) {
    g_FunctionClassifications = ~uint64_t(0);
    // Versions 8 and 9 carry the speed and window words; below 8 those settings keep their earlier
    // values.
    readSize = version >= 8;
  } else {
    uint32_t displayOffset;
    Word(chunk, 25, displayOffset);
    if ((g_IDE_Version == 2 || g_IDE_Version == 3) && displayOffset != 0) {
      bool shown;
      if (!CopyText(displayOffset, g_pGameDisplayName, shown, "display name")) return false;
    }
    if (version < 12) {
      g_FunctionClassifications = ~uint64_t(0);
    } else {
      uint32_t low, high;
      Word(chunk, 28, low);
      Word(chunk, 29, high);
      // The shift binds tighter than the OR: high 1 and low 2 give 0x100000002.
      g_FunctionClassifications = uint64_t(high) << 32 | low;
    }
    if (version >= 13) Word(chunk, 30, g_SteamAppId);
    if (version >= 14) Word(chunk, 31, g_DebuggerServerPort);
  }
  if (readSize) {
    if (!ReadGameSpeed(chunk)) return false;
    ReadWindowWords(chunk);
    // Only the first pass copies the window size to the application size; the second leaves the
    // application size alone.
    g_ApplicationWidth = g_InitialScreenSizeX;
    g_ApplicationHeight = g_InitialScreenSizeY;
  }

  g_subFunctionsOption = version >= 15;
  init_csol->Output("InitKZLFunctions\n");
  InitKZLFunctions();
  return true;
}

bool Header_Load(uint8_t* chunk, uint32_t length, uint8_t* /*base*/) {
  // 100 bytes cover words 0 to 24, the fixed words read below; the room order gets its own check.
  if (length < 25 * 4) {
    dbg_csol->Output("Header chunk too short (%u bytes)\n", length);
    return false;
  }
  g_pQJHeader = chunk;
  const int version = chunk[1];
  if (version < kOldestSupportedVersion) {
    QJAssertFailed(
        "(version >= WAD_VERSION_NUMBER) || (version == WAD_VERSION_NUMBER_PREV) || (version == "
        "WAD_VERSION_NUMBER_PREV_PREV) || (version == WAD_VERSION_NUMBER_LAST_PREV) || (version == "
        "WAD_VERSION_NUMBER_6)",
        __FILE__, __LINE__);
    return false;
  }
  const uint32_t countWord = Header_RoomOrderWord(version);
  uint32_t roomCount;
  // Summed in 64 bits so that a huge room count cannot wrap round and pass. With the count at word
  // 32 and 3 rooms, 36 words are needed: 144 bytes pass, 143 do not.
  if (!Chunk_Word(chunk, length, countWord, roomCount) ||
      uint64_t(countWord) + 1 + roomCount > uint64_t(length) / 4) {
    dbg_csol->Output("Header room order runs past the header chunk\n");
    return false;
  }
  g_wadVersion = version;

  uint32_t gameId, maxId, maxTileId, crc, timeLow, timeHigh;
  Word(chunk, 5, gameId);
  Game_Id = int32_t(gameId);
  std::memcpy(Game_GUID, chunk + 6 * 4, 16);
  Word(chunk, 3, maxId);
  Word(chunk, 4, maxTileId);
  Room_Set_maxid(int32_t(maxId));
  Room_Set_maxtileid(int32_t(maxTileId));
  if (version >= 8) ReadWindowWords(chunk);

  Word(chunk, 18, crc);
  const uint8_t* md5 = chunk + 19 * 4;
  init_csol->Output("crc=%08lx md5=%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x\n",
                    static_cast<unsigned long>(crc), md5[0], md5[1], md5[2], md5[3], md5[4], md5[5], md5[6],
                    md5[7], md5[8], md5[9], md5[10], md5[11], md5[12], md5[13], md5[14], md5[15]);
  Word(chunk, 23, timeLow);
  Word(chunk, 24, timeHigh);
  const time_t written = time_t(int32_t(timeLow));
  const time_t now = std::time(nullptr);
  PrintBrokenDownTime("written", written);
  PrintBrokenDownTime("now    ", now);
  PrintBrokenDownTime("diff   ", now - written);

  std::memcpy(g_MD5, md5, 16);
  g_MD5CRC = crc;
  g_WadDateTime = int64_t(uint64_t(timeHigh) << 32 | timeLow);
  Room_LoadOrder(chunk, length);
  return true;
}
