// make_game: writes the runner's default game data file, or builds the game's
// own data from its manifest.
//
//   make_game <output game.ios>
//       the default game that scripts/run plays: a header and string table,
//       which is what start-up needs to run both passes.
//   make_game --game <manifest folder> <output folder>
//       the game described by the manifest (game/data): the data file, art
//       pages, content files, strings and index-map.json.
//   make_game --preview <page.png> <output.png> <halvings>
//       a downscaled copy of a page, for the documentation.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/gameart/PngWrite.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"

namespace {

int WriteDefaultGame(const std::string& path) {
  gamedata::GameDataWriter writer;
  gamedata::HeaderSpec header;
  header.projectName = "Cartas";
  header.displayName = "Cartas";
  header.width = 1280;
  header.height = 720;
  gamedata::WriteHeader(writer, header);
  if (!gamedata::WriteFile(path, writer.Finish())) {
    std::fprintf(stderr, "make_game: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("make_game: wrote %s\n", path.c_str());
  return 0;
}

int BuildManifestGame(const std::string& manifest, const std::string& out) {
  const auto start = std::chrono::steady_clock::now();
  gamebuild::BuildOptions options;
  options.manifestRoot = manifest;
  options.outDir = out;
  manifest::Problems problems;
  gamebuild::BuildSummary summary;
  if (!gamebuild::BuildGame(options, problems, &summary)) {
    std::fprintf(stderr, "%s", problems.Text().c_str());
    std::fprintf(stderr, "make_game: %zu problem(s); nothing usable was written\n", problems.Count());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "make_game: %zu objects, %zu sprites on %zu pages, %zu content files, %zu texts -> %s (%.1f s)\n",
      summary.objects, summary.sprites, summary.pages, summary.contentFiles, summary.texts, out.c_str(),
      seconds);
  return 0;
}

int Preview(const std::string& in, const std::string& out, int halvings) {
  std::ifstream file(in, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  gameart::Canvas page;
  if (!gameart::DecodePng(bytes, page)) {
    std::fprintf(stderr, "make_game: %s is not a page written by make_game\n", in.c_str());
    return 1;
  }
  const std::vector<uint8_t> png = gameart::EncodePng(gameart::Downscale(page, halvings));
  if (!gamedata::WriteFile(out, png)) {
    std::fprintf(stderr, "make_game: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 2 && mode.rfind("--", 0) != 0) return WriteDefaultGame(mode);
  if (argc == 4 && mode == "--game") return BuildManifestGame(argv[2], argv[3]);
  if (argc == 5 && mode == "--preview") return Preview(argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(stderr,
               "usage: make_game <output game.ios>\n"
               "       make_game --game <manifest folder> <output folder>\n"
               "       make_game --preview <page.png> <output.png> <halvings>\n");
  return 2;
}
