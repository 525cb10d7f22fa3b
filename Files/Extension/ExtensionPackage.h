// The extension packages of the game data file: each package's include
// files with their functions, and its options. The list is built once from
// the "EXTN" chunk and lives until the program ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RValue;

constexpr int kExtensionArgumentSlots = 16;

// Argument and result kinds of an extension function.
enum : int {
  kExtensionKindString = 1,
  kExtensionKindNumber = 2,
};

// Option kinds: how the Base64 text of the value reads.
enum : int {
  kExtensionOptionBool = 0,    // true only for "True"
  kExtensionOptionNumber = 1,  // a single-precision number
  kExtensionOptionString = 2,
};

class CExtensionPackage;

class CExtensionFunction {
 public:
  CExtensionFunction();
  // Kinds outside the 16 slots read as a number; setting one is ignored.
  int GetArgType(int i) const;
  void SetArgType(int i, int kind);

  std::string name;          // what scripts call
  std::string externalName;  // the symbol in a native library
  int kind = 0;              // 12: plain convention, anything else the other one
  int id = 0;
  int argumentCount = -1;
  int resultKind = kExtensionKindNumber;
  CExtensionPackage* package = nullptr;

 private:
  int m_argumentKinds[kExtensionArgumentSlots];
};

struct CExtensionFile {
  std::string fileName;
  int kind = 0;
  std::string initFunction;   // may be empty
  std::string finalFunction;  // may be empty
  std::vector<CExtensionFunction> functions;
};

struct CExtensionOption {
  std::string name;
  std::string value;  // Base64
  int kind = 0;
};

class CExtensionPackage {
 public:
  // Draws one random number for the placeholder folder name.
  CExtensionPackage();
  void Clear();

  const CExtensionFunction* FunctionFindName(const char* name) const;
  const CExtensionFunction* FunctionFindId(int id) const;
  const CExtensionOption* OptionFindName(const char* name) const;

  std::string name;
  std::string folder;
  std::string version;
  std::string className;
  std::vector<CExtensionFile> includes;
  std::vector<CExtensionOption> options;
};

// The package list: an entry is null where the chunk's offset was 0.
std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages();

// Builds the list from the chunk (offsets count from the start of the game
// data image). A chunk whose counts or offsets leave the image is refused
// whole: false after one console line, and the list stays empty.
bool Extension_Load(const uint8_t* chunk, uint32_t length, const uint8_t* base);
// Empties the list (and the bindings built from it).
void Extension_Free();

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

// Function lookups over every package in order.
int Extension_Function_FindId(const char* name);  // -1 when none
int Extension_Function_ArgumentCount(int id);     // -100 when none
const char* Extension_Function_GetName(int id);   // null when none
