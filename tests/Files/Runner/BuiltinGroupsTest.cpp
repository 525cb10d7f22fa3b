// The built-in groups start-up registers: the names compiled code looks up
// are there once each, save the one name the platform lists hold twice.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Runner/Startup.h"

namespace {

TEST(BuiltinGroups, StartUpRegistersEachNameOnceWithTheObjectModelJsonAndMethods) {
  FINALIZE_Code_Function();
  InitKZLFunctions();
  for (const char* name : {"json_parse", "json_stringify", "@@NewKZLObject@@", "@@GetInstance@@", "method",
                           "method_call", "random"}) {
    EXPECT_GE(Function_FindBuiltin(name), 0) << name;
  }
  std::set<std::string> seen;
  int padAccountIds = 0;
  for (int i = 0; i < the_numb; ++i) {
    if (std::string(the_functions[i].f_name) == "psn_account_id_for_pad") {
      ++padAccountIds;
      continue;
    }
    EXPECT_TRUE(seen.insert(the_functions[i].f_name).second)
        << "registered twice: " << the_functions[i].f_name;
  }
  EXPECT_EQ(padAccountIds, 2);
  // Every group is in: the dialogs, the platform services and the Windows tiles.
  for (const char* name : {"show_message_async", "highscore_add", "url_open", "win8_share_url"})
    EXPECT_GE(Function_FindBuiltin(name), 0) << name;
  FINALIZE_Code_Function();
}

}  // namespace
