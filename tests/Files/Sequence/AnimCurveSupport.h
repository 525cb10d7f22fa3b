// The curve suites' fixture: a fresh counter and curve table for each case,
// and the ACRV chunk loaded from the game data writer's bytes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/AnimCurveProperties.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tools/gamedata/AnimCurveWriter.h"

class AnimCurveTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    SequenceBase_ResetCounters();
    g_AnimCurveManager.Clear();
  }
  void TearDown() override {
    g_AnimCurveManager.Clear();
    Wad_SetImage(nullptr, 0);
    ObjectTest::TearDown();
  }

  // Writes the curves as the file's only chunk and makes the file the image;
  // the chunk's data starts at byte 16.
  void Write(const std::vector<gamedata::CurveSpec>& curves) {
    gamedata::GameDataWriter writer;
    gamedata::WriteAnimCurves(writer, curves);
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  }
  uint8_t* ChunkData() { return m_image.data() + 16; }
  uint32_t ChunkLength() { return ReadU32LE(m_image.data() + 12); }
  // Loads the image's chunk through the loader Sequence_Init registers.
  ChunkResult LoadImage() {
    Sequence_Init();
    EXPECT_EQ(ReadU32LE(m_image.data() + 8), ChunkTag("ACRV"));
    return FindChunkLoader(ChunkTag("ACRV"))(ChunkData(), ChunkLength(), m_image.data());
  }
  ChunkResult Load(const std::vector<gamedata::CurveSpec>& curves) {
    Write(curves);
    return LoadImage();
  }
  void Patch(size_t at, uint32_t word) {
    for (int i = 0; i < 4; ++i) m_image[at + size_t(i)] = uint8_t(word >> (8 * i));
  }

  // A channel of (x, value) points made as scripts make them.
  static CAnimCurveChannel* Channel(int type, int iterations, std::vector<std::pair<float, float>> xy) {
    auto* channel = new CAnimCurveChannel();
    channel->type = type;
    channel->iterations = iterations;
    for (const auto& [x, value] : xy) {
      auto* point = new CCurvePoint();
      point->x = x;
      point->value = value;
      channel->points.push_back(point);
    }
    return channel;
  }

  std::vector<uint8_t> m_image;
};

inline gamedata::CurveSpec Curve(const char* name, std::vector<gamedata::CurveChannelSpec> channels) {
  gamedata::CurveSpec spec;
  spec.name = name;
  spec.channels = std::move(channels);
  return spec;
}

inline gamedata::CurveChannelSpec ChannelSpec(const char* name, int type,
                                              std::vector<gamedata::CurvePointSpec> points) {
  gamedata::CurveChannelSpec spec;
  spec.name = name;
  spec.type = type;
  spec.points = std::move(points);
  return spec;
}
