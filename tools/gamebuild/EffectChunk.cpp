#include "tools/gamebuild/EffectChunk.h"

namespace gamebuild {

namespace {

struct FilterParameter {
  const char* filter;
  const char* name;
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

std::string DefinitionJson(const std::string& filter) {
  std::string json = "{\"name\":\"" + filter + "\",\"type\":\"filter\",\"parameters\":[";
  bool first = true;
  for (const FilterParameter& p : kParameters) {
    if (filter != p.filter) continue;
    if (!first) json += ",";
    first = false;
    json += "{\"name\":\"" + std::string(p.name) + "\",\"type\":\"float\",\"elements\":" +
            std::to_string(p.elements) + ",\"defaults\":[";
    for (int32_t i = 0; i < p.elements; ++i) json += i == 0 ? "0" : ",0";
    json += "]}";
  }
  return json + "]}";
}

}  // namespace

const std::vector<gamedata::EffectDefSpec>& GameFilterDefinitions() {
  static const std::vector<gamedata::EffectDefSpec> definitions = [] {
    std::vector<gamedata::EffectDefSpec> list;
    for (const char* filter : {"_filter_linear_blur", "_filter_distort", "_filter_large_blur"})
      list.push_back({filter, DefinitionJson(filter)});
    return list;
  }();
  return definitions;
}

int32_t FilterParameterElements(const std::string& filter, const std::string& parameter) {
  for (const FilterParameter& p : kParameters)
    if (filter == p.filter && parameter == p.name) return p.elements;
  return -1;
}

void WriteEffectChunk(gamedata::GameDataWriter& writer) {
  gamedata::WriteEffectDefinitions(writer, GameFilterDefinitions());
}

}  // namespace gamebuild
