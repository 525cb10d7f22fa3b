// The built-in groups start-up registers: the names compiled code looks up
// are there once each.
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
  for (int i = 0; i < the_numb; ++i) {
    EXPECT_TRUE(seen.insert(the_functions[i].f_name).second)
        << "registered twice: " << the_functions[i].f_name;
  }
  FINALIZE_Code_Function();
}

}  // namespace
