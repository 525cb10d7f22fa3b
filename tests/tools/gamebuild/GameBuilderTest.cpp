#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/IO/InputStepFile.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sound/Audio_Interface.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/SoundApi.h"
#include "tests/common/RunnerProcess.h"
#include "tests/common/SanitizerBuild.h"
#include "tools/gameart/PngWrite.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "tools/gamebuild/ExternalFiles.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamemanifest/IndexMap.h"
#include "tools/gamemanifest/JsonValue.h"

namespace {

namespace fs = std::filesystem;

const std::string kGameData = std::string(RUNNER_TEST_DATA_DIR) + "/../../game/data";

// In one read: a character at a time, the data file takes seconds under the
// sanitizers.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> bytes(size_t(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

// Every file under root, relative path -> bytes.
std::map<std::string, std::vector<uint8_t>> Tree(const fs::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadAll(entry.path());
  }
  return files;
}

// Hands the chunk of that tag to a loader; false when the file has none or
// the loader refuses it.
bool LoadChunk(std::vector<uint8_t>& image, const char* tag, bool (*load)(uint8_t*, uint32_t, uint8_t*)) {
  bool loaded = false;
  for (uint32_t at = 8; at + 8 <= image.size();) {
    const uint32_t size = ReadU32LE(image.data() + at + 4);
    if (std::memcmp(image.data() + at, tag, 4) == 0) loaded = load(image.data() + at + 8, size, image.data());
    at += 8 + size;
  }
  return loaded;
}

// Builds the game of the manifest under manifestRoot into out.
bool Build(const fs::path& out, manifest::Problems& problems, const std::string& manifestRoot = kGameData) {
  gamebuild::BuildOptions options;
  options.manifestRoot = manifestRoot;
  options.outDir = out.string();
  return gamebuild::BuildGame(options, problems);
}

class GameBuild : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("gamebuild_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
};

// One build of the game (the longest step of these tests under the
// sanitizers), shared by the tests that only read its output. It sits in a
// folder of its own, so what the tests write goes beside it (scratch) and the
// build stays as the builder left it.
class BuiltGame : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    base = new fs::path(fs::temp_directory_path() / ("gamebuild_built_" + std::to_string(::getpid())));
    root = new fs::path(*base / "game");
    scratch = new fs::path(*base / "scratch");
    fs::remove_all(*base);
    fs::create_directories(*scratch);
    manifest::Problems problems;
    built = Build(*root, problems);
    if (!built) std::fprintf(stderr, "%s", problems.Text().c_str());
  }
  static void TearDownTestSuite() {
    fs::remove_all(*base);
    delete base;
    delete root;
    delete scratch;
  }
  void SetUp() override { ASSERT_TRUE(built); }

  static inline fs::path* base = nullptr;
  static inline fs::path* root = nullptr;     // the build
  static inline fs::path* scratch = nullptr;  // what the tests write
  static inline bool built = false;
};

// The whole game from its manifest, a second time into a fresh folder: the
// same files, byte for byte, as the shared build.
TEST_F(BuiltGame, TheGameBuildsTheSameBytesEveryTime) {
  const fs::path again = *scratch / "again";
  manifest::Problems problems;
  ASSERT_TRUE(Build(again, problems)) << problems.Text();
  const auto a = Tree(*root);
  const auto b = Tree(again);
  for (const char* expected : {"game.ios", "index-map.json", "strings.array", "textures/pages.json",
                               "textures/txg_1k_caatinga_0.png", "conteudos/CARTAS.zklemt",
                               "conteudos/PERSONAGENS_JOGAVEIS.zklemt", "videos/boot_intro.mp4"}) {
    EXPECT_TRUE(a.count(expected)) << expected;
  }
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(b.count(name));
    EXPECT_TRUE(bytes == b.at(name));
  }
  fs::remove_all(again);
}

// The runner program with the game's code starts the bundle headless: every
// chunk loads and the first room is entered before the main loop.
TEST_F(BuiltGame, TheRunnerProgramStartsTheBundleHeadless) {
  const fs::path data = *scratch / "runner-data";
  fs::create_directories(data);
  const runner_test::RunResult run = runner_test::RunProgram(
      "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + data.string() + "' " +
          RUNNER_GAME_EXE + " -game '" + (*root / "game.ios").string() + "' -headless",
      "Entering main loop.", 120);
  EXPECT_NE(run.output.find("About to startroom"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Entering main loop."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Error on load"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Failed to load"), std::string::npos) << run.output;
  // Stopped with SIGTERM, it ends cleanly: under the sanitizers that also
  // means every record read from the file (shaders included) was freed.
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The data file with `room` moved to the front of its room order, the rest
// after it in their order: what the builder writes for a manifest whose
// room_order starts there (nothing else in the file depends on that list).
std::vector<uint8_t> WithRoomFirst(std::vector<uint8_t> file, uint32_t room) {
  uint32_t length = 0;
  uint8_t* header = gamedata::FindChunk(file, "GEN8", &length);
  if (header == nullptr) return {};
  const uint32_t countWord = Header_RoomOrderWord(int(ReadU32LE(header) >> 8));
  const uint32_t count = ReadU32LE(header + 4 * countWord);
  if ((countWord + 1 + uint64_t(count)) * 4 > length) return {};
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = ReadU32LE(header + 4 * (countWord + 1 + i));
  const auto at = std::find(order.begin(), order.end(), room);
  if (at == order.end()) return {};
  std::rotate(order.begin(), at, at + 1);
  for (uint32_t i = 0; i < count; ++i) WriteU32LE(header + 4 * (countWord + 1 + i), order[i]);
  return file;
}

// Every room of room_order, put first and started by the runner program,
// reaches the main loop and draws its first 60 steps without a draw error:
// pages of dynamic groups no code has loaded yet draw as the builder's
// transparent fallback image. The steps are counted by the input recording,
// one frame of the step file a step. A draw error shows from a room's first
// frame on, so 60 steps find what more would. The rooms whose popups blur
// on the software renderer take seconds a step while ten programs share a
// busy machine: at 300 steps a loaded release run missed the time limit
// there (63 to 84 steps), as a sanitizer build does on two cores. The
// content import tool's room is the exception: a delivered build refuses it.
TEST_F(BuiltGame, EveryRoomStartedFirstDrawsItsFirstStepsWithoutErrors) {
  constexpr uintmax_t kSteps = 60;
  constexpr const char* kContentImportRoom = "rm_planilha_conteudo_update";
  const std::vector<uint8_t> built = ReadAll(*root / "game.ios");
  manifest::Manifest m;
  manifest::AssignedManifest assigned;
  manifest::Problems problems;
  ASSERT_TRUE(manifest::LoadCheckedManifest(kGameData, m, assigned, problems)) << problems.Text();
  ASSERT_EQ(m.project.roomOrder.size(), 13u);
  // The bundle beside each data file: everything else of the build, linked.
  const fs::path bundle = *scratch / "rooms";
  fs::create_directories(bundle);
  for (const auto& entry : fs::directory_iterator(*root))
    if (entry.path().filename() != "game.ios")
      fs::create_symlink(entry.path(), bundle / entry.path().filename());
  struct Run {
    std::string room;
    runner_test::RunResult result;
    uintmax_t recorded = 0;
  };
  std::vector<Run> runs(m.project.roomOrder.size());
  std::vector<std::thread> threads;
  for (size_t r = 0; r < runs.size(); ++r) {
    runs[r].room = m.project.roomOrder[r];
    const int index = int(assigned.rooms.Find(runs[r].room));
    ASSERT_GE(index, 0) << runs[r].room;
    const std::string game = (bundle / (runs[r].room + ".ios")).string();
    const std::vector<uint8_t> file = WithRoomFirst(built, uint32_t(index));
    ASSERT_FALSE(file.empty()) << runs[r].room;
    std::ofstream(game, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    const fs::path data = *scratch / ("data-" + runs[r].room);
    const std::string steps = (*scratch / ("steps-" + runs[r].room)).string();
    threads.emplace_back([&run = runs[r], game, data, steps] {
      const auto recorded = [&run, steps] {
        std::error_code ec;
        const uintmax_t size = fs::file_size(steps, ec);
        run.recorded = ec ? 0 : size / kInputFrameBytes;
        return run.recorded >= kSteps;
      };
      run.result = runner_test::RunProgram("env SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + data.string() +
                                               "' " + RUNNER_GAME_EXE + " -game '" + game +
                                               "' -headless -record '" + steps + "'",
                                           "Entering main loop.", 300, 0, recorded);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const Run& run : runs) {
    SCOPED_TRACE(run.room);
    EXPECT_NE(run.result.output.find("Entering main loop."), std::string::npos) << run.result.output;
    // The content import tool's room, in a delivered build, says it needs
    // the internal build and ends the game at once: it draws no 60 steps.
    if (run.room != kContentImportRoom) {
      EXPECT_GE(run.recorded, kSteps) << run.result.output;
    }
    EXPECT_EQ(run.result.output.find("Error attempting to draw sprite"), std::string::npos)
        << run.result.output;
    EXPECT_EQ(run.result.output.find("Error on load"), std::string::npos) << run.result.output;
  }
  fs::remove_all(bundle);
}

// The data file goes through the runner's own object loader: the objects
// sit at the indices the code uses, with their parents and flags.
TEST_F(BuiltGame, TheObjectLoaderReadsTheObjectsWhereTheCodeLooks) {
  std::vector<uint8_t> image = ReadAll(*root / "game.ios");
  ASSERT_GT(image.size(), 16u);
  g_wadVersion = 15;
  Wad_SetImage(image.data(), uint32_t(image.size()));
  Object_Init();
  ASSERT_TRUE(LoadChunk(image, "OBJT", Object_Load));
  const struct {
    int index;
    const char* name;
    const char* parent;  // null: none
    bool persistent;
  } cases[] = {{23, "obj_arma", nullptr, true},
               {51, "obj_carta", nullptr, true},
               {64, "obj_comp_quebravel", "obj_inimigo", false},
               {89, "obj_efeito_temp", nullptr, true},
               {96, "obj_inimigo", "obj_pai_depth", false},
               {137, "obj_player_peleja", "obj_pai_depth", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObjectKZ* object = Object_Data(c.index);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetName(), c.name);
    EXPECT_EQ(object->IsPersistent(), c.persistent);
    if (c.parent == nullptr) {
      EXPECT_EQ(object->m_ParentIndex, -1);
    } else {
      ASSERT_NE(Object_Data(object->m_ParentIndex), nullptr);
      EXPECT_STREQ(Object_Data(object->m_ParentIndex)->GetName(), c.parent);
    }
  }
  Object_Init();
}

// The curves go through the runner's ACRV loader and evaluate as the game
// expects: the hand spacing weights peak at 1 in the middle.
TEST_F(BuiltGame, TheCurvesLoadAndEvaluateAtTheirIndices) {
  std::vector<uint8_t> image = ReadAll(*root / "game.ios");
  ASSERT_GT(image.size(), 16u);
  Wad_SetImage(image.data(), uint32_t(image.size()));
  ASSERT_TRUE(LoadChunk(image, "ACRV", AnimCurve_Load));
  EXPECT_EQ(AnimCurve_Find("ac_espacamento_mao"), 0);
  EXPECT_EQ(AnimCurve_Find("ac_crescimento_mamona"), 1);
  EXPECT_EQ(AnimCurve_Find("ac_contorno_selecionado"), 2);
  CAnimCurve* spacing = g_AnimCurveManager.GetCurveFromID(0);
  ASSERT_EQ(spacing->channels.size(), 1u);
  CAnimCurveChannel* channel = spacing->channels[0];
  EXPECT_EQ(channel->type, 1);
  EXPECT_NEAR(channel->Evaluate(0.0f), 0.6, 1e-6);
  EXPECT_NEAR(channel->Evaluate(0.5f), 1.0, 1e-6);
  EXPECT_NEAR(channel->Evaluate(1.0f), 0.6, 1e-6);
  g_AnimCurveManager.Clear();
  Wad_SetImage(nullptr, 0);
}

// A real track built over curve 0 as the file holds it: a key at 10 of
// length 20 naming the curve spreads its 0.6, 1, 0.6 over frames 10 to 30.
TEST_F(BuiltGame, ARealTrackReadsTheFilesCurveById) {
  std::vector<uint8_t> image = ReadAll(*root / "game.ios");
  ASSERT_GT(image.size(), 16u);
  Wad_SetImage(image.data(), uint32_t(image.size()));
  ASSERT_TRUE(LoadChunk(image, "ACRV", AnimCurve_Load));
  auto* track = new CSequenceRealTrack();
  track->interpolation = TRACK_INTERPOLATION_LINEAR;
  auto* key = new CRealTrackKey();
  key->curveId = 0;
  auto* channels = new ChannelMap<CRealTrackKey>();
  channels->Insert(0, key);
  ASSERT_TRUE(track->keyframeStore->AddKeyframe(10, 20, false, false, channels));
  for (const auto& [frame, expected] :
       {std::pair{10.0f, 0.6f}, std::pair{20.0f, 1.0f}, std::pair{30.0f, 0.6f}}) {
    float value = 0;
    ASSERT_TRUE(track->evaluate(0, frame, 60, &value)) << frame;
    EXPECT_NEAR(value, expected, 1e-5) << frame;
  }
  g_AnimCurveManager.Clear();
  Wad_SetImage(nullptr, 0);
}

// The sounds go through the runner's audio loaders: the silent sound 0 sits
// in the default group with its data in the file.
TEST_F(BuiltGame, TheSilentSoundLoadsIntoTheDefaultGroup) {
  std::vector<uint8_t> image = ReadAll(*root / "game.ios");
  Wad_SetImage(image.data(), uint32_t(image.size()));
  ASSERT_TRUE(LoadChunk(image, "SOND", [](uint8_t* chunk, uint32_t length, uint8_t*) {
    return Audio_WADLoadAssets(chunk, length);
  }));
  ASSERT_TRUE(LoadChunk(image, "AGRP", [](uint8_t* chunk, uint32_t length, uint8_t*) {
    return Audio_WADLoadGroups(chunk, length);
  }));
  ASSERT_TRUE(LoadChunk(image, "AUDO", [](uint8_t* chunk, uint32_t length, uint8_t* base) {
    return Audio_WADLoadAudioDataForGroup(chunk, length, base, uint32_t(g_pWADEndAddress - base), 0);
  }));
  const char* name = nullptr;
  ASSERT_EQ(QJAL_AudioGetName(0, &name), QJAL_OK);
  EXPECT_STREQ(name, "snd_silencio");
  int32_t group = -1;
  ASSERT_EQ(QJAL_AudioGetGroupId(0, &group), QJAL_OK);
  EXPECT_EQ(group, 0);
  ASSERT_EQ(QJAL_GroupGetName(0, &name), QJAL_OK);
  EXPECT_STREQ(name, "audiogroup_default");
  float seconds = 0;
  ASSERT_EQ(QJAL_AudioGetDuration(0, &seconds), QJAL_OK);
  EXPECT_FLOAT_EQ(seconds, 0.1f);
  QJAL_Quit();
  Wad_SetImage(nullptr, 0);
}

// The boot video's placeholder is a real clip the video player can open: one
// video stream of the manifest's size, about a second long.
TEST_F(BuiltGame, TheBootVideoPlaceholderOpensAsAOneSecondClip) {
  const std::string path = (*root / "videos" / "boot_intro.mp4").string();
  AVFormatContext* format = nullptr;
  ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
  ASSERT_EQ(format->nb_streams, 1u);
  EXPECT_EQ(format->streams[0]->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
  EXPECT_EQ(format->streams[0]->codecpar->width, 320);
  EXPECT_EQ(format->streams[0]->codecpar->height, 180);
  EXPECT_NEAR(double(format->duration) / AV_TIME_BASE, 1.0, 0.1);
  avformat_close_input(&format);
}

// The entry table places every frame inside its page, no two frames
// overlapping, and each page file is the size the table says.
TEST_F(BuiltGame, EveryFrameLiesInsideItsPageWithoutOverlap) {
  const std::vector<uint8_t> text = ReadAll(*root / "textures" / "pages.json");
  manifest::JsonValue table;
  std::string error;
  ASSERT_TRUE(manifest::ParseJson(std::string(text.begin(), text.end()), table, error)) << error;
  const auto& pages = table.Find("pages")->items;
  struct Rect {
    int64_t page, x, y, w, h;
  };
  std::vector<Rect> rects;
  for (const manifest::JsonValue& sprite : table.Find("sprites")->items) {
    const auto& size = sprite.Find("size")->items;
    for (const manifest::JsonValue& frame : sprite.Find("frames")->items) {
      rects.push_back({frame.items[0].integer, frame.items[1].integer, frame.items[2].integer,
                       size[0].integer, size[1].integer});
    }
  }
  ASSERT_GT(rects.size(), 600u);
  std::map<int64_t, std::vector<const Rect*>> byPage;
  for (const Rect& r : rects) {
    ASSERT_LT(size_t(r.page), pages.size());
    const auto& pageSize = pages[size_t(r.page)].Find("size")->items;
    ASSERT_GE(r.x, 0);
    ASSERT_GE(r.y, 0);
    ASSERT_LE(r.x + r.w, pageSize[0].integer);
    ASSERT_LE(r.y + r.h, pageSize[1].integer);
    for (const Rect* other : byPage[r.page]) {
      ASSERT_FALSE(r.x < other->x + other->w && other->x < r.x + r.w && r.y < other->y + other->h &&
                   other->y < r.y + r.h);
    }
    byPage[r.page].push_back(&r);
  }
  // Pages of the default group are in the data file; the others beside it.
  size_t outside = 0;
  for (const manifest::JsonValue& page : pages) {
    SCOPED_TRACE(page.Find("file")->text);
    const bool dynamic = page.Find("group")->text != "default";
    ASSERT_EQ(fs::exists(*root / page.Find("file")->text), dynamic);
    if (!dynamic) continue;
    gameart::Canvas image;
    ASSERT_TRUE(gameart::DecodePng(ReadAll(*root / page.Find("file")->text), image));
    EXPECT_EQ(image.Width(), page.Find("size")->items[0].integer);
    ++outside;
  }
  EXPECT_GT(outside, 0u);
}

// Each content file deciphers, under the default key, with the cipher's
// independent reference script to exactly the table's JSON text.
TEST_F(BuiltGame, ContentFilesDecipherWithTheReferenceScript) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  manifest::Manifest m;
  manifest::AssignedManifest assigned;
  manifest::Problems problems;
  ASSERT_TRUE(manifest::LoadCheckedManifest(kGameData, m, assigned, problems)) << problems.Text();
  ASSERT_EQ(m.content.size(), 10u);
  const std::string script = std::string(RUNNER_TEST_DATA_DIR) + "/gamecipher/reference_cipher.py";
  const fs::path texts = *scratch / "deciphered";
  fs::create_directories(texts);
  // One interpreter for all the files: each start costs about a second.
  std::string command = std::string("CIPHER_KEY='") + game_cipher::kDefaultContentKey + "' python3 '" +
                        script + "' decode-into '" + texts.string() + "'";
  for (const manifest::ContentTable& table : m.content)
    command += " '" + (*root / "conteudos" / (table.name + ".zklemt")).string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const manifest::ContentTable& table : m.content) {
    SCOPED_TRACE(table.name);
    ASSERT_TRUE(fs::exists(texts / (table.name + ".txt")));
    const std::vector<uint8_t> decoded = ReadAll(texts / (table.name + ".txt"));
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), gamebuild::ContentTableJson(table));
  }
  fs::remove_all(texts);
}

// A key given through the environment enciphers the content files and
// appears nowhere in what the build writes.
TEST_F(GameBuild, TheContentKeyFromTheEnvironmentIsUsedAndNeverWritten) {
  const char* key = "W333-distinct-key-5b1f0c";
  ::setenv(game_cipher::kContentKeyVariable, key, 1);
  manifest::Problems problems;
  const bool built = Build(root / "keyed", problems);
  ::unsetenv(game_cipher::kContentKeyVariable);
  ASSERT_TRUE(built) << problems.Text();
  const std::string needle(key);
  for (const auto& [name, bytes] : Tree(root / "keyed")) {
    SCOPED_TRACE(name);
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()), bytes.end());
  }
  std::string text;
  const std::vector<uint8_t> cards = ReadAll(root / "keyed" / "conteudos" / "CARTAS.zklemt");
  EXPECT_FALSE(game_cipher::DecodeFile(game_cipher::kDefaultContentKey, cards, text));
  ASSERT_TRUE(game_cipher::DecodeFile(key, cards, text));
  EXPECT_EQ(text.rfind("[[\"CA000\"", 0), 0u) << text.substr(0, 40);
}

// Fonts the file cannot hold, or faces FreeType cannot read, are refused
// before anything is written.
TEST_F(GameBuild, FontsTheFileCannotHoldAreRefused) {
  const struct {
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"[8230, 8230]", "[8230, 70000]", "fonts.json: fnt_debug: \"ranges\" reach past U+FFFF"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "shaders/sh_selecao_texto.fsh",
       "fonts.json: fnt_debug: cannot open the font face"},
  };
  const std::vector<uint8_t> bytes = ReadAll(fs::path(kGameData) / "fonts.json");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    fs::remove_all(root);
    fs::create_directories(root / "manifest");
    fs::copy(kGameData, root / "manifest", fs::copy_options::recursive);
    std::string fonts(bytes.begin(), bytes.end());
    const size_t at = fonts.find(c.from);  // in fnt_debug, the first font
    ASSERT_NE(at, std::string::npos);
    fonts.replace(at, std::strlen(c.from), c.to);
    std::ofstream(root / "manifest" / "fonts.json", std::ios::trunc) << fonts;
    manifest::Problems problems;
    EXPECT_FALSE(Build(root / "out", problems, (root / "manifest").string()));
    EXPECT_TRUE(problems.Mentions(c.expected)) << problems.Text();
    EXPECT_FALSE(fs::exists(root / "out"));
  }
}

TEST_F(GameBuild, ABrokenManifestWritesNothing) {
  fs::create_directories(root / "manifest");
  fs::copy(kGameData, root / "manifest", fs::copy_options::recursive);
  std::ofstream(root / "manifest" / "objects.json")
      << "{\"objects\": [{\"name\": \"obj_arma\", \"index\": 7}]}";
  manifest::Problems problems;
  EXPECT_FALSE(Build(root / "out", problems, (root / "manifest").string()));
  EXPECT_TRUE(problems.Mentions("demands.json: object 23: no object sits at index 23")) << problems.Text();
  EXPECT_FALSE(fs::exists(root / "out"));
}

}  // namespace
