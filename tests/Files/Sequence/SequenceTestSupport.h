// The sequence suites' fixture: fresh counters and empty sequence, instance,
// curve and track tables for each case, and the SEQN chunk loaded from the
// game data writer's bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceLoad.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/SequenceWriter.h"

// Runs one path from specs to loaded tables. Write turns the specs into file bytes held in m_image
// and sets them as the current image, LoadImage finds the chunks in those same bytes and hands
// them to the registered loaders, and Load does both. The bytes are a member because raw pointers
// into them are handed out, so they must outlive the call that wrote them. The free functions
// below fill in specs for Write and list the loaded tracks.
class SequenceTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    SequenceBase_ResetCounters();
    // Has to run before LoadImage, which looks its loaders up by chunk tag.
    Sequence_Init();
  }
  void TearDown() override {
    FINALIZE_Sequence_Main();
    // Detached here because m_image is destroyed with the fixture, after TearDown.
    Wad_SetImage(nullptr, 0);
    ObjectTest::TearDown();
    // Comes after the base teardown, so tracks still registered at that point do not carry over
    // into the next case.
    g_SequenceManager.trackMap.Reset();
  }

  // Writes the sequences (and curves, first) and makes the file the image.
  void Write(const std::vector<gamedata::SequenceSpec>& sequences,
             const std::vector<gamedata::CurveSpec>& curves = {}) {
    gamedata::GameDataWriter writer;
    if (!curves.empty()) gamedata::WriteAnimCurves(writer, curves);
    gamedata::WriteSequences(writer, sequences);
    m_image = writer.Finish();
    // Assigning m_image drops the bytes of an earlier Write, so the pointer and size are set again
    // each time.
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  }
  // Loads the image's chunks through the loaders Sequence_Init registers.
  bool LoadImage() {
    uint32_t length = 0;
    // Write leaves the curve chunk out when it gets no curves, so its absence is not a failure. If
    // present, it is loaded before the sequences.
    if (uint8_t* curves = gamedata::FindChunk(m_image, "ACRV", &length)) {
      EXPECT_EQ(FindChunkLoader(ChunkTag("ACRV"))(curves, length, m_image.data()), ChunkResult::Loaded);
    }
    uint8_t* chunk = gamedata::FindChunk(m_image, "SEQN", &length);
    EXPECT_NE(chunk, nullptr);
    // A refused sequence chunk comes back as false, so a case can expect it; a refused curve chunk
    // is recorded as a failure above.
    return FindChunkLoader(ChunkTag("SEQN"))(chunk, length, m_image.data()) == ChunkResult::Loaded;
  }
  bool Load(const std::vector<gamedata::SequenceSpec>& sequences,
            const std::vector<gamedata::CurveSpec>& curves = {}) {
    Write(sequences, curves);
    return LoadImage();
  }
  CSequence* Seq(int id) { return g_SequenceManager.GetSequenceFromID(id); }

  std::vector<uint8_t> m_image;
};

// Builders of specs.
inline gamedata::SequenceKeySpec IndexKey(int32_t channel, int32_t index) {
  // The value stays at the spec's default, as the index does in ValueKey.
  gamedata::SequenceKeySpec key;
  key.channel = channel;
  key.index = index;
  return key;
}
inline gamedata::SequenceKeySpec ValueKey(int32_t channel, float value) {
  gamedata::SequenceKeySpec key;
  key.channel = channel;
  key.value = value;
  return key;
}
inline gamedata::SequenceKeyframeSpec Frame(float key, float length,
                                            std::vector<gamedata::SequenceKeySpec> keys) {
  gamedata::SequenceKeyframeSpec frame;
  frame.key = key;
  frame.length = length;
  frame.channels = std::move(keys);
  return frame;
}
inline gamedata::SequenceTrackSpec Track(const char* kind, const char* name,
                                         std::vector<gamedata::SequenceKeyframeSpec> keyframes = {}) {
  gamedata::SequenceTrackSpec track;
  track.kind = kind;
  track.name = name;
  track.keyframes = std::move(keyframes);
  return track;
}
inline gamedata::SequenceSpec Sequence(const char* name,
                                       std::vector<gamedata::SequenceTrackSpec> tracks = {}) {
  gamedata::SequenceSpec sequence;
  sequence.name = name;
  sequence.tracks = std::move(tracks);
  return sequence;
}

// The top-level tracks of a sequence in file order.
inline std::vector<CSequenceBaseTrack*> Tracks(const CSequence* sequence) {
  std::vector<CSequenceBaseTrack*> list;
  // Follows next alone, so sub-tracks are left out, and a sequence without tracks gives an empty
  // list.
  for (CSequenceBaseTrack* t = sequence->firstTrack; t != nullptr; t = t->next) list.push_back(t);
  return list;
}
