// Arbitrary bytes as an ACRV chunk whose image is the chunk itself, so every
// record, name and point offset is checked against it; the same bytes as an
// embedded curve record; then every channel that loaded is evaluated, which
// builds its cache with whatever type and iterations the bytes give.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

void EvaluateAll(CAnimCurve* curve) {
  if (curve == nullptr) return;
  for (CAnimCurveChannel* channel : curve->channels) {
    for (float x : {-1.0f, 0.0f, 0.3f, 1.0f}) channel->Evaluate(x);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  if (AnimCurve_Load(image.data(), uint32_t(size), image.data())) {
    for (CAnimCurve* curve : g_AnimCurveManager.curves) EvaluateAll(curve);
  }
  uint8_t* position = image.data();
  EvaluateAll(SequenceRealCurve_Load(&position, image.data(), false));
  g_AnimCurveManager.Clear();
  Wad_SetImage(nullptr, 0);
  SweepUnreachableForTest();
  return 0;
}
