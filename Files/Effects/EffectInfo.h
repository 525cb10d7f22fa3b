// Effect and filter definitions: what a layer effect is called, whether a
// shader ("filter", kind 1) or a script constructor ("effect", kind 2) carries
// it out, and the parameters a user may set, each with a type, a count and
// default values. Definitions come from the game data file's FEDS chunk as
// JSON texts, from a global "<name>_info" variable, or are made up from a
// name alone (EffectsManager::GetEffectInfo). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum : int32_t { kEffectKindNone = 0, kEffectKindFilter = 1, kEffectKindEffect = 2 };

enum : int32_t {
  kEffectTypeUnknown = 0,
  kEffectTypeFloat = 1,
  kEffectTypeInt = 2,
  kEffectTypeBool = 3,
  kEffectTypeSampler = 4,
};

// Bytes one element of a type takes in a defaults, min or max block: float
// and int 4, bool 1, sampler 8 (a sprite name), unknown 0.
int32_t EffectType_ElementSize(int32_t type);

struct EffectParameterInfo {
  std::string name;
  std::string displayname;
  float convertValueToTimeModulated = 0;  // > 0: a float value is a speed turned into a phase
  int32_t type = kEffectTypeUnknown;
  int32_t elements = 0;   // components per value
  int32_t arraysize = 0;  // 0: a single value
  // Raw elements of the type, total x element size bytes (empty: none):
  // 32-bit floats, int32s or bytes. Sampler defaults are names instead.
  std::vector<uint8_t> defaults, min, max;
  std::vector<std::string> samplerDefaults;  // total names, empty when none
  // The values at which the filter leaves every pixel as it was ("identity"),
  // laid out as defaults; float, int and bool only. Empty: none stated.
  std::vector<uint8_t> identity;
  bool repeat = false;  // sampler addressing wraps
  bool filter = false;  // sampler filters linearly

  // elements x max(arraysize, 1).
  int32_t Total() const;
  bool HasDefaults() const { return !defaults.empty() || !samplerDefaults.empty(); }
};

struct EffectInfo {
  std::string name;
  std::string displayname;
  // A filter's shader, an effect's constructor script; empty when none.
  std::string implementation;
  int32_t kind = kEffectKindNone;
  std::vector<EffectParameterInfo> parameters;

  // Fills a fresh definition from a JSON text. Text that is not JSON raises
  // the script error "JSON parse error"; JSON that is not an object leaves the
  // definition empty; a definition without "type", or a filter without
  // "name", is refused with one console line and stays empty. Parameters
  // that are not objects are left out with "Malformed parameter in
  // filter/effect <name>". False when the definition stays empty. The game
  // data loader passes raise false: a text that is not JSON is then logged.
  bool SetupFromJson(const char* text, bool raise = true);
  // The parameter of that name (exact comparison); null when none.
  const EffectParameterInfo* FindParameter(const char* parameterName) const;
  // True when the definition states an identity for every parameter (and
  // has at least one): only then may a filter at those values be skipped.
  bool StatesIdentity() const;
};

// Reads a FEDS chunk into the registry: a word this loader does not read, a
// count N, N file offsets of entry records, each record the file offsets of a
// name and of a JSON text. Every offset and text is checked against the file
// before anything is stored; a chunk that fails a check is refused whole.
bool EffectDefs_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
