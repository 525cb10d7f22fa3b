// Reads arbitrary text as each kind of manifest file, then assigns indices and
// runs every check over whatever was read. A bad manifest must come back as
// problems, never as a crash or a hang. A manifest without problems then goes
// through the code plan and the data file's chunk writers (art unrendered),
// which must take whatever the reader accepted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/gamebuild/DataFile.h"
#include "tools/gamemanifest/DemandChecks.h"
#include "tools/gamemanifest/ManifestChecks.h"
#include "tools/gamemanifest/ManifestReader.h"

namespace {

// Every function the manifest places, and one it does not.
std::vector<std::string> CompiledNames(const manifest::Manifest& m) {
  std::vector<std::string> names = {"kzl_GlobalScript_fuzz"};
  for (const std::string& script : m.project.globalScriptsFirst)
    names.push_back("kzl_GlobalScript_" + script);
  for (const manifest::ObjectEntry& o : m.objects)
    for (const std::string& event : o.events) names.push_back("kzl_Object_" + o.name + "_" + event);
  for (const manifest::RoomSpec& r : m.rooms)
    for (const manifest::InstanceSpec& i : r.instances)
      if (!i.precreate.empty()) names.push_back(i.precreate);
  return names;
}

// Keeps the masks of one input small: they are a bit per pixel of each sprite.
bool MasksFit(const manifest::AssignedManifest& assigned) {
  uint64_t bits = 0;
  for (const manifest::SpriteAsset& a : assigned.sprites) bits += uint64_t(a.width) * uint64_t(a.height);
  return bits / 8 <= (uint64_t(16) << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr int kKinds = int(manifest::ManifestFile::Demands) + 1;
  const auto kind = manifest::ManifestFile(data[0] % kKinds);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  manifest::Manifest m;
  m.root = "/nonexistent-manifest-root";
  manifest::Problems problems;
  manifest::ReadManifestText(kind, text, "fuzz.json", m, problems);
  const manifest::AssignedManifest assigned = manifest::AssignAll(m, problems);
  manifest::CheckManifest(m, assigned, problems);
  manifest::CheckDemands(m, assigned, problems);
  if (!problems.Empty() || !MasksFit(assigned)) return 0;
  const gamebuild::CodePlan code = gamebuild::PlanCode(m, CompiledNames(m), problems);
  std::vector<std::string> groups;
  for (const manifest::TextureGroupSpec& g : m.project.textureGroups) groups.push_back(g.name);
  const gamebuild::SpriteSheet sheet = gamebuild::PackSpriteSheet(assigned, groups, 2048);
  gamebuild::RenderedArt art;
  art.sheet = &sheet;
  art.pagePngs.resize(sheet.pages.size());
  std::vector<gamebuild::ExternalPage> external;
  gamebuild::WriteDataFile(m, assigned, art, code, external, problems);
  return 0;
}
