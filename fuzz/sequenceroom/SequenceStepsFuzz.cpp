// Arbitrary bytes as a game data file whose SEQN chunk (or, without one,
// the bytes themselves as the chunk) is loaded, then every sequence read is
// played for 8 steps in each loop mode: the head advanced and wrapped, the
// track tree walked into evaluation nodes (sub-sequences entered, sounds,
// texts and sprites looked up), the crossed message and moment keys queued.
// The sequence stack must be empty after every step.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceBase.h"
#include "Files/Sequence/SequenceLoad.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequenceWalk.h"
#include "Files/SequenceRoom/SequenceEvents.h"
#include "Files/SequenceRoom/TrackUpdate.h"
#include "tests/Files/Code/ObjectSweepForTest.h"
#include "tools/gamedata/ChunkFind.h"

namespace {

constexpr double kFps = 60;
constexpr int kSteps = 8;

void Play(CSequence* sequence, int loopmode) {
  const int saved = sequence->loopmode;
  sequence->loopmode = loopmode;
  CSequenceInstance* instance = g_SequenceManager.GetNewInstance();
  if (instance == nullptr) return;
  instance->sequence = sequence->id;
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  for (int step = 0; step < kSteps; ++step) {
    instance->lastHeadPosition = instance->headPosition;
    SequenceInstance_AdvanceHead(instance, sequence, kFps);
    bool reachedEnd = false;
    bool wrapped = false;
    HandleSequenceWrapping(sequence, instance->headPosition, instance->headDirection, reachedEnd, wrapped);
    instance->wrapped = wrapped;
    {
      SeqStackPush onSequence(sequence);
      HandleUpdateTracks(nullptr, sequence, instance, &instance->activeTracks, instance,
                         instance->headPosition, instance->lastHeadPosition, instance->headDirection,
                         identity, nullptr, sequence->lastTrack, step == 0);
      HandleMessageEvents(instance, sequence, -1, kFps);
      HandleMomentEvents(instance, sequence, kFps);
    }
    if (g_SeqStack.count != 0) std::abort();
  }
  ResetMessageEvents();
  ResetMomentEvents();
  g_SequenceManager.FreeInstance(instance);
  sequence->loopmode = saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  SequenceBase_ResetCounters();
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  uint32_t length = uint32_t(size);
  uint8_t* chunk = gamedata::FindChunk(image, "SEQN", &length);
  if (chunk == nullptr || !Wad_InImage(chunk, length)) {
    chunk = image.data();
    length = uint32_t(size);
  }
  if (Sequence_Load(chunk, length, image.data())) {
    Sequence_Prepare();
    for (size_t id = 0; id < g_SequenceManager.sequences.size(); ++id) {
      CSequence* sequence = g_SequenceManager.GetSequenceFromID(int(id));
      if (sequence == nullptr) continue;
      for (int mode = 0; mode <= 2; ++mode) Play(sequence, mode);
    }
  }
  FINALIZE_Sequence_Main();
  Wad_SetImage(nullptr, 0);
  SweepUnreachableForTest();
  g_SequenceManager.trackMap.Reset();
  return 0;
}
