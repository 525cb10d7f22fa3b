#include "Files/Effects/EffectInfo.h"

#include <json.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptError.h"

namespace {

struct JsonRelease {
  void operator()(json_object* json) const { json_object_put(json); }
};
using JsonTree = std::unique_ptr<json_object, JsonRelease>;

json_object* Member(json_object* object, const char* key) {
  json_object* value = nullptr;
  return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

// A member read as text: only a JSON string counts.
std::string StringMember(json_object* object, const char* key) {
  json_object* value = Member(object, key);
  if (value == nullptr || !json_object_is_type(value, json_type_string)) return {};
  return json_object_get_string(value);
}

bool HasStringMember(json_object* object, const char* key) {
  json_object* value = Member(object, key);
  return value != nullptr && json_object_is_type(value, json_type_string);
}

json_object* ArrayMember(json_object* object, const char* key) {
  json_object* value = Member(object, key);
  return value != nullptr && json_object_is_type(value, json_type_array) ? value : nullptr;
}

int32_t TypeOfText(const std::string& text) {
  if (text == "float") return kEffectTypeFloat;
  if (text == "int") return kEffectTypeInt;
  if (text == "bool") return kEffectTypeBool;
  if (text == "sampler") return kEffectTypeSampler;
  return kEffectTypeUnknown;
}

// Element i of a raw block: one JSON value converted to the type. With
// numbersOnly (min and max) only float and int elements are written.
void StoreElement(EffectParameterInfo& parameter, std::vector<uint8_t>& block, size_t i, json_object* value,
                  bool numbersOnly) {
  switch (parameter.type) {
    case kEffectTypeFloat: {
      const float number = float(json_object_get_double(value));
      std::memcpy(block.data() + i * 4, &number, 4);
      break;
    }
    case kEffectTypeInt: {
      const int32_t number = json_object_get_int(value);
      std::memcpy(block.data() + i * 4, &number, 4);
      break;
    }
    case kEffectTypeBool:
      if (!numbersOnly) block[i] = json_object_get_boolean(value) ? 1 : 0;
      break;
    case kEffectTypeSampler:
      if (!numbersOnly) {
        const char* text = value != nullptr ? json_object_get_string(value) : nullptr;
        parameter.samplerDefaults[i] = text != nullptr ? text : "";
      }
      break;
    default:
      break;
  }
}

// One block (defaults, min or max) from an array, or from a single value
// when the parameter holds exactly one element.
void FillBlock(EffectParameterInfo& parameter, std::vector<uint8_t>& block, json_object* array,
               json_object* single, bool numbersOnly) {
  const int32_t total = parameter.Total();
  const size_t size = size_t(EffectType_ElementSize(parameter.type));
  const bool samplerBlock = !numbersOnly && parameter.type == kEffectTypeSampler;
  if (array != nullptr) {
    if (total <= 0) return;
    if (samplerBlock)
      parameter.samplerDefaults.assign(size_t(total), std::string());
    else if (size > 0)
      block.assign(size_t(total) * size, 0);
    const size_t count = std::min(size_t(total), json_object_array_length(array));
    if (!samplerBlock && size == 0) return;
    for (size_t i = 0; i < count; ++i)
      StoreElement(parameter, block, i, json_object_array_get_idx(array, i), numbersOnly);
    return;
  }
  if (single == nullptr || parameter.elements != 1 || parameter.arraysize != 0) return;
  if (samplerBlock) {
    parameter.samplerDefaults.assign(1, std::string());
  } else {
    if (size == 0) return;
    block.assign(size, 0);
  }
  StoreElement(parameter, block, 0, single, numbersOnly);
}

void SetOptions(EffectParameterInfo& parameter, const std::string& options) {
  std::string_view rest = options;
  while (true) {
    const size_t bar = rest.find('|');
    const std::string_view word = rest.substr(0, bar);
    if (word == "repeat") parameter.repeat = true;
    if (word == "filter") parameter.filter = true;
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
}

bool IsNumberOrBool(json_object* value) {
  return value != nullptr &&
         (json_object_is_type(value, json_type_double) || json_object_is_type(value, json_type_int) ||
          json_object_is_type(value, json_type_boolean));
}

// The identity is read as the defaults are, but only when stated in full
// and as numbers: zeros filled in for a short array or a text would claim
// an identity the definition never stated.
void ReadIdentity(json_object* object, EffectParameterInfo& parameter) {
  json_object* identity = Member(object, "identity");
  if (identity == nullptr) return;
  if (json_object_is_type(identity, json_type_array)) {
    const size_t length = json_object_array_length(identity);
    if (length < size_t(parameter.Total())) return;
    for (size_t i = 0; i < length; ++i)
      if (!IsNumberOrBool(json_object_array_get_idx(identity, i))) return;
    FillBlock(parameter, parameter.identity, identity, nullptr, false);
  } else if (IsNumberOrBool(identity)) {
    FillBlock(parameter, parameter.identity, nullptr, identity, false);
  }
}

// A parameter's value count is a uniform's size: far below this. A larger
// claim is refused before any block is sized from it.
constexpr int64_t kMaxParameterElements = 1 << 16;

bool ReadParameter(json_object* object, EffectParameterInfo& parameter) {
  parameter.name = StringMember(object, "name");
  parameter.displayname = StringMember(object, "displayname");
  if (json_object* m = Member(object, "convertValueToTimeModulated"))
    parameter.convertValueToTimeModulated = float(json_object_get_double(m));
  parameter.type = TypeOfText(StringMember(object, "type"));
  if (json_object* elements = Member(object, "elements")) parameter.elements = json_object_get_int(elements);
  if (json_object* arraysize = Member(object, "arraysize"))
    parameter.arraysize = json_object_get_int(arraysize);
  const int64_t claimed = int64_t(parameter.elements) * std::max<int64_t>(parameter.arraysize, 1);
  if (claimed > kMaxParameterElements) return false;

  json_object* defaults = ArrayMember(object, "defaults");
  if (defaults == nullptr) defaults = ArrayMember(object, "default");
  json_object* single = Member(object, "default");
  if (single == nullptr) single = Member(object, "defaults");
  FillBlock(parameter, parameter.defaults, defaults, single, false);
  FillBlock(parameter, parameter.min, ArrayMember(object, "min"), Member(object, "min"), true);
  FillBlock(parameter, parameter.max, ArrayMember(object, "max"), Member(object, "max"), true);
  // The identity is read as the defaults are, but only in full: a short
  // array would claim zeros the definition never stated. A sampler or an
  // unknown type has none.
  if (parameter.type == kEffectTypeFloat || parameter.type == kEffectTypeInt ||
      parameter.type == kEffectTypeBool)
    ReadIdentity(object, parameter);
  if (parameter.type == kEffectTypeSampler && HasStringMember(object, "options"))
    SetOptions(parameter, StringMember(object, "options"));
  return true;
}

}  // namespace

int32_t EffectType_ElementSize(int32_t type) {
  switch (type) {
    case kEffectTypeFloat:
    case kEffectTypeInt:
      return 4;
    case kEffectTypeBool:
      return 1;
    case kEffectTypeSampler:
      return 8;
    default:
      return 0;
  }
}

int32_t EffectParameterInfo::Total() const {
  // Counts come from outside; a product past int32 holds no real parameter.
  const int64_t total = int64_t(elements) * std::max<int64_t>(arraysize, 1);
  return total < 0 || total > INT32_MAX ? 0 : int32_t(total);
}

bool EffectInfo::SetupFromJson(const char* text, bool raise) {
  JsonTree json(text != nullptr ? json_tokener_parse(text) : nullptr);
  if (json == nullptr) {
    if (raise)
      QJError("JSON parse error");
    else
      dbg_csol->Output("Filter/effect definition is not JSON\n");
    return false;
  }
  json_object* object = json.get();
  if (!json_object_is_type(object, json_type_object)) return false;

  const std::string type = StringMember(object, "type");
  const bool named = HasStringMember(object, "name");
  // Without a type nothing says what carries the effect out, and a filter
  // without a name has no shader name.
  if (!HasStringMember(object, "type") || (type == "filter" && !named)) {
    dbg_csol->Output("Filter/effect definition refused: it has no %s\n", named ? "\"type\"" : "\"name\"");
    return false;
  }
  name = StringMember(object, "name");
  displayname = StringMember(object, "displayname");
  if (type == "filter") kind = kEffectKindFilter;
  if (type == "effect") kind = kEffectKindEffect;
  implementation = kind == kEffectKindEffect ? StringMember(object, "scriptname") : name + "_shader";

  json_object* list = ArrayMember(object, "parameters");
  if (list == nullptr) return true;
  const size_t count = json_object_array_length(list);
  parameters.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    json_object* element = json_object_array_get_idx(list, i);
    EffectParameterInfo parameter;
    if (element == nullptr || !json_object_is_type(element, json_type_object) ||
        !ReadParameter(element, parameter)) {
      dbg_csol->Output("Malformed parameter in filter/effect %s\n", name.c_str());
      continue;
    }
    parameters.push_back(std::move(parameter));
  }
  return true;
}

const EffectParameterInfo* EffectInfo::FindParameter(const char* parameterName) const {
  if (parameterName == nullptr) return nullptr;
  for (const EffectParameterInfo& parameter : parameters)
    if (parameter.name == parameterName) return &parameter;
  return nullptr;
}

bool EffectInfo::StatesIdentity() const {
  if (parameters.empty()) return false;
  for (const EffectParameterInfo& parameter : parameters)
    if (parameter.identity.empty()) return false;
  return true;
}
