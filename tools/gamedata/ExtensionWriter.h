#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

struct ExtensionFunctionSpec {
  std::string name;
  int32_t id = 0;
  int32_t kind = 12;
  int32_t resultKind = 2;  // 1 text, 2 number
  std::string externalName;
  int32_t argumentCount = 0;
  std::vector<int32_t> argumentKinds;  // written as given, whatever the count
};

struct ExtensionFileSpec {
  std::string fileName;
  std::string finalFunction;
  std::string initFunction;
  int32_t kind = 1;
  std::vector<ExtensionFunctionSpec> functions;
};

struct ExtensionOptionSpec {
  std::string name;
  std::string value;  // Base64 as stored
  int32_t kind = 2;
};

struct ExtensionPackageSpec {
  bool absent = false;  // offset 0 in the package list
  std::string folder;
  std::string name;
  std::string version;
  std::string className;
  std::vector<ExtensionFileSpec> files;
  std::vector<ExtensionOptionSpec> options;
};

// "EXTN": the package count and record offsets; a package record holds its
// folder, name, version and class name, then the offsets of its include
// list and option list; an include record its file name, final and init
// function names, kind and function record offsets; a function record its
// name, id, kind, result kind, external name, argument count and kinds; an
// option record its name, value and kind. Records follow the lists that
// point at them.
ChunkBuilder& WriteExtensions(GameDataWriter& writer, const std::vector<ExtensionPackageSpec>& packages);

}  // namespace gamedata
