/*
 * Runs the build in one fixed order: check the manifest, plan the code, pack the sprite sheet,
 * draw fonts and pages, assemble the data file in memory, then write the outputs. Until the data
 * file is assembled a failure returns at once. From the first write on, failures gather in one
 * flag and the remaining files are still tried. Messages go into the shared problem list.
 */
#include "tools/gamebuild/GameBuilder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "tools/gamebuild/DataFile.h"
#include "tools/gamebuild/ExternalFiles.h"
#include "tools/gamebuild/PlaceholderVideo.h"
#include "tools/gamebuild/SpriteSheet.h"
#include "tools/gamemanifest/IndexMap.h"

namespace gamebuild {

namespace {

namespace fs = std::filesystem;

// The result of making the folders is not tested, because a folder that is still missing makes the
// open fail and the stream keeps that state until the check.
bool WriteBytes(const fs::path& path, const void* data, size_t size, manifest::Problems& problems) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  // Closing flushes what is still buffered, so the test after it also catches a write that fails
  // only at the end, as on a full disk.
  out.close();
  if (!out) {
    problems.Add(path.string(), "", "cannot be written");
    return false;
  }
  return true;
}

bool WriteText(const fs::path& path, const std::string& text, manifest::Problems& problems) {
  return WriteBytes(path, text.data(), text.size(), problems);
}

// Pages of an earlier build that this one no longer makes would otherwise
// linger beside the new ones.
void RemoveStalePages(const fs::path& folder, const std::set<std::string>& keep) {
  // With an error code a missing folder raises no exception; there is simply nothing to remove
  // then.
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return;
  // Paths are collected first and removed after the walk, because it is unspecified whether a
  // directory iterator notices files deleted under it.
  std::vector<fs::path> stale;
  for (const fs::directory_entry& entry : it) {
    const fs::path& p = entry.path();
    // The kept names are relative to the output folder, hence the prefix: "a_0.png" is looked up
    // as "textures/a_0.png". Other extensions are passed over, which spares pages.json.
    if (p.extension() == ".png" && !keep.count("textures/" + p.filename().string())) stale.push_back(p);
  }
  for (const fs::path& p : stale) fs::remove(p, error);
}

// Each font slot's glyph atlas; the face path is relative to the manifest
// unless absolute.
bool RenderFonts(const manifest::Manifest& m, const manifest::AssignedManifest& assigned,
                 std::vector<gameart::GlyphAtlas>& atlases, manifest::Problems& problems) {
  constexpr int kAtlasWidth = 1024;
  // One atlas for each font slot, so the slot index addresses it; a slot that no font fills keeps
  // an empty atlas.
  atlases.assign(assigned.fonts.slots.size(), {});
  bool ok = true;
  for (const manifest::FontSpec& f : m.fonts) {
    const int64_t index = assigned.fonts.Find(f.name);
    // A font without an assigned slot is skipped and does not count as a failure.
    if (index < 0) continue;
    // Glyph records hold 16-bit characters.
    if (std::any_of(f.ranges.begin(), f.ranges.end(), [](const auto& r) { return r.second > 0xFFFF; })) {
      problems.Add(f.file, f.name, "\"ranges\" reach past U+FFFF, which a font of the data file cannot hold");
      ok = false;
      // The loop goes on after a bad font, so one run reports the problems of them all.
      continue;
    }
    const fs::path face = fs::path(f.face).is_absolute() ? fs::path(f.face) : fs::path(m.root) / f.face;
    std::string error;
    if (!gameart::RenderGlyphAtlas(face.string(), f.size, f.ranges, kAtlasWidth, atlases[size_t(index)],
                                   error)) {
      problems.Add(f.file, f.name, error + " (" + face.string() + ")");
      ok = false;
    }
  }
  return ok;
}

// Opens the font only to learn whether it can be opened; the message is dropped because the page
// drawing reports it.
bool LabelFontOpens(const std::string& path) {
  gameart::LabelFont font;
  std::string error;
  return font.Open(path, error);
}

}  // namespace

bool BuildGame(const BuildOptions& options, manifest::Problems& problems, BuildSummary* summary) {
  manifest::Manifest m;
  manifest::AssignedManifest assigned;
  if (!manifest::LoadCheckedManifest(options.manifestRoot, m, assigned, problems)) return false;
  const fs::path out(options.outDir);
  std::error_code error;
  std::vector<std::string> groups;
  for (const manifest::TextureGroupSpec& g : m.project.textureGroups) groups.push_back(g.name);
  std::vector<std::string> compiled;
  // An empty path skips the reading, and the plan is then made with no compiled names.
  if (!options.codeNames.empty() && !ReadCompiledNames(options.codeNames, compiled)) {
    problems.Add(options.codeNames, "", "cannot read the game code's function names");
    return false;
  }
  const CodePlan code = PlanCode(m, compiled, problems);
  // This tests the whole list, so problems the caller left in it also stop the build.
  if (!problems.Empty()) return false;
  const SpriteSheet sheet = PackSpriteSheet(assigned, groups, options.pageSize);
  RenderedArt art;
  // The art only points at the sheet, which must therefore live until the data file is assembled.
  art.sheet = &sheet;
  // The glyph atlases come before the pages, the longest step, so a font the
  // data file cannot hold is refused without drawing them; a label font that
  // cannot open stays the one problem reported, as the pages report it.
  if (LabelFontOpens(options.labelFont) && !RenderFonts(m, assigned, art.fonts, problems)) return false;
  if (!RenderSheetPages(sheet, assigned, m, options.labelFont, art.pagePngs, problems, options.namedArt))
    return false;
  std::vector<ExternalPage> external;
  const std::vector<uint8_t> data = WriteDataFile(m, assigned, art, code, external, problems);
  if (!problems.Empty()) return false;
  std::set<std::string> pageFiles;
  bool ok = true;
  for (const ExternalPage& page : external) {
    // The write stands left of && so that it runs even after an earlier one has failed; the writes
    // below follow the same pattern.
    ok = WriteBytes(out / page.path, page.png->data(), page.png->size(), problems) && ok;
    pageFiles.insert(page.path);
  }
  RemoveStalePages(out / kPageFolder, pageFiles);
  ok = WriteText(out / "textures" / "pages.json", manifest::WriteJson(SheetJson(sheet), 1), problems) && ok;
  ok = WriteBytes(out / "game.ios", data.data(), data.size(), problems) && ok;
  ok =
      WriteText(out / "index-map.json", manifest::WriteJson(manifest::IndexMapJson(assigned), 2), problems) &&
      ok;
  // The key is read here and goes nowhere but into the cipher.
  const std::string contentKey = game_cipher::ContentKey();
  for (const manifest::ContentTable& table : m.content) {
    // The JSON text exists only in memory; what reaches the disk is the enciphered form.
    const std::vector<uint8_t> bytes = game_cipher::EncodeFile(contentKey, ContentTableJson(table));
    ok = WriteBytes(out / "conteudos" / (table.name + ".zklemt"), bytes.data(), bytes.size(), problems) && ok;
  }
  ok = WriteText(out / "strings.array", StringsArrayJson(m.strings), problems) && ok;
  if (!m.project.bootVideo.empty()) {
    const fs::path video = out / m.project.bootVideo;
    // The video writer opens its path without making folders, so the folder has to exist first.
    fs::create_directories(video.parent_path(), error);
    const VideoSpec spec{m.project.bootVideoWidth, m.project.bootVideoHeight, m.project.bootVideoSeconds,
                         m.project.bootVideoColour};
    std::string message;
    if (!WritePlaceholderVideo(spec, video.string(), message)) {
      problems.Add(video.string(), "", message);
      ok = false;
    }
  }
  // Filled in even when a write failed, but left untouched by the early returns above.
  if (summary) {
    summary->objects = m.objects.size();
    summary->sprites = sheet.sprites.size();
    summary->pages = sheet.pages.size();
    summary->contentFiles = m.content.size();
    summary->texts = m.strings.rows.size();
    summary->pending = code.pending;
  }
  return ok;
}

}  // namespace gamebuild
