/*
 * Builds the JSON definitions of three layer filters from one parameter table and passes them to
 * the effect writer. The same table tells the room code how many floats a parameter takes, so a
 * definition and the values written for it keep the same length. Identity values come from the
 * manifest's shader records instead of the table.
 */
#include "tools/gamebuild/EffectChunk.h"

#include <cstdio>

namespace gamebuild {

namespace {

struct FilterParameter {
  const char* filter;
  const char* name;
  // Sets the number of zeros in "defaults", the length an identity must have, and the length room
  // parameters are cut or padded to.
  int32_t elements;
};

// Every parameter is a float vector that defaults to zeros: each filter is
// the identity at 0.
constexpr FilterParameter kParameters[] = {
    {"_filter_linear_blur", "g_LinearBlurVector", 2},
    {"_filter_distort", "g_DistortAngle", 1},
    {"_filter_distort", "g_DistortRadius", 1},
    {"_filter_distort", "g_DistortOffset", 1},
    {"_filter_large_blur", "g_Radius", 1},
};

// Nine significant digits are enough to bring a 32-bit float back exactly; 0.5 becomes "0.5".
std::string IdentityNumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The identity the filter's shader states for a parameter; null when none.
const std::vector<double>* StatedIdentity(const manifest::Manifest& manifest, const std::string& filter,
                                          const std::string& parameter) {
  const std::string shader = filter + "_shader";
  for (const manifest::ShaderSpec& spec : manifest.shaders) {
    if (spec.name != shader) continue;
    for (const auto& [name, numbers] : spec.identity)
      if (name == parameter) return &numbers;
  }
  return nullptr;
}

std::string DefinitionJson(const manifest::Manifest& manifest, const std::string& filter) {
  std::string json = "{\"name\":\"" + filter + "\",\"type\":\"filter\",\"parameters\":[";
  bool first = true;
  // Rows of other filters are skipped, so a name the table lacks gets an empty parameter list.
  // Names go into the JSON unescaped and must hold no quotes or backslashes.
  for (const FilterParameter& p : kParameters) {
    if (filter != p.filter) continue;
    if (!first) json += ",";
    first = false;
    json += "{\"name\":\"" + std::string(p.name) +
            "\",\"type\":\"float\",\"elements\":" + std::to_string(p.elements) + ",\"defaults\":[";
    // Two elements give "0,0".
    for (int32_t i = 0; i < p.elements; ++i) json += i == 0 ? "0" : ",0";
    json += "]";
    // Only an identity stated for every element is written.
    const std::vector<double>* identity = StatedIdentity(manifest, filter, p.name);
    if (identity != nullptr && identity->size() == size_t(p.elements)) {
      json += ",\"identity\":[";
      for (size_t i = 0; i < identity->size(); ++i)
        json += (i == 0 ? "" : ",") + IdentityNumberText((*identity)[i]);
      json += "]";
    }
    json += "}";
  }
  return json + "]}";
}

}  // namespace

std::vector<gamedata::EffectDefSpec> GameFilterDefinitions(const manifest::Manifest& manifest) {
  std::vector<gamedata::EffectDefSpec> list;
  // Keep this list in step with kParameters: a filter added only to the table would have element
  // counts but no definition.
  for (const char* filter : {"_filter_linear_blur", "_filter_distort", "_filter_large_blur"})
    list.push_back({filter, DefinitionJson(manifest, filter)});
  return list;
}

int32_t FilterParameterElements(const std::string& filter, const std::string& parameter) {
  for (const FilterParameter& p : kParameters)
    if (filter == p.filter && parameter == p.name) return p.elements;
  return -1;
}

void WriteEffectChunk(gamedata::GameDataWriter& writer, const manifest::Manifest& manifest) {
  gamedata::WriteEffectDefinitions(writer, GameFilterDefinitions(manifest));
}

}  // namespace gamebuild
