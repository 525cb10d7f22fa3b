// Sprites whose frames are a sequence: a sprite element's own head moves by
// the sprite's speed and the sequence's loop mode, and shows the frame of
// the sequence's frames track; instances animating such a sprite raise the
// message events their head crosses, under their layer element's id.
#include "Files/Instance/Room.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Room/LayerSeams.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/SpriteSequence.h"
#include "Files/SequenceRoom/SequenceEvents.h"
#include "Files/SequenceRoom/SequenceRoom.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Step/StepHooks.h"

namespace {

bool AdvanceSpriteSequence(CLayerSpriteElement* element, CSprite* sprite, float scale) {
  CSequence* sequence = sprite != nullptr ? sprite->i_sequence : nullptr;
  if (element == nullptr || sequence == nullptr) return false;
  const float before = element->m_sequencePos;
  // A per-second speed without a frame rate has no step to take.
  if (scale != 0)
    element->m_sequencePos +=
        sprite->i_playbackSpeed / scale * element->m_sequenceDir * element->m_imageSpeed;
  bool reachedEnd = false;
  bool wrapped = false;
  HandleSequenceWrapping(sequence, element->m_sequencePos, element->m_sequenceDir, reachedEnd, wrapped);
  if (CSequenceSpriteFramesTrack* frames = SpriteSequence_FramesTrack(sequence)) {
    IKeyframeStore* keys = frames->getKeyframes();
    CKeyFrameStore<CSpriteFramesTrackKey>* store =
        keys != nullptr ? keys->As<CSpriteFramesTrackKey>() : nullptr;
    if (store != nullptr && store->getKeyframeCount() > 0) {
      Keyframe<CSpriteFramesTrackKey>* keyframe =
          store->GetKeyframeAtFrame(element->m_sequencePos, sequence->length);
      CSpriteFramesTrackKey* key = keyframe != nullptr ? keyframe->First() : nullptr;
      element->m_imageIndex = key != nullptr ? float(key->imageIndex) : -1.0f;
    }
  }
  HandleSpriteMessageEvents(sequence, element->m_id, scale, sprite->i_playbackSpeed, element->m_sequenceDir,
                            before, element->m_sequencePos);
  return true;
}

void InstanceSpriteMessages(CInstance* instance, CSequence* sequence, double fps, float speed,
                            float direction, float lastPosition, float position) {
  if (Run_Room == nullptr || instance == nullptr) return;
  CLayerInstanceElement** element = Run_Room->m_InstanceElementLookup.Find(instance->i_id);
  if (element == nullptr || *element == nullptr) return;
  HandleSpriteMessageEvents(sequence, (*element)->m_id, fps, speed, direction, lastPosition, position);
}

}  // namespace

void SequenceRoom_InstallSpriteSequences() {
  LayerSeams layers = Layer_Seams();
  layers.advanceSpriteSequence = AdvanceSpriteSequence;
  Layer_SetSeams(&layers);
  Step_SpriteSequenceMessageHook() = InstanceSpriteMessages;
}
