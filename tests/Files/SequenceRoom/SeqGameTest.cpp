// A writer-made game drawing sequences and a text element, played headless
// by the runner program linked with its compiled code (seq_game/): a red
// sprite on a graphic track moved by its position track, a clip mask showing
// a green subject only where its mask drew, and a wrapped text element kept
// inside its frame, read back from the application surface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Graphics/ImageWriters.h"
#include "tests/Files/SequenceRoom/seq_game/SeqGame.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SequenceWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace {

namespace fs = std::filesystem;
using namespace seq_game;

// A 64 x 32 page: a red 16 x 16 square, a white 16 x 16 mask beside it and a
// green 32 x 32 subject.
std::vector<uint8_t> PagePng() {
  std::vector<uint32_t> pixels(64 * 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      uint32_t& p = pixels[size_t(y) * 64 + size_t(x)];
      if (x < 16 && y < 16) p = 0xFF0000FFu;
      if (x >= 16 && x < 32 && y < 16) p = 0xFFFFFFFFu;
      if (x >= 32) p = 0xFF00FF00u;
    }
  std::vector<uint8_t> png;
  PNG_Encode32(png, pixels.data(), 64, 32);
  return png;
}

gamedata::SequenceTrackSpec GraphicTrack(const char* name, int sprite, float length) {
  gamedata::SequenceTrackSpec track;
  track.kind = "GMGraphicTrack";
  track.name = name;
  gamedata::SequenceKeyframeSpec key;
  key.key = 0;
  key.length = length;
  gamedata::SequenceKeySpec channel;
  channel.index = sprite;
  key.channels = {channel};
  track.keyframes = {key};
  return track;
}

std::vector<uint8_t> WriteSeqGame() {
  gamedata::GameDataWriter writer;
  gamedata::HeaderSpec header = gamedata::GameHeader("SeqGame", "Seq Game", kWidth, kHeight, 1);
  gamedata::WriteHeader(writer, header);
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  const std::vector<gamedata::Label> entries =
      gamedata::WriteOnePage(writer,
                             {gamedata::WholeEntry(0, 0, 16, 16), gamedata::WholeEntry(16, 0, 16, 16),
                              gamedata::WholeEntry(32, 0, 32, 32)},
                             64, 32, PagePng());
  gamedata::WriteSprites(
      writer,
      {gamedata::OneFrameSprite("spr_red", 16, 16, 0), gamedata::OneFrameSprite("spr_mask", 16, 16, 1),
       gamedata::OneFrameSprite("spr_green", 32, 32, 2)},
      entries);
  gamedata::ObjectSpec probe;
  probe.name = "obj_seq_probe";
  probe.events = {{8, 64, kProbeGui}};
  gamedata::ObjectListSpec objects;
  objects.objects = {probe};
  gamedata::WriteObjects(writer, objects, 15);

  // seq_move: the red sprite moved from (0, 0) to (120, 0) over 60 frames at
  // 30 frames a second, in a 60-step game.
  gamedata::SequenceSpec move;
  move.name = "seq_move";
  move.length = 60;
  move.playbackSpeed = 30;
  gamedata::SequenceTrackSpec mover = GraphicTrack("spr_red", 0, 60);
  gamedata::SequenceTrackSpec position;
  position.kind = "GMRealTrack";
  position.name = "position";
  position.builtin = 14;
  position.interpolation = 1;
  for (const auto& [at, x] : {std::pair{0.0f, 0.0f}, std::pair{60.0f, 120.0f}}) {
    gamedata::SequenceKeyframeSpec keyframe;
    keyframe.key = at;
    gamedata::SequenceKeySpec value;
    value.value = x;
    keyframe.channels = {value};
    position.keyframes.push_back(keyframe);
  }
  mover.subTracks = {position};
  move.tracks = {mover};

  // seq_clip: the green subject shown only where the 16 x 16 mask drew.
  gamedata::SequenceSpec clip;
  clip.name = "seq_clip";
  clip.length = 60;
  gamedata::SequenceTrackSpec mask;
  mask.kind = "GMClipMask_Mask";
  mask.name = "mask";
  mask.subTracks = {GraphicTrack("spr_mask", 1, 60)};
  gamedata::SequenceTrackSpec subject;
  subject.kind = "GMClipMask_Subject";
  subject.name = "subject";
  subject.subTracks = {GraphicTrack("spr_green", 2, 60)};
  gamedata::SequenceTrackSpec clipMask;
  clipMask.kind = "GMClipMaskTrack";
  clipMask.name = "clip";
  clipMask.subTracks = {mask, subject};
  clip.tracks = {clipMask};
  gamedata::WriteSequences(writer, {move, clip});

  gamedata::RoomSpec room;
  room.name = "rm_seq";
  room.width = kWidth;
  room.height = kHeight;
  room.speed = 60;
  gamedata::RoomInstanceSpec placed;
  placed.id = 100001;
  placed.objectIndex = 0;
  room.instances = {placed};
  room.creationOrder = {100001};
  gamedata::LayerSpec assets = gamedata::AssetLayer(2, 100, {});
  gamedata::LayerSequenceSpec moving;
  moving.name = "el_move";
  moving.sequenceIndex = 0;
  moving.x = kMoverX;
  moving.y = kMoverY;
  gamedata::LayerSequenceSpec clipped;
  clipped.name = "el_clip";
  clipped.sequenceIndex = 1;
  clipped.x = kClipX;
  clipped.y = kClipY;
  assets.sequences = {moving, clipped};
  gamedata::LayerTextSpec text;
  text.name = "el_text";
  text.x = kTextX;
  text.y = kTextY;
  text.text = "words that wrap past a narrow frame and keep going";
  text.frameWidth = kFrameWidth;
  text.frameHeight = kFrameHeight;
  text.wrap = true;
  assets.texts = {text};
  room.layers = {gamedata::InstanceLayer(1, 0, {100001}), assets,
                 gamedata::ColourLayer(3, 1000, kBackground)};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

TEST(SeqGame, SequencesAndATextElementDrawWhereTheirTracksAndFramesSay) {
  const fs::path dir = fs::temp_directory_path() / ("seq_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  ASSERT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), WriteSeqGame()));
  const runner_test::RunResult run = runner_test::PlayHeadless(
      RUNNER_SEQUENCE_GAME_EXE, (dir / "game.ios").string(), (dir / "data").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string prefix = kPrefix;
  const uint32_t background = kBackground & 0xFFFFFFu;
  char line[64];
  // After 30 steps the head is at 15 frames: the sprite has moved 30 pixels.
  std::snprintf(line, sizeof line, "(138, 58) %06x\n", 0x0000FFu);
  EXPECT_NE(run.output.find(prefix + line), std::string::npos) << run.output;
  std::snprintf(line, sizeof line, "(120, 58) %06x\n", background);
  EXPECT_NE(run.output.find(prefix + line), std::string::npos) << run.output;
  // The subject shows inside the mask, not outside it.
  std::snprintf(line, sizeof line, "(308, 58) %06x\n", 0x00FF00u);
  EXPECT_NE(run.output.find(prefix + line), std::string::npos) << run.output;
  std::snprintf(line, sizeof line, "(324, 74) %06x\n", background);
  EXPECT_NE(run.output.find(prefix + line), std::string::npos) << run.output;
  // The wrapped text drew something, and nothing past its frame.
  const size_t at = run.output.find(prefix + "text pixels ");
  ASSERT_NE(at, std::string::npos) << run.output;
  int count = 0, right = 0, bottom = 0;
  ASSERT_EQ(
      std::sscanf(run.output.c_str() + at, "seq: text pixels %d right %d bottom %d", &count, &right, &bottom),
      3);
  EXPECT_GT(count, 0);
  EXPECT_LE(right, kTextX + kFrameWidth + 1);
  EXPECT_LE(bottom, kTextY + kFrameHeight + 1);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
