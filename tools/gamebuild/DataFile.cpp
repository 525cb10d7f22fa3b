/*
 * Assembles the whole data file in memory: WriteDataFile fills the header, then passes one writer
 * through the chunk functions in turn and returns the finished bytes. Most of the helpers share a
 * pattern. They index the manifest's entries by name, walk the assigned slots in order and push
 * one spec per slot, marking those without an entry as absent, so that a spec's position equals
 * the asset's index. Code indices come ready-made from the CodePlan, whose record order is kept
 * unchanged.
 */
#include "tools/gamebuild/DataFile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>

#include "tools/gamebuild/EffectChunk.h"
#include "tools/gamebuild/RoomChunk.h"
#include "tools/gamedata/AnimCurveWriter.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/PathWriter.h"
#include "tools/gamedata/ScriptWriter.h"
#include "tools/gamedata/ShaderWriter.h"
#include "tools/gamedata/SoundWriter.h"

namespace gamebuild {

namespace {

// Goes into the header, decides the font layout and is passed to the object writer, so these three
// agree as long as they all read it from here.
constexpr int kFormatVersion = 15;
// Fonts take the current record layout only above format version 16.
constexpr bool kOlderFontLayout = kFormatVersion <= 16;
constexpr int32_t kCurveLinear = 0;
constexpr int32_t kCurveSmooth = 1;  // Catmull-Rom

// Builds the object list by slot. Sprites, masks and parents are named in the manifest and turned
// into indices through the assigned tables; events come from the code plan, already tied to their
// code records.
gamedata::ObjectListSpec ObjectList(const manifest::Manifest& manifest,
                                    const manifest::AssignedManifest& assigned, const CodePlan& code) {
  std::map<std::string, const manifest::ObjectEntry*> byName;
  // emplace keeps the first entry if a name occurs twice.
  for (const manifest::ObjectEntry& o : manifest.objects) byName.emplace(o.name, &o);
  gamedata::ObjectListSpec list;
  for (const std::string& name : assigned.objects.slots) {
    gamedata::ObjectSpec spec;
    const auto it = byName.find(name);
    // absent and objects grow together, one element per slot, so the same index describes the same
    // object in both.
    list.absent.push_back(name.empty() || it == byName.end());
    if (!list.absent.back()) {
      const manifest::ObjectEntry& o = *it->second;
      spec.name = o.name;
      // An empty name means no sprite and is written as -1; the mask and the parent below follow
      // the same rule.
      spec.spriteIndex = o.sprite.empty() ? -1 : int32_t(assigned.spriteTable.Find(o.sprite));
      spec.maskIndex = o.mask.empty() ? -1 : int32_t(assigned.spriteTable.Find(o.mask));
      spec.parentIndex = o.parent.empty() ? -1 : int32_t(assigned.objects.Find(o.parent));
      spec.visible = o.visible;
      spec.solid = o.solid;
      spec.persistent = o.persistent;
      spec.depth = o.depth;
      // The plan lists only events whose compiled function exists, so an object with none of them
      // is missing from the map and gets an empty event list.
      const auto events = code.events.find(o.name);
      if (events != code.events.end()) {
        for (const PlannedEvent& e : events->second)
          spec.events.push_back({e.type, e.subtype, e.code, false});
      }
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
    // A slot without a curve still pushes a spec, only with hasRecord false, so later curves keep
    // their index.
    spec.hasRecord = !name.empty() && it != byName.end();
    if (spec.hasRecord) {
      spec.name = name;
      for (const manifest::CurveChannelSpec& c : it->second->channels) {
        gamedata::CurveChannelSpec channel;
        channel.name = c.name;
        // Any type other than "catmull-rom" is taken as linear.
        channel.type = c.type == "catmull-rom" ? kCurveSmooth : kCurveLinear;
        for (const auto& [x, value] : c.points) channel.points.push_back({float(x), float(value)});
        spec.channels.push_back(channel);
      }
    }
    curves.push_back(spec);
  }
  return curves;
}

constexpr const char* kDefaultAudioGroup = "audiogroup_default";
constexpr uint32_t kSilenceRate = 44100;
constexpr int32_t kWavKind = 101;

// A mono 16-bit WAV image of that many milliseconds of a sine of `hz` at
// that peak (silence at 0 Hz).
std::vector<uint8_t> ToneWav(int milliseconds, int hz, double amplitude) {
  // A negative length counts as zero and leaves just the header. For 500 ms this gives 500 * 44100
  // / 1000 = 22050 frames, which is 44100 bytes of samples at two bytes each.
  const uint32_t frames = uint32_t(milliseconds > 0 ? milliseconds : 0) * kSilenceRate / 1000;
  const uint32_t data = frames * 2;
  // The header takes 44 bytes. The samples start as zeros, which is already silence, so a 0 Hz
  // sound needs no further work.
  std::vector<uint8_t> wav(44 + data, 0);
  // Copies the value's bytes as they lie in memory, so the fields come out right on a
  // little-endian machine, the order WAV uses.
  const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&wav[at], &v, 4); };
  const auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&wav[at], &v, 2); };
  std::memcpy(&wav[0], "RIFF", 4);
  // The RIFF size leaves out its own tag and size field: 44 + data - 8 = 36 + data.
  put32(4, 36 + data);
  std::memcpy(&wav[8], "WAVEfmt ", 8);
  // The length of the format block that follows, up to the "data" tag.
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 1);  // mono
  put32(24, kSilenceRate);
  // Bytes per second, then bytes per frame and bits per sample; all three follow from mono 16-bit
  // samples and have to change together with them.
  put32(28, kSilenceRate * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(&wav[36], "data", 4);
  put32(40, data);
  for (uint32_t i = 0; i < frames && hz > 0; ++i) {
    const double sample = amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / kSilenceRate);
    // The amplitude has to lie within -1 to 1 for the sample to fit in 16 bits. At 0.5 the peak is
    // 0.5 * 32767 = 16383.5, rounded to 16384. The cast through int16_t keeps the sign bits of
    // negative samples.
    put16(44 + size_t(i) * 2, uint16_t(int16_t(std::lround(sample * 32767))));
  }
  return wav;
}

// The sounds at their assigned indices as WAV images (silence or a tone). Group 0 is the
// default group; other groups follow in the order sounds name them. Only the
// default group's data goes into the file (other groups' data would go into
// their own group files, which are not written yet).
void WriteSoundChunks(gamedata::GameDataWriter& writer, const manifest::Manifest& manifest,
                      const manifest::AssignedManifest& assigned) {
  std::map<std::string, const manifest::SoundSpec*> byName;
  for (const manifest::SoundSpec& sound : manifest.sounds) byName.emplace(sound.name, &sound);
  gamedata::AudioGroupListSpec groups;
  groups.names = {kDefaultAudioGroup};
  // Runs parallel to groups.names and counts the sounds given to each group so far.
  std::vector<int32_t> entriesInGroup = {0};
  gamedata::SoundListSpec sounds;
  gamedata::AudioDataSpec defaultData;
  for (const std::string& name : assigned.sounds.slots) {
    const auto it = byName.find(name);
    sounds.absent.push_back(name.empty() || it == byName.end());
    gamedata::SoundSpec spec;
    if (!sounds.absent.back()) {
      const manifest::SoundSpec& sound = *it->second;
      const std::string group = sound.group.empty() ? kDefaultAudioGroup : sound.group;
      // Looks the group up by name and, when it is new, appends it with a count of zero, so its
      // index is the order of first use.
      size_t g = 0;
      while (g < groups.names.size() && groups.names[g] != group) ++g;
      if (g == groups.names.size()) {
        groups.names.push_back(group);
        entriesInGroup.push_back(0);
      }
      // The sound takes the group's current count as its entry number and raises it. Two default
      // sounds and then one of a group "music" get group and entry 0/0, 0/1 and 1/0.
      spec = {
          sound.name, kWavKind, "", 1.0f, int32_t(g), entriesInGroup[g]++, float(sound.lengthMs) / 1000.0f};
      // One image is added for each sound of group 0, in the same order as the entry numbers are
      // handed out, so entry n is the nth image.
      if (g == 0) defaultData.entries.push_back(ToneWav(sound.lengthMs, sound.toneHz, sound.amplitude));
    }
    sounds.sounds.push_back(spec);
  }
  gamedata::WriteSounds(writer, sounds);
  gamedata::WriteAudioGroups(writer, groups);
  gamedata::WriteAudioData(writer, defaultData);
}

void WritePathChunk(gamedata::GameDataWriter& writer, const manifest::Manifest& manifest,
                    const manifest::AssignedManifest& assigned) {
  std::map<std::string, const manifest::PathSpec*> byName;
  for (const manifest::PathSpec& p : manifest.paths) byName.emplace(p.name, &p);
  gamedata::PathListSpec list;
  for (const std::string& name : assigned.paths.slots) {
    const auto it = byName.find(name);
    list.absent.push_back(it == byName.end());
    gamedata::PathSpec spec;
    if (it != byName.end()) {
      const manifest::PathSpec& p = *it->second;
      // The points start empty here and are appended below, narrowed to float.
      spec = {p.name, p.smooth ? 1 : 0, p.closed, p.precision, {}};
      for (const manifest::PathPointSpec& point : p.points)
        spec.points.push_back({float(point.x), float(point.y), float(point.speed)});
    }
    list.paths.push_back(spec);
  }
  gamedata::WritePaths(writer, list);
}

// Reads in binary mode so that line endings reach the caller unchanged. On failure the text is
// left as it was.
bool ReadText(const std::filesystem::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The names of the vertex source's "attribute <type> <name>;" lines, in order.
std::vector<std::string> Attributes(const std::string& vertex) {
  std::vector<std::string> names;
  std::istringstream lines(vertex);
  std::string word, type, name;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    // The line needs at least three words separated by blanks, the first being "attribute".
    // "attribute vec3 in_Position;" yields "in_Position", with the semicolon stripped because it
    // sticks to the last word.
    if (words >> word >> type >> name && word == "attribute") {
      while (!name.empty() && name.back() == ';') name.pop_back();
      names.push_back(name);
    }
  }
  return names;
}

// Shaders at their assigned indices. The runner compiles the desktop pair
// (sources 2 and 3); the first pair holds the same texts.
void WriteShaderChunk(gamedata::GameDataWriter& writer, const manifest::Manifest& manifest,
                      const manifest::AssignedManifest& assigned, manifest::Problems& problems) {
  std::map<std::string, const manifest::ShaderSpec*> byName;
  for (const manifest::ShaderSpec& s : manifest.shaders) byName.emplace(s.name, &s);
  gamedata::ShaderListSpec list;
  for (const std::string& name : assigned.shaders.slots) {
    const auto it = byName.find(name);
    list.absent.push_back(it == byName.end());
    gamedata::ShaderSpec spec;
    if (it != byName.end()) {
      const manifest::ShaderSpec& s = *it->second;
      spec.name = s.name;
      // Shader paths in the manifest are relative to its root folder.
      const std::filesystem::path root(manifest.root);
      std::string vertex, fragment;
      // An unreadable source is reported but does not stop the work: its text stays empty and the
      // shader still takes its slot, so the caller has to look at problems before using the
      // result.
      if (!ReadText(root / s.vertex, vertex)) problems.Add(s.file, s.name, "cannot read " + s.vertex);
      if (!ReadText(root / s.fragment, fragment)) problems.Add(s.file, s.name, "cannot read " + s.fragment);
      spec.sources[0] = spec.sources[2] = vertex;
      spec.sources[1] = spec.sources[3] = fragment;
      spec.attributes = Attributes(vertex);
    }
    list.shaders.push_back(spec);
  }
  gamedata::WriteShaders(writer, list);
}

// Code records carry names only: the runner binds each to the compiled
// function of that name.
void WriteCodeChunks(gamedata::GameDataWriter& writer, const CodePlan& code) {
  std::vector<gamedata::ScriptSpec> scripts;
  for (const auto& [name, index] : code.scripts) scripts.push_back({name, index, true});
  gamedata::WriteScripts(writer, scripts);
  gamedata::WriteGlobalScripts(writer, code.globals);
  std::vector<gamedata::CodeRecordSpec> records;
  // Records keep the order of the plan, because the scripts, global list, object events and
  // pre-create functions refer to them by position.
  for (const std::string& name : code.records) records.push_back({name, {}});
  gamedata::CodeChunkWriter chunk(writer, true, records);
  // Both writers below take the code chunk's writer, so it has to be created first.
  gamedata::WriteVariables(writer, chunk, {0, 0, 0}, {});
  gamedata::WriteFunctions(writer, chunk, {});
}

}  // namespace

// The entries added to external point into art.pagePngs, so art has to live until those pages have
// been written out.
std::vector<uint8_t> WriteDataFile(const manifest::Manifest& manifest,
                                   const manifest::AssignedManifest& assigned, const RenderedArt& art,
                                   const CodePlan& code, std::vector<ExternalPage>& external,
                                   manifest::Problems& problems) {
  gamedata::GameDataWriter writer;
  gamedata::HeaderSpec header;
  header.version = kFormatVersion;
  header.projectName = manifest.project.name;
  header.displayName = manifest.project.displayName;
  header.width = uint32_t(manifest.project.width);
  header.height = uint32_t(manifest.project.height);
  header.maxInstanceId = uint32_t(LastPlacedInstanceId(manifest, assigned));
  for (const std::string& room : manifest.project.roomOrder) {
    // A room in the order list that has no assigned index is left out of the header's order.
    const int64_t index = assigned.rooms.Find(room);
    if (index >= 0) header.roomOrder.push_back(uint32_t(index));
  }
  gamedata::WriteHeader(writer, header);
  WriteArtChunks(writer, manifest, assigned, art, kOlderFontLayout, external);
  WriteCodeChunks(writer, code);
  gamedata::WriteObjects(writer, ObjectList(manifest, assigned, code), kFormatVersion);
  WriteRoomChunk(writer, manifest, assigned, code);
  WritePathChunk(writer, manifest, assigned);
  WriteShaderChunk(writer, manifest, assigned, problems);
  WriteEffectChunk(writer, manifest);
  gamedata::WriteAnimCurves(writer, Curves(manifest, assigned));
  WriteSoundChunks(writer, manifest, assigned);
  // Placed once all the chunks above have been written, and followed only by Finish; a new chunk
  // belongs before this call.
  writer.PlaceStringTable();
  return writer.Finish();
}

}  // namespace gamebuild
