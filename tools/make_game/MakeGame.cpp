// make_game: writes the runner's default game data file, or builds the game's
// own data from its manifest.
//
//   make_game <output game.ios>
//       the default game that `scripts/run default` plays: one room with a background
//       colour and a sprite drawn on it, no objects and no code.
//   make_game --game <manifest folder> <output folder> [<code names>]
//       the game described by the manifest (game/data): the data file, the
//       dynamic groups' art pages, content files, strings and index-map.json;
//       code entries name the functions of the code names list (one a line;
//       by default the list the game code's build writes). Content files are
//       enciphered under RUNNER_CONTENT_KEY (unset: the project's default).
//   make_game --game-named <manifest folder> <output folder> [<code names>]
//       the same, with each sprite's name written on its placeholder art, for
//       a developer finding which sprite is which.
//   make_game --preview <page.png> <output.png> <halvings>
//       a downscaled copy of a page, for the documentation.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/gameart/Canvas.h"
#include "tools/gameart/PngWrite.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"
#include "tools/gamedata/SpriteWriter.h"

namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr int kCardWidth = 96;
constexpr int kCardHeight = 128;

// One page holding the default game's only sprite: a card face.
std::vector<uint8_t> CardPage() {
  gameart::Canvas page(kCardWidth, kCardHeight);
  page.FillRoundedRect(0, 0, kCardWidth, kCardHeight, 10, 0x202020);
  page.FillRoundedRect(4, 4, kCardWidth - 8, kCardHeight - 8, 8, 0xF2E6C8);
  page.FillEllipse(24, 40, 48, 48, 0xB03030);
  return gameart::EncodePng(page);
}

void WriteDefaultArt(gamedata::GameDataWriter& writer) {
  const std::vector<gamedata::Label> entries = gamedata::WriteOnePage(
      writer, {gamedata::WholeEntry(0, 0, kCardWidth, kCardHeight)}, kCardWidth, kCardHeight, CardPage());
  gamedata::SpriteSpec card;
  card.name = "spr_card";
  card.width = kCardWidth;
  card.height = kCardHeight;
  card.bboxRight = kCardWidth - 1;
  card.bboxBottom = kCardHeight - 1;
  card.xorigin = kCardWidth / 2;
  card.yorigin = kCardHeight / 2;
  card.version = 1;
  card.frames = {0};
  gamedata::WriteSprites(writer, {card}, entries);
}

// A room with a dark green background colour and the card in its middle.
void WriteDefaultRoom(gamedata::GameDataWriter& writer) {
  gamedata::RoomSpec room;
  room.name = "rm_default";
  room.width = kDefaultWidth;
  room.height = kDefaultHeight;
  room.layers = {gamedata::ColourLayer(1, 100, 0xFF2A5A1E),
                 gamedata::AssetLayer(
                     2, 0, {gamedata::SpriteElement("card", 0, kDefaultWidth / 2, kDefaultHeight / 2, 2)})};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);
}

int WriteDefaultGame(const std::string& path) {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::GameHeader("Cartas", "Cartas", kDefaultWidth, kDefaultHeight, 1));
  WriteDefaultArt(writer);
  WriteDefaultRoom(writer);
  if (!gamedata::WriteFile(path, gamedata::FinishGame(writer))) {
    std::fprintf(stderr, "make_game: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("make_game: wrote %s\n", path.c_str());
  return 0;
}

int BuildManifestGame(const std::string& manifest, const std::string& out, const std::string& codeNames,
                      bool namedArt) {
  const auto start = std::chrono::steady_clock::now();
  gamebuild::BuildOptions options;
  options.manifestRoot = manifest;
  options.outDir = out;
  options.codeNames = codeNames;
  options.namedArt = namedArt;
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
  if (!summary.pending.empty()) {
    std::printf("make_game: %zu function(s) the manifest names are not in the game code yet, not written:\n",
                summary.pending.size());
    for (const std::string& name : summary.pending) std::printf("  pending %s\n", name.c_str());
  }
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
  if ((argc == 4 || argc == 5) && (mode == "--game" || mode == "--game-named"))
    return BuildManifestGame(argv[2], argv[3], argc == 5 ? argv[4] : GAME_CODE_NAMES, mode == "--game-named");
  if (argc == 5 && mode == "--preview") return Preview(argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(stderr,
               "usage: make_game <output game.ios>\n"
               "       make_game --game <manifest folder> <output folder> [<code names>]\n"
               "       make_game --game-named <manifest folder> <output folder> [<code names>]\n"
               "       make_game --preview <page.png> <output.png> <halvings>\n");
  return 2;
}
