/*
 * Takes the folder part of the game file's path and keeps it in one global string until it is
 * reset.
 */
#include "Files/IO/WorkingDirectory.h"

#include <cstring>

#include "Files/Base/Console.h"

std::string g_pWorkingDirectory;

void SetWorkingDirectory(const char* gameFileName) {
  if (!g_pWorkingDirectory.empty() || gameFileName == nullptr) return;
  const char* cut = std::strrchr(gameFileName, '/');
  if (cut == nullptr) cut = std::strrchr(gameFileName, '\\');
  if (cut == nullptr || cut == gameFileName) return;
  // The + 1 keeps the separator: "assets/game.dat" is cut at 6, so the 7 characters "assets/" are
  // stored.
  g_pWorkingDirectory.assign(gameFileName, static_cast<size_t>(cut - gameFileName) + 1);
  const std::string rule(73, '#');
  dbg_csol->Output("%s\n", rule.c_str());
  dbg_csol->Output("####!!!!$$$$$$ pwd - %s\n", g_pWorkingDirectory.c_str());
  dbg_csol->Output("%s\n", rule.c_str());
}

void WorkingDirectory_Reset() { g_pWorkingDirectory.clear(); }
