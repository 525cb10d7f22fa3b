// Arbitrary bytes as a TMLN chunk whose image is the chunk itself, so every
// record, name and event offset is checked against it; then the moment
// operations on whatever loaded.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/TimeLine/TimeLineTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  TimeLine_Init();
  TimeLine_Load(image.data(), uint32_t(size), image.data());
  TimeLine_Prepare();
  std::vector<int> listed;
  TimeLine_List(listed);
  for (int index : listed) {
    TimeLine_Name(index);
    CTimeLine* timeline = TimeLine_Data(index);
    const int count = timeline->GetCount();
    for (int i = 0; i < count; ++i) timeline->GetStep(i);
    timeline->FindLarger(3.5);
    timeline->FindSmaller(3.5);
    timeline->AddMomentScript(3, 1);
    timeline->MakeMomentScript(3, 2);
    if (count > 0) timeline->DeleteMoment(timeline->GetStep(0));
  }
  if (!listed.empty()) TimeLine_Delete(listed.front());
  TimeLine_Init();
  Wad_SetImage(nullptr, 0);
  return 0;
}
