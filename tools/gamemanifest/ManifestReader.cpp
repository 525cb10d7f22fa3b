/*
 * Loads a manifest folder into one Manifest: a file is read whole into memory, parsed as JSON and
 * handed to the reader for its kind. ReadManifest fixes the order of the files, ReadOne fetches
 * the text of one, and ReadManifestText parses and dispatches it, so text that never came from
 * disk can enter there. Problems is shared by every step; a file that cannot be read or parsed is
 * noted in it and the next file is still tried. Success means that the problem count did not grow
 * during the call.
 */
#include "tools/gamemanifest/ManifestReader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/gamemanifest/ReadAssets.h"
#include "tools/gamemanifest/ReadProject.h"
#include "tools/gamemanifest/ReadRooms.h"
#include "tools/gamemanifest/ReadTables.h"

namespace manifest {

namespace {

namespace fs = std::filesystem;

// Manifest files are small; anything larger is a mistake, not a manifest.
constexpr uintmax_t kMaxFileBytes = 16u << 20;

// Assigns text only on success, so a failed read leaves the caller's string as it was. name
// appears in messages only; path is what gets opened.
bool ReadFileText(const fs::path& path, const std::string& name, std::string& text, Problems& problems) {
  std::error_code error;
  // The error_code overload turns a missing file into a reported problem instead of an exception.
  const uintmax_t size = fs::file_size(path, error);
  if (error) {
    problems.Add(name, "", "cannot be read: " + error.message());
    return false;
  }
  // Checked before the content is loaded, so an oversized file costs no memory. Exactly 16,777,216
  // bytes still passes.
  if (size > kMaxFileBytes) {
    problems.Add(name, "", "is larger than 16 MB");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  // The insertion above sets its failure flags on content, not on in, so this test catches a file
  // that did not open. An empty file passes with empty text and is left to the JSON parser.
  if (!in && !in.eof()) {
    problems.Add(name, "", "cannot be read");
    return false;
  }
  text = content.str();
  return true;
}

// Returns nothing because a failure is already in problems, where ReadManifest sees it as a higher
// count.
void ReadOne(const fs::path& root, const std::string& relative, ManifestFile kind, Manifest& manifest,
             Problems& problems) {
  std::string text;
  if (!ReadFileText(root / relative, relative, text, problems)) return;
  ReadManifestText(kind, text, relative, manifest, problems);
}

// Every .json file of a folder, by name.
std::vector<std::string> JsonFiles(const fs::path& root, const std::string& folder, Problems& problems) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened is reported and yields an empty list, so the caller's loop
  // simply runs zero times.
  fs::directory_iterator it(root / folder, error);
  if (error) {
    problems.Add(folder + "/", "", "cannot be listed: " + error.message());
    return names;
  }
  for (const fs::directory_entry& entry : it) {
    // The extension must match exactly, and subfolders are not entered. Joining with "/" by hand
    // keeps names in messages alike on all platforms.
    if (entry.path().extension() == ".json") names.push_back(folder + "/" + entry.path().filename().string());
  }
  // Directory order is unspecified; sorting makes the order of entries and problems repeatable. It
  // is plain text order, so "r10.json" comes before "r2.json".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool ReadManifestText(ManifestFile kind, std::string_view text, const std::string& fileName,
                      Manifest& manifest, Problems& problems) {
  // problems may already hold faults from earlier files, so only growth from here on counts
  // against this one.
  const size_t before = problems.Count();
  JsonValue top;
  std::string error;
  if (!ParseJson(text, top, error)) {
    problems.Add(fileName, "", error);
    return false;
  }
  switch (kind) {
    case ManifestFile::Project:
      ReadProject(top, fileName, manifest, problems);
      break;
    case ManifestFile::Objects:
      ReadObjects(top, fileName, manifest, problems);
      break;
    case ManifestFile::Sprites:
      ReadSprites(top, fileName, manifest, problems);
      break;
    case ManifestFile::Room:
      ReadRoom(top, fileName, manifest, problems);
      break;
    case ManifestFile::Fonts:
      ReadFonts(top, fileName, manifest, problems);
      break;
    case ManifestFile::Curves:
      ReadCurves(top, fileName, manifest, problems);
      break;
    case ManifestFile::Paths:
      ReadPaths(top, fileName, manifest, problems);
      break;
    case ManifestFile::Shaders:
      ReadShaders(top, fileName, manifest, problems);
      break;
    case ManifestFile::Sounds:
      ReadSounds(top, fileName, manifest, problems);
      break;
    case ManifestFile::Content:
      ReadContentTable(top, fileName, manifest, problems);
      break;
    case ManifestFile::Strings:
      ReadStrings(top, fileName, manifest, problems);
      break;
    case ManifestFile::Demands:
      ReadDemands(top, fileName, manifest, problems);
      break;
  }
  return problems.Count() == before;
}

bool ReadManifest(const std::string& root, Manifest& manifest, Problems& problems) {
  const size_t before = problems.Count();
  const fs::path base(root);
  manifest.root = root;
  ReadOne(base, "project.json", ManifestFile::Project, manifest, problems);
  ReadOne(base, "objects.json", ManifestFile::Objects, manifest, problems);
  for (const std::string& name : JsonFiles(base, "sprites", problems)) {
    ReadOne(base, name, ManifestFile::Sprites, manifest, problems);
  }
  for (const std::string& name : JsonFiles(base, "rooms", problems)) {
    ReadOne(base, name, ManifestFile::Room, manifest, problems);
  }
  ReadOne(base, "fonts.json", ManifestFile::Fonts, manifest, problems);
  ReadOne(base, "curves.json", ManifestFile::Curves, manifest, problems);
  ReadOne(base, "paths.json", ManifestFile::Paths, manifest, problems);
  ReadOne(base, "shaders.json", ManifestFile::Shaders, manifest, problems);
  ReadOne(base, "sounds.json", ManifestFile::Sounds, manifest, problems);
  for (const std::string& name : JsonFiles(base, "content", problems)) {
    ReadOne(base, name, ManifestFile::Content, manifest, problems);
  }
  ReadOne(base, "strings.json", ManifestFile::Strings, manifest, problems);
  ReadOne(base, "demands.json", ManifestFile::Demands, manifest, problems);
  return problems.Count() == before;
}

}  // namespace manifest
