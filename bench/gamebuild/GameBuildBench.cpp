// The whole build of game/data against what the build did before it wrote
// the complete data file: reading and checking the manifest, packing and
// rendering every texture page and writing each as a PNG, plain content
// files and the index map (the earlier data file, header and objects only,
// took a few milliseconds and is left out). Both write into a fresh folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/gamebuild/ExternalFiles.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SpriteSheet.h"
#include "tools/gamemanifest/IndexMap.h"

namespace {

namespace fs = std::filesystem;

const std::string kGameData = std::string(RUNNER_SOURCE_DIR) + "/game/data";

fs::path Scratch(const char* name) {
  return fs::temp_directory_path() /
         (std::string("bench_gamebuild_") + name + "_" + std::to_string(::getpid()));
}

void Write(const fs::path& path, const void* data, size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}

void ArtAndFilesOnly(benchmark::State& state) {
  const fs::path out = Scratch("baseline");
  for (auto _ : state) {
    fs::remove_all(out);
    manifest::Manifest m;
    manifest::AssignedManifest assigned;
    manifest::Problems problems;
    if (!manifest::LoadCheckedManifest(kGameData, m, assigned, problems)) state.SkipWithError("manifest");
    std::vector<std::string> groups;
    for (const manifest::TextureGroupSpec& g : m.project.textureGroups) groups.push_back(g.name);
    const gamebuild::SpriteSheet sheet = gamebuild::PackSpriteSheet(assigned, groups, 2048);
    std::vector<std::vector<uint8_t>> pngs;
    if (!gamebuild::RenderSheetPages(sheet, assigned, m, gameart::kDefaultLabelFont, pngs, problems))
      state.SkipWithError("font");
    for (size_t p = 0; p < sheet.pages.size(); ++p)
      Write(out / sheet.pages[p].file, pngs[p].data(), pngs[p].size());
    const std::string index = manifest::WriteJson(manifest::IndexMapJson(assigned), 2);
    Write(out / "index-map.json", index.data(), index.size());
    for (const manifest::ContentTable& table : m.content) {
      const std::string json = gamebuild::ContentTableJson(table);
      Write(out / "conteudos" / (table.name + ".zklemt"), json.data(), json.size());
    }
  }
  fs::remove_all(out);
}
BENCHMARK(ArtAndFilesOnly)->Name("game_build/baseline")->Unit(benchmark::kMillisecond)->Iterations(3);

void WholeBuild(benchmark::State& state) {
  const fs::path out = Scratch("whole");
  for (auto _ : state) {
    fs::remove_all(out);
    gamebuild::BuildOptions options;
    options.manifestRoot = kGameData;
    options.outDir = out.string();
    options.codeNames = GAME_CODE_NAMES;
    manifest::Problems problems;
    if (!gamebuild::BuildGame(options, problems)) state.SkipWithError(problems.Text().c_str());
  }
  fs::remove_all(out);
}
BENCHMARK(WholeBuild)->Name("game_build/whole")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
