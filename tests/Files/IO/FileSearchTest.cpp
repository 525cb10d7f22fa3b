/*
 * Checks a folder search that takes two wildcard patterns and returns bare names.
 */
#include <string>
#include <vector>

#include "Files/IO/FileSearch.h"
#include "LoadSaveTestSupport.h"

namespace {

using FileSearch = LoadSaveTree;

TEST_F(FileSearch, BothPatternsAreMatchedInTurnGivingPlainNames) {
  const std::string save = Save();
  for (const char* name : {"b.sav", "a.sav", "ação.sav", "c.txt"}) Put(save + name, "x");
  std::filesystem::create_directories(save + "dir.sav");
  const std::vector<std::string> names = CreateFindData((save + "*.sav").c_str(), (save + "*.txt").c_str());
  // Sorting is per pattern: c.txt comes last because its pattern is second. The folder dir.sav
  // counts as a match too.
  EXPECT_EQ(names, (std::vector<std::string>{"a.sav", "ação.sav", "b.sav", "dir.sav", "c.txt"}));
  EXPECT_TRUE(CreateFindData((save + "*.none").c_str(), nullptr).empty());
  EXPECT_TRUE(CreateFindData(nullptr, "").empty());
}

}  // namespace
