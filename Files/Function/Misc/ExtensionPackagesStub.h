// The extension packages of the game data file, as the extension queries ask
// about them. Replaced when the package list is loaded from the game data;
// until then the list holds no package unless a test puts one in.
#pragma once

#include <string>
#include <vector>

struct RValue;

// The index of the first package of that name, -1 when none.
int Extension_FindName(const char* name);
// Each sets result (released first) to undefined for an index outside the list.
void Extension_GetVersion(int index, RValue& result);
void Extension_Option_GetCount(int index, RValue& result);
// A new struct with one member per option, holding its typed value.
void Extension_Option_GetOptions(int index, RValue& result);
// A new array of the option names in package order.
void Extension_Option_GetNames(int index, RValue& result);
// The option's typed value; undefined also for an unknown option.
void Extension_Option_GetValue(int index, const char* name, RValue& result);

// Option kinds: how the Base64 text of the value reads.
enum : int {
  kExtensionOptionBool = 0,    // true only for "True"
  kExtensionOptionNumber = 1,  // a single-precision number
  kExtensionOptionString = 2,
};
struct ExtensionOptionRecord {
  std::string name;
  std::string value;  // Base64
  int kind;
};
struct ExtensionPackageRecord {
  std::string name;
  std::string version;
  std::vector<ExtensionOptionRecord> options;
};
// Test seam while the stub stands: the packages the list holds.
void ExtensionPackages_StubSet(std::vector<ExtensionPackageRecord> packages);
