// Golden registration lists in tests/data/function: one "name count" a line,
// "#" lines are comments; and what a registration routine registers.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/FunctionRegistry.h"

using NameCount = std::pair<std::string, int>;

inline std::vector<NameCount> ReadNameList(const char* file) {
  const std::string path = std::string(RUNNER_TEST_DATA_DIR) + "/function/" + file;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "missing " << path;
  std::vector<NameCount> list;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    NameCount entry;
    fields >> entry.first >> entry.second;
    EXPECT_FALSE(fields.fail()) << line;
    list.push_back(entry);
  }
  return list;
}

// The names and counts in the registry now, in order.
inline std::vector<NameCount> RegisteredNames() {
  std::vector<NameCount> names;
  for (int i = 0; i < the_numb; ++i) names.emplace_back(the_functions[i].f_name, the_functions[i].f_argnumb);
  return names;
}
