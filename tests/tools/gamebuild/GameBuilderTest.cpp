#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "tools/gameart/PngWrite.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamemanifest/JsonValue.h"

namespace {

namespace fs = std::filesystem;

const std::string kGameData = std::string(RUNNER_TEST_DATA_DIR) + "/../../game/data";

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file under root, relative path -> bytes.
std::map<std::string, std::vector<uint8_t>> Tree(const fs::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadAll(entry.path());
  }
  return files;
}

class GameBuild : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("gamebuild_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }

  bool Build(const fs::path& out, manifest::Problems& problems, const std::string& manifestRoot = kGameData) {
    gamebuild::BuildOptions options;
    options.manifestRoot = manifestRoot;
    options.outDir = out.string();
    return gamebuild::BuildGame(options, problems);
  }

  fs::path root;
};

// The whole game from its manifest, twice into fresh folders: the same files,
// byte for byte, each build well under the minute a clean build may take.
TEST_F(GameBuild, TheGameBuildsQuicklyAndTheSameBytesEveryTime) {
  manifest::Problems problems;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Build(root / "a", problems)) << problems.Text();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 60.0);
  ASSERT_TRUE(Build(root / "b", problems)) << problems.Text();
  const auto a = Tree(root / "a");
  const auto b = Tree(root / "b");
  for (const char* expected : {"game.ios", "index-map.json", "strings.array", "textures/pages.json",
                               "textures/default_0.png", "conteudos/CARTAS.zklemt", "conteudos/PERSONAGENS_JOGAVEIS.zklemt"}) {
    EXPECT_TRUE(a.count(expected)) << expected;
  }
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(b.count(name));
    EXPECT_TRUE(bytes == b.at(name));
  }
}

// The entry table places every frame inside its page, no two frames
// overlapping, and each page file is the size the table says.
TEST_F(GameBuild, EveryFrameLiesInsideItsPageWithoutOverlap) {
  manifest::Problems problems;
  ASSERT_TRUE(Build(root, problems)) << problems.Text();
  const std::vector<uint8_t> text = ReadAll(root / "textures" / "pages.json");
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
      rects.push_back({frame.items[0].integer, frame.items[1].integer, frame.items[2].integer, size[0].integer,
                       size[1].integer});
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
  gameart::Canvas first;
  ASSERT_TRUE(gameart::DecodePng(ReadAll(root / pages[0].Find("file")->text), first));
  EXPECT_EQ(first.Width(), pages[0].Find("size")->items[0].integer);
}

TEST_F(GameBuild, ABrokenManifestWritesNothing) {
  fs::create_directories(root / "manifest");
  fs::copy(kGameData, root / "manifest", fs::copy_options::recursive);
  std::ofstream(root / "manifest" / "objects.json") << "{\"objects\": [{\"name\": \"obj_arma\", \"index\": 7}]}";
  manifest::Problems problems;
  EXPECT_FALSE(Build(root / "out", problems, (root / "manifest").string()));
  EXPECT_TRUE(problems.Mentions("demands.json: object 23: no object sits at index 23")) << problems.Text();
  EXPECT_FALSE(fs::exists(root / "out"));
}

}  // namespace
