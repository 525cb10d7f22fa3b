// The game played through in the started bundle as a player would: the boot
// (the fixture's), the feedback introduction's pages and its play button,
// three battle turns played with the arrow keys (after enemies, loot and
// compartments) with planning between them (the offer taken, a day card and
// a night card placed and their play confirmed and paid, the next offer
// taken), the battle played on to its end, and the thanks screen. The checkpoints must equal the stored
// golden file and four frames their stored pictures, and the battle's frame must show the character and an
// enemy in their art's colours.
//
// Regenerate both after a deliberate change of the game:
//   PLAYTHROUGH_UPDATE=1 build/release/tests/tools/playthrough/test_playthrough
// writes tests/tools/playthrough/golden/playthrough.txt and
// docs/images/playthrough-{intro,battle,planning,thanks}.png.
//
// Watch it: PLAYTHROUGH_WINDOW=1 (with an X display) runs on SDL's x11
// driver and shows every drawn step of this process's run, halved, in a
// window; the checks are the same. Headless (SDL's offscreen driver) is the
// default.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "Files/Surface/Surface.h"
#include "QJAL/src/DecodingThreadPool.h"
#include "QJAL/src/Engine.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tests/tools/playthrough/PlaythroughDriver.h"

namespace {

using namespace game_bundle_test;

// The script is also played in processes forked from the booted game; the
// software renderer's drawing threads would not exist there, so it draws on
// the calling thread everywhere (set before the fixture makes its context).
const int kPlaythroughOneRenderThread = ::setenv("LP_NUM_THREADS", "0", 1);

// Set before the test main chooses the offscreen driver (it keeps a choice
// made already).
const bool kPlaythroughWindow =
    std::getenv("PLAYTHROUGH_WINDOW") != nullptr && ::setenv("SDL_VIDEODRIVER", "x11", 1) == 0;

// Where the run with the other seed stops: the first turn has spawned its
// enemies and loot, which the seed places.
constexpr const char* kOtherSeedUntil = "turn 0 played";
// The checkpoint whose frame is the battle's picture.
constexpr const char* kBattleFrameAt = "turn 0 played";

const std::string kSourceRoot = std::string(RUNNER_TEST_DATA_DIR) + "/../..";
const std::string kGolden = kSourceRoot + "/tests/tools/playthrough/golden/playthrough.txt";
const std::string kImages = kSourceRoot + "/docs/images";

// The lines of the console that start with "Error".
std::string ErrorLines(const std::string& console) {
  std::istringstream lines(console);
  std::string line, errors;
  while (std::getline(lines, line))
    if (line.rfind("Error", 0) == 0) errors += line + "\n";
  return errors;
}

// A child process forked from the game as it stands plays the script with
// the seed; its checkpoints (or its failure) come back through a pipe. Its
// frames are not drawn (the fixture's dropping goes on there): nothing reads
// them, and the game's events run as in a drawn step.
struct ChildRun {
  pid_t pid = -1;
  int out = -1;
};

ChildRun StartChild(uint32_t seed, const char* stopAfter = "") {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  // The sound's decoding threads are parked while the process forks: a lock
  // one of them held at that moment would stay held in the child, which has
  // none of them, and its first sound tick would wait on it forever.
  DecodingThreadPool* decoding = Engine::GetDecodingThreadPool();
  if (decoding != nullptr) decoding->SuspendAll();
  const pid_t pid = ::fork();
  if (decoding != nullptr && pid != 0) decoding->ResumeAll();
  if (pid == 0) {
    ::close(fds[0]);
    std::string text;
    {
      playthrough::Options options;
      options.seed = seed;
      options.stopAfter = stopAfter;
      options.afterStep = [] { StartedBundle::Mix(); };
      options.captureFrames = false;
      playthrough::Driver driver(options);
      text = driver.Run() ? driver.Checkpoints() : "failed: " + driver.Failure();
      // The game read back pixels that were not drawn: what it went on with
      // is no run of the game.
      if (GLUnread_ReadFailed()) text = "failed: a read of pixels that were not drawn\n" + text;
    }
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  return {pid, fds[0]};
}

std::string Finish(const ChildRun& child) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(child.out, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(child.out);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    text += "\n(the child ended with status " + std::to_string(status) + ")";
  return text;
}

// An actor of the battle as the frame should show it: its box in room units
// and its art's colour (0xRRGGBB) as the instance's blend tints it (a hit
// tints the character's next frame red), and how far a channel may stray
// when tinted (the blend's product is rounded on the way).
struct PtActor {
  double left, top, right, bottom;
  uint32_t colour;
  int tolerance = 0;
};

// A 0xRRGGBB colour multiplied by a blend colour as the game writes it
// (0xBBGGRR).
uint32_t PtTinted(uint32_t colour, uint32_t blend) {
  const auto channel = [](uint32_t art, uint32_t tint) { return (art * tint + 127) / 255; };
  return channel(colour >> 16 & 0xff, blend & 0xff) << 16 |
         channel(colour >> 8 & 0xff, blend >> 8 & 0xff) << 8 | channel(colour & 0xff, blend >> 16 & 0xff);
}

// The placeholder colour of the sprite an instance shows, from the
// manifest's entry whose expanded names include the shown one.
uint32_t ArtColourOf(const manifest::Manifest& game, CInstance* instance) {
  const QJRValue shown =
      Builtin("sprite_get_name", {QJMemberGet(AsObject(instance), QJMemberName("sprite_index").Id())});
  const std::string name = shown.Kind() == VALUE_STRING ? RValue_StringText(&shown) : "";
  for (const manifest::SpriteEntry& sprite : game.sprites)
    for (const std::string& size : sprite.sizes)
      if (name == sprite.name + "_" + size) return sprite.art.colour;
  ADD_FAILURE() << "no art for " << name;
  return 0;
}

PtActor ActorOf(const manifest::Manifest& game, CInstance* instance) {
  const auto edge = [&](const char* name) {
    return QJMemberGet(AsObject(instance), QJMemberName(name).Id()).asReal();
  };
  const uint32_t blend = uint32_t(edge("image_blend")) & 0xffffff;
  return {edge("bbox_left"),
          edge("bbox_top"),
          edge("bbox_right"),
          edge("bbox_bottom"),
          PtTinted(ArtColourOf(game, instance), blend),
          blend == 0xffffff ? 0 : 2};
}

// The frame's pixels inside the actor's box (mapped through the view, the
// frame being the surface halved) that have its art's colour.
int PixelsInColour(const playthrough::Frame& frame, const PtActor& actor, double viewX, double viewY,
                   double framePerRoom) {
  const int left = int(std::ceil((actor.left - viewX) * framePerRoom)),
            right = int(std::floor((actor.right - viewX) * framePerRoom)),
            top = int(std::ceil((actor.top - viewY) * framePerRoom)),
            bottom = int(std::floor((actor.bottom - viewY) * framePerRoom));
  int coloured = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, frame.height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, frame.width); ++x) {
      const uint8_t* p = &frame.rgba[(size_t(y) * frame.width + x) * 4];
      const auto near = [&](uint8_t value, int shift) {
        return std::abs(int(value) - int(actor.colour >> shift & 0xff)) <= actor.tolerance;
      };
      coloured += near(p[0], 16) && near(p[1], 8) && near(p[2], 0) ? 1 : 0;
    }
  return coloured;
}

// The battle's actors as the frame of a checkpoint should show them: the
// view that frame shows, the day character, and the enemies wholly in view.
struct PtBattleActors {
  double viewX = 0, viewY = 0, framePerRoom = 0;
  PtActor character{};
  std::vector<PtActor> enemies;
};

PtBattleActors BattleActorsNow(const manifest::Manifest& game) {
  PtBattleActors actors;
  const QJRValue camera = Builtin("view_get_camera", {0.0});
  actors.viewX = Builtin("camera_get_view_x", {camera}).asReal();
  actors.viewY = Builtin("camera_get_view_y", {camera}).asReal();
  const double viewW = Builtin("camera_get_view_width", {camera}).asReal();
  const double viewH = Builtin("camera_get_view_height", {camera}).asReal();
  actors.framePerRoom = GR_Surface_Get_Width(g_ApplicationSurface) / viewW / 2;
  const QJRValue pair(QJMemberGet(g_pGlobal, QJMemberName("instance_players").Id())[0]);
  CInstance* day = CInstance::Find(QJRValue(pair[0]).asInt32());
  if (day != nullptr) actors.character = ActorOf(game, day);
  const int enemy = Object_Find("obj_inimigo");
  for (CInstance* found : playthrough::InstancesOf("obj_inimigo")) {
    if (QJMemberGet(AsObject(found), QJMemberName("object_index").Id()).asReal() != enemy)
      continue;  // a compartment
    const PtActor actor = ActorOf(game, found);
    if (actor.left >= actors.viewX && actor.right <= actors.viewX + viewW && actor.top >= actors.viewY &&
        actor.bottom <= actors.viewY + viewH)
      actors.enemies.push_back(actor);
  }
  return actors;
}

// The booted game played through three times side by side: here with seed
// 1 (checked against the golden file and the stored frames), in a forked
// copy with seed 1 again (the same checkpoints byte for byte) and in one
// with seed 2 through the first turn (another spawn). Here the frames the
// run reads (the four pictures, the timed popup frames) are drawn, the rest
// dropped as the fixture drops a case's; watched in a window, every one.
TEST_F(StartedBundle, PlaythroughFromTheBootToTheThanksScreenMatchesItsGoldenFile) {
  ASSERT_EQ(kPlaythroughOneRenderThread, 0);
  if (kPlaythroughWindow) DrawFrames();
  const ChildRun again = StartChild(1), other = StartChild(2, kOtherSeedUntil);
  ASSERT_GT(again.pid, 0);
  ASSERT_GT(other.pid, 0);
  const bool update = std::getenv("PLAYTHROUGH_UPDATE") != nullptr;
  runner_test::ConsoleCapture console;
  playthrough::Options options;
  options.seed = 1;
  options.afterStep = [] { StartedBundle::Mix(); };
  if (update) options.framesDir = kImages;
  PtBattleActors battleActors;
  // The battle's art of the texture size the game does not run at: a
  // player's machine set to one size never loads the other's group.
  std::string otherSizeGroup;
  double otherSizeStatus = -1;
  options.onCheckpoint = [&](const std::string& name) {
    if (name != kBattleFrameAt) return;
    battleActors = BattleActorsNow(*m);
    otherSizeGroup = Global("ram_texture_size").asReal() == 0 ? "txg_2k_caatinga" : "txg_1k_caatinga";
    otherSizeStatus = Builtin("texturegroup_get_status", {otherSizeGroup.c_str()}).asReal();
  };
  options.window = kPlaythroughWindow;
  if (!kPlaythroughWindow) {
    options.drawFrames = [] { DrawFrames(); };
    options.dropFrames = [] { DropFrames(); };
  }
  playthrough::Driver driver(options);
  const bool played = driver.Run();
  std::printf("playthrough: %d drawn steps\n", driver.DrawnSteps());
  // The planning screen's popups blur everything below them: each such
  // frame is one filter pass (and its copy back) over the whole picture.
  EXPECT_FALSE(driver.PopupFrames().empty());
  for (const playthrough::PopupFrame& popup : driver.PopupFrames()) {
    std::printf("playthrough: planning frame with a popup open: %.1f ms, %lld filter passes\n",
                popup.milliseconds, static_cast<long long>(popup.filterPasses));
    EXPECT_EQ(popup.filterPasses, 1) << "the popup's blur did not run";
  }
  ASSERT_TRUE(played) << driver.Failure() << "\n" << driver.Checkpoints();
  EXPECT_EQ(ErrorLines(console.Text()), "");
  if (update) {
    fs::create_directories(fs::path(kGolden).parent_path());
    std::ofstream(kGolden, std::ios::binary) << driver.Checkpoints();
  }
  EXPECT_EQ(driver.Checkpoints(), ReadText(kGolden));
  EXPECT_EQ(otherSizeStatus, 0) << otherSizeGroup << " was loaded in the battle";
  ASSERT_EQ(driver.Frames().size(), 4u);
  for (const playthrough::Frame& frame : driver.Frames()) {
    SCOPED_TRACE(frame.name);
    playthrough::Frame stored;
    ASSERT_TRUE(playthrough::ReadFramePng(kImages + "/" + frame.name + ".png", stored));
    const double difference = playthrough::MeanChannelDifference(frame, stored);
    std::printf("playthrough: %s differs from its stored picture by %.3f a channel\n", frame.name.c_str(),
                difference);
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, 2.0);
    if (frame.name != "playthrough-battle") continue;
    // The README's picture shows the battle's actors: inside the day
    // character's box and inside the box of an enemy in view, hundreds of
    // pixels have the colour of their art as the game tints it (an enemy may stand half behind
    // scenery drawn over it; its head alone is some 800 pixels).
    const PtBattleActors& a = battleActors;
    constexpr int kShownArtPixels = 400;
    EXPECT_GE(PixelsInColour(frame, a.character, a.viewX, a.viewY, a.framePerRoom), kShownArtPixels);
    EXPECT_FALSE(a.enemies.empty());
    int best = 0;
    for (const PtActor& enemy : a.enemies)
      best = std::max(best, PixelsInColour(frame, enemy, a.viewX, a.viewY, a.framePerRoom));
    EXPECT_GE(best, kShownArtPixels) << a.enemies.size() << " enemies in view";
  }
  const std::string sameSeed = Finish(again), otherSeed = Finish(other);
  EXPECT_EQ(sameSeed, driver.Checkpoints());
  EXPECT_EQ(otherSeed.rfind("failed", 0), std::string::npos) << otherSeed;
  const std::string& all = driver.Checkpoints();
  const size_t end = all.find(std::string("\n") + kOtherSeedUntil + ":");
  ASSERT_NE(end, std::string::npos);
  const std::string sameStretch = all.substr(0, all.find('\n', end + 1) + 1);
  EXPECT_NE(otherSeed, sameStretch) << otherSeed;
}

}  // namespace
