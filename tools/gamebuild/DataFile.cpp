#include "tools/gamebuild/DataFile.h"

#include <map>

#include "tools/gamedata/AnimCurveWriter.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"

namespace gamebuild {

namespace {

constexpr int kFormatVersion = 15;
constexpr int32_t kCurveLinear = 0;
constexpr int32_t kCurveSmooth = 1;  // Catmull-Rom

gamedata::ObjectListSpec ObjectList(const manifest::Manifest& manifest,
                                    const manifest::AssignedManifest& assigned) {
  std::map<std::string, const manifest::ObjectEntry*> byName;
  for (const manifest::ObjectEntry& o : manifest.objects) byName.emplace(o.name, &o);
  gamedata::ObjectListSpec list;
  for (const std::string& name : assigned.objects.slots) {
    gamedata::ObjectSpec spec;
    const auto it = byName.find(name);
    list.absent.push_back(name.empty() || it == byName.end());
    if (!list.absent.back()) {
      const manifest::ObjectEntry& o = *it->second;
      spec.name = o.name;
      spec.spriteIndex = o.sprite.empty() ? -1 : int32_t(assigned.spriteTable.Find(o.sprite));
      spec.maskIndex = o.mask.empty() ? -1 : int32_t(assigned.spriteTable.Find(o.mask));
      spec.parentIndex = o.parent.empty() ? -1 : int32_t(assigned.objects.Find(o.parent));
      spec.visible = o.visible;
      spec.solid = o.solid;
      spec.persistent = o.persistent;
      spec.depth = o.depth;
    }
    list.objects.push_back(spec);
  }
  return list;
}

// The curves at their assigned indices; an empty index has no record.
std::vector<gamedata::CurveSpec> Curves(const manifest::Manifest& manifest,
                                        const manifest::AssignedManifest& assigned) {
  std::map<std::string, const manifest::CurveSpec*> byName;
  for (const manifest::CurveSpec& c : manifest.curves) byName.emplace(c.name, &c);
  std::vector<gamedata::CurveSpec> curves;
  for (const std::string& name : assigned.curves.slots) {
    gamedata::CurveSpec spec;
    const auto it = byName.find(name);
    spec.hasRecord = !name.empty() && it != byName.end();
    if (spec.hasRecord) {
      spec.name = name;
      for (const manifest::CurveChannelSpec& c : it->second->channels) {
        gamedata::CurveChannelSpec channel;
        channel.name = c.name;
        channel.type = c.type == "catmull-rom" ? kCurveSmooth : kCurveLinear;
        for (const auto& [x, value] : c.points) channel.points.push_back({float(x), float(value)});
        spec.channels.push_back(channel);
      }
    }
    curves.push_back(spec);
  }
  return curves;
}

}  // namespace

std::vector<uint8_t> WriteDataFile(const manifest::Manifest& manifest,
                                   const manifest::AssignedManifest& assigned) {
  gamedata::GameDataWriter writer;
  gamedata::HeaderSpec header;
  header.version = kFormatVersion;
  header.projectName = manifest.project.name;
  header.displayName = manifest.project.displayName;
  header.width = uint32_t(manifest.project.width);
  header.height = uint32_t(manifest.project.height);
  for (const std::string& room : manifest.project.roomOrder) {
    const int64_t index = assigned.rooms.Find(room);
    if (index >= 0) header.roomOrder.push_back(uint32_t(index));
  }
  gamedata::WriteHeader(writer, header);
  gamedata::WriteObjects(writer, ObjectList(manifest, assigned), kFormatVersion);
  gamedata::WriteAnimCurves(writer, Curves(manifest, assigned));
  return writer.Finish();
}

}  // namespace gamebuild
