// Arbitrary bytes as a whole game data file: its SEQN chunk (or, without
// one, the bytes themselves as the chunk) through the chunk loader, the
// first entry's record read again as a sprite's embedded sequence, then the
// binding of event functions. Every offset is checked against the image.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceBase.h"
#include "Files/Sequence/SequenceLoad.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SpriteSequence.h"
#include "tests/Files/Code/ObjectSweepForTest.h"
#include "tools/gamedata/ChunkFind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  SequenceBase_ResetCounters();
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  uint32_t length = uint32_t(size);
  uint8_t* chunk = gamedata::FindChunk(image, "SEQN", &length);
  if (chunk == nullptr || !Wad_InImage(chunk, length)) {
    chunk = image.data();
    length = uint32_t(size);
  }
  Sequence_Load(chunk, length, image.data());
  Sequence_Prepare();
  // The same record as a sprite carries it.
  if (length >= 12) {
    uint8_t* record = nullptr;
    if (Wad_Pointer(ReadU32LE(chunk + 8), 4, record) && record != nullptr) {
      CSequence* own = SpriteSequence_Load(record);
      float x = 0, y = 0, position = 0;
      SpriteSequence_Origin(own, &x, &y);
      SpriteSequence_FramePosition(own, 1.5f, &position);
      SpriteSequence_KeyframeCount(own);
      SpriteSequence_Free(own);
    }
  }
  FINALIZE_Sequence_Main();
  Wad_SetImage(nullptr, 0);
  SweepUnreachableForTest();
  g_SequenceManager.trackMap.Reset();
  return 0;
}
