// The sequence, sequence-element and text-element built-ins with random
// arguments (small integers, so ids often name the elements, sequences and
// layers made before; earlier results come back as arguments, so sequence
// and instance structs reach the calls that take them), then a step and a
// drawn frame of every sequence and text element into a batch that keeps
// the vertices. Script errors are answers; everything is reset per input.
//
// Input: per call a byte choosing the built-in, a byte for the argument
// count (0 to 6) and the arguments; at most 12 calls.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/GameTimer.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Resource/SequenceBuiltins.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/RoomDraw/LayerDraw.h"
#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceBase.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/SequenceRoom/SequenceRoom.h"
#include "fuzz/function/BuiltinFuzzInput.h"

namespace {

class KeepingBackEnd : public NullGraphicsBackEnd {
 public:
  void* AllocVerts(int, void*, int format, int count) override {
    m_vertices.assign(size_t(format) * size_t(count), 0);
    return m_vertices.data();
  }

 private:
  std::vector<uint8_t> m_vertices;
};

bool HasPrefix(const char* name, const char* prefix) {
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

std::vector<int> Setup() {
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  CLayerManager::InitLayerFunctions();
  InitSequenceFunctions();
  static KeepingBackEnd backEnd;
  Graphics_SetBackEnd(&backEnd);
  LayerDraw_Reset();
  g_GameTimer.SetFrameRate(60);
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i) {
    const char* name = the_functions[i].f_name;
    if (name != nullptr && (HasPrefix(name, "layer_sequence_") || HasPrefix(name, "layer_text_") ||
                            HasPrefix(name, "sequence_")))
      targets.push_back(i);
  }
  return targets;
}

template <typename Track, typename Key>
Track* KeyedTrack(void (*fill)(Key*)) {
  auto* track = new Track();
  auto* map = new ChannelMap<Key>();
  auto* key = new Key();
  key->channel = 0;
  fill(key);
  map->Insert(0, key);
  track->keyframeStore->AddKeyframeCommon(0, 30, false, false, map);
  return track;
}

// A sequence with a graphic track, a text track and a clip mask, so the
// draw below walks every kind it knows.
void MakeSequence() {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  sequence->name = "seq";
  sequence->length = 30;
  sequence->AddTrack(
      KeyedTrack<CSequenceGraphicTrack, CGraphicTrackKey>([](CGraphicTrackKey* k) { k->spriteIndex = 0; }));
  sequence->AddTrack(KeyedTrack<CSequenceTextTrack, CTextTrackKey>([](CTextTrackKey* k) {
    k->text = "text in a sequence";
    k->wrap = true;
  }));
  auto* clip = new CSequenceClipMaskTrack();
  auto* mask = new CSequenceClipMask_MaskTrack();
  mask->AddTrack(
      KeyedTrack<CSequenceGraphicTrack, CGraphicTrackKey>([](CGraphicTrackKey* k) { k->spriteIndex = 1; }));
  auto* subject = new CSequenceClipMask_SubjectTrack();
  subject->AddTrack(KeyedTrack<CSequenceSequenceTrack, CSequenceTrackKey>([](CSequenceTrackKey* k) {
    k->sequenceIndex = 0;  // itself: never drawn inside itself
  }));
  clip->AddTrack(mask);
  clip->AddTrack(subject);
  sequence->AddTrack(clip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Setup();
  SequenceBase_ResetCounters();
  CLayerManager::Init();
  SequenceRoom_Init();
  auto room = std::make_unique<CRoom>();
  Run_Room = room.get();
  CLayer* layer = CLayerManager::AddLayer(room.get(), 0, "l");
  MakeSequence();
  CLayerTextElement* text = CLayerManager::GetNewTextElement();
  text->m_pText = qj_strdup("a text element that wraps");
  text->m_wrap = true;
  text->m_frameW = 10;
  text->m_frameH = 4;
  CLayerManager::AddNewElement(room.get(), layer, text, true);
  Input input(data, size);
  {
    std::vector<QJRValue> results;  // earlier answers, reused as arguments
    for (int call = 0; call < 12; ++call) {
      const uint8_t choice = input.Byte();
      if (choice == 0xFF) break;
      const int index = targets[choice % targets.size()];
      const int count = input.Byte() % 7;
      std::vector<QJRValue> arguments;
      for (int i = 0; i < count; ++i) {
        const uint8_t pick = input.Byte();
        if (pick % 4 == 0 && !results.empty()) {
          arguments.push_back(results[size_t(pick / 4) % results.size()]);
        } else if (pick % 4 == 1) {
          arguments.push_back(Argument(input, 0));
        } else if (pick % 4 == 2) {
          arguments.push_back(QJRValue("l"));
        } else {
          arguments.push_back(QJRValue(double(pick % 7) - 1));
        }
      }
      std::vector<RValue*> pointers;
      for (QJRValue& argument : arguments) pointers.push_back(&argument);
      QJRValue result;
      try {
        QJKZL_CallLegacyFunction(nullptr, nullptr, result, count, index, pointers.data());
      } catch (const QJKZLException&) {
      }
      if (results.size() < 8) results.push_back(result);
      if (g_SeqStack.count != 0) __builtin_trap();
    }
    try {
      UpdateInstancesForRoom(room.get());
    } catch (const QJKZLException&) {
    }
    const float rect[4] = {0, 0, 1024, 768};
    for (CLayer* l = room->m_pLayersFirst; l != nullptr; l = l->m_pNext) {
      for (CLayerElementBase* e = l->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
        if (e->m_type != eLayerElementType_Sequence && e->m_type != eLayerElementType_Text) continue;
        if (ElementDrawer drawer = LayerDraw_Drawer(e->m_type)) {
          try {
            drawer(rect, l, e);
          } catch (const QJKZLException&) {
          }
        }
        if (g_SeqStack.count != 0) __builtin_trap();
      }
    }
  }
  g_SequenceManager.Clean();
  CLayerManager::CleanRoomLayers(room.get());
  Run_Room = nullptr;
  room.reset();
  CLayerManager::Close();
  g_SequenceManager.trackMap.Reset();
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
