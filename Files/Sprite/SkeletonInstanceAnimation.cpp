// The animation half of a skeleton instance: tracks selected and mixed,
// frame numbers turned into seconds (forwards, backwards and across a wrap),
// posing, and event keys delivered to the instance being drawn.
#include <cmath>
#include <cstdlib>

#include "Files/Base/Console.h"
#include "Files/Base/GameTimer.h"
#include "Files/Code/Compare.h"
#include "Files/Code/EventData.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Sprite/SkeletonHooks.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/Sprite.h"

// Selects and mixes the animations of a skeleton instance, turns frame numbers into seconds and
// poses the skeleton. An unmixed selection on track 0 or a new image index sets m_dirty. The next
// SetAnimationTransform compares the requested frame and placement with the stored ones, moves the
// animation state by the difference, applies it, then refreshes world transforms and bounds.
// m_lastFrame and m_direction carry over between those calls, so that a frame number passing the
// end of the animation still gives a short step.
SkeletonInstanceHooks g_SkeletonInstanceHooks;
// EventCallback sends event keys to this instance and drops them while it is null;
// ComputeBoundingBox takes the playback speed from its sprite.
CInstance* g_SkeletonDrawInstance = nullptr;

namespace {

const char* OrEmptyText(const char* text) { return text != nullptr ? text : ""; }

// A sprite whose speed type is not 1 supplies its own frames per second; type 1 or a null sprite
// falls back to the game's rate.
float SkeletonFps(const CSprite* sprite) {
  if (sprite != nullptr && sprite->i_playbackSpeedType != 1) return sprite->i_playbackSpeed;
  return float(g_GameTimer.GetFPS());
}

// The game's frames per second, truncated, as the image-index queries count.
int GameFramesPerSecond() { return int(g_GameTimer.GetFPS()); }

void WarnMissing(const char* animation) {
  rel_csol->Output("WARNING: Could not find animation \"%s\"\n", OrEmptyText(animation));
}

}  // namespace

skel::TrackEntry* CSkeletonInstance::Track(int track) const {
  return m_state != nullptr ? m_state->GetCurrent(track) : nullptr;
}

// Returns true only when a selection on track 0 starts with a mix, so false covers failure, other
// tracks and an immediate switch alike. A null name picks the first animation in the data, but on
// track 0 only.
bool CSkeletonInstance::SelectAnimationExt(const char* name, int track, bool loop, CInstance* instance) {
  if (m_data == nullptr || m_state == nullptr) return false;
  const skel::Animation* animation = nullptr;
  if (name == nullptr) {
    if (track == 0 && !m_data->animations.empty()) animation = m_data->animations.front().get();
  } else {
    animation = m_data->FindAnimation(name);
  }
  if (animation == nullptr || track < 0 || track >= skel::AnimationState::kMaxTracks) return false;
  // With no mix time between the two animations the track is emptied first, so the new entry
  // follows the empty animation and not the old one.
  if (const skel::TrackEntry* current = Track(track);
      current != nullptr && current->animation != nullptr &&
      m_stateData->GetMix(current->animation, animation) == 0) {
    m_state->SetEmptyAnimation(track, 0);
    // At an image speed of 0 the frame number may bring the state no time at all, so it gets a
    // millisecond here.
    if (instance != nullptr && g_SkeletonInstanceHooks.imageSpeed != nullptr &&
        g_SkeletonInstanceHooks.imageSpeed(instance) == 0)
      m_state->Update(0.001f);
  }
  skel::TrackEntry* entry = m_state->SetAnimation(track, animation, loop);
  if (track != 0 || entry == nullptr) return false;
  // Frame counting restarts only for an immediate switch; with a mix, the next step is still
  // measured from the old m_lastFrame.
  if (entry->mixDuration == 0) {
    m_lastFrame = 0;
    m_dirty = true;
  }
  m_currentAnimation = animation;
  return entry->mixDuration != 0;
}

void CSkeletonInstance::SetAnimationMix(const char* from, const char* to, float duration) {
  if (m_stateData != nullptr) m_stateData->SetMixByName(OrEmptyText(from), OrEmptyText(to), duration);
}

// The duration matters only when mixing out; a track at or past the state's track count is left
// alone.
void CSkeletonInstance::ClearAnimation(int track, bool mixOut, float duration) {
  if (m_state == nullptr || track < 0 || track >= m_state->TrackCount()) return;
  if (mixOut)
    m_state->SetEmptyAnimation(track, duration);
  else
    m_state->ClearTrack(track);
}

// The pointer is borrowed from the animation's name, so it must not outlive the animation data.
const char* CSkeletonInstance::GetAnimation(int track) const {
  const skel::TrackEntry* entry = Track(track);
  return entry != nullptr && entry->animation != nullptr ? entry->animation->name.c_str() : "";
}

float CSkeletonInstance::FrameDuration(const CSprite* sprite) const { return 1.0f / SkeletonFps(sprite); }

// The result stays fractional: 2.5 seconds at 15 frames per second give 37.5.
float CSkeletonInstance::FrameCount(const CSprite* sprite, int track) const {
  const skel::TrackEntry* entry = Track(track);
  if (entry == nullptr || entry->animation == nullptr) return 0;
  return entry->animation->duration / FrameDuration(sprite);
}

// The sprite's own speed plays no part here. SetImageIndex uses the same truncated rate, so an
// index read here can be written back.
float CSkeletonInstance::ImageIndex(int track) const {
  const skel::TrackEntry* entry = Track(track);
  const int n = GameFramesPerSecond();
  if (entry == nullptr || entry->animation == nullptr || n <= 0) return 0;
  return fwrap(entry->trackTime * float(n), entry->animation->duration * float(n));
}

// Writes the track time directly and leaves m_lastFrame alone, so m_dirty is what makes the next
// SetAnimationTransform apply it at an unchanged frame.
void CSkeletonInstance::SetImageIndex(int track, float frame) {
  skel::TrackEntry* entry = Track(track);
  const int n = GameFramesPerSecond();
  if (entry == nullptr || entry->animation == nullptr || n <= 0) return;
  entry->trackTime = fwrap(frame, entry->animation->duration * float(n)) / float(n);
  m_dirty = true;
}

bool CSkeletonInstance::Looping(int track) const {
  const skel::TrackEntry* entry = Track(track);
  return entry != nullptr && entry->loop;
}

bool CSkeletonInstance::Finished(int track) const {
  const skel::TrackEntry* entry = Track(track);
  return entry != nullptr && entry->animation != nullptr && !entry->loop &&
         entry->trackTime >= entry->animation->duration;
}

// Returns whether the frame, the placement or m_dirty called for a new pose. With no change and no
// instance it stops early and keeps the existing bounds; with an instance, the update event and
// the bounds refresh still run.
bool CSkeletonInstance::SetAnimationTransform(float a, float x, float y, float xscale, float yscale,
                                              float angle, CInstance* instance, const CSprite* sprite) {
  if (m_skeleton == nullptr) return false;
  const float epsilon = float(g_KZLMathEpsilon);
  skel::Skeleton& skeleton = *m_skeleton;
  const bool changed = m_dirty || std::fabs(m_lastFrame - a) > epsilon || x != skeleton.x ||
                       y != skeleton.y || xscale != skeleton.scaleX || yscale != skeleton.scaleY ||
                       angle != m_angle;
  if (!changed && instance == nullptr) return false;
  bool posed = false;
  if (changed && m_state != nullptr) {
    if (instance != nullptr && sprite == nullptr && g_SkeletonInstanceHooks.spriteOf != nullptr)
      sprite = g_SkeletonInstanceHooks.spriteOf(instance);
    const float w = FrameCount(sprite, 0);
    const float A = m_lastFrame;
    // A track 0 without length has no frames to step by, so a pending change advances the state by
    // one second.
    if (m_dirty && w == 0) {
      m_state->Update(1);
    } else if (std::fabs(A - a) > epsilon && A != a) {
      int direction = 0;
      // A step shorter than half the animation sets the direction; a longer one is ambiguous and
      // leaves it at 0, so the next difference is taken as it stands.
      if (std::fabs(a - A) < w / 2) direction = a > A ? 1 : (a < A ? -1 : 0);
      float frames;
      // With 10 frames, moving forwards from 9 to 1 gives 10 + 1 - 9 = 2 frames, and moving
      // backwards from 1 to 9 gives 9 - 1 - 10 = -2.
      if (m_direction > 0 && a < A)
        frames = w + a - A;
      else if (m_direction < 0 && a > A)
        frames = a - A - w;
      else
        frames = a - A;
      const float seconds = FrameDuration(sprite) * frames;
      if (seconds >= 0)
        m_state->Update(seconds);
      else
        m_state->StepBack(-seconds);
      m_lastFrame = fwrap(a, w);
      m_direction = direction;
    } else if (m_dirty && A == a) {
      // No time passes, but the state is still updated once before the pending change is applied.
      m_state->Update(0);
    }
    m_state->Apply(skeleton);
    posed = true;
  }
  if (changed) {
    skeleton.x = x, skeleton.y = y, skeleton.scaleX = xscale, skeleton.scaleY = yscale;
    m_angle = angle;
    m_dirty = false;
    posed = true;
  }
  // Runs after the pose is applied and before world transforms are computed, so the refresh below
  // includes what a handler changes on the skeleton. m_dirty is already cleared, so an animation
  // selected by the handler stays pending for the next call.
  if (instance != nullptr && g_SkeletonInstanceHooks.isObjectInstance != nullptr &&
      g_SkeletonInstanceHooks.isObjectInstance(instance) &&
      g_SkeletonInstanceHooks.performOtherEvent != nullptr)
    g_SkeletonInstanceHooks.performOtherEvent(instance, kOtherAnimationUpdate);
  UpdateWorldTransformAndBounds();
  return posed;
}

// Rounds to the nearest frame at the game's rate: 0.5 seconds of a 2 second animation at 60 frames
// per second is 0.25 * 120 = frame 30. The null sprite makes SetAnimationTransform convert back at
// that same rate.
bool CSkeletonInstance::SetAnimationTransformTime(float time, float x, float y, float xscale, float yscale,
                                                  float angle) {
  const skel::TrackEntry* entry = Track(0);
  const float duration = m_currentAnimation != nullptr ? m_currentAnimation->duration : 0;
  const float frames = entry != nullptr && entry->animation != nullptr
                           ? entry->animation->duration / (1.0f / float(g_GameTimer.GetFPS()))
                           : 0;
  const float frame = duration > 0 ? std::floor(time / duration * frames + 0.5f) : 0;
  return SetAnimationTransform(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
}

void CSkeletonInstance::GetScreenOrigin(float& x, float& y) const {
  x = m_skeleton != nullptr ? m_skeleton->x : 0;
  y = m_skeleton != nullptr ? m_skeleton->y : 0;
}

float CSkeletonInstance::GetDuration(const char* name) const {
  const skel::Animation* animation =
      m_data != nullptr && name != nullptr ? m_data->FindAnimation(name) : nullptr;
  if (animation == nullptr) {
    WarnMissing(name);
    return 0;
  }
  return animation->duration;
}

// Adding 0.5 before the cast rounds to the nearest frame: 30 * 1.25 = 37.5 becomes 38.
int CSkeletonInstance::GetFrames(const char* name) const {
  const skel::Animation* animation =
      m_data != nullptr && name != nullptr ? m_data->FindAnimation(name) : nullptr;
  if (animation == nullptr) {
    WarnMissing(name);
    return 0;
  }
  return int(float(GameFramesPerSecond()) * animation->duration + 0.5f);
}

// Gives one unrounded frame number per matching key, in key order and with repeats kept. Each way
// of finding nothing logs its own warning and returns an empty list.
std::vector<float> CSkeletonInstance::GetAnimationEventFrames(const char* name, const char* eventName) const {
  std::vector<float> frames;
  const skel::Animation* animation =
      m_data != nullptr && name != nullptr ? m_data->FindAnimation(name) : nullptr;
  if (animation == nullptr) {
    WarnMissing(name);
    return frames;
  }
  if (animation->timelines.empty()) {
    rel_csol->Output("WARNING: Animation \"%s\" has no timelines\n", name);
    return frames;
  }
  const skel::Timeline* events = nullptr;
  // Only the first event timeline is read.
  for (const skel::Timeline& timeline : animation->timelines)
    if (timeline.type == skel::TimelineType::Event) {
      events = &timeline;
      break;
    }
  if (events == nullptr) {
    rel_csol->Output("WARNING: Could not find any events in animation \"%s\"\n", name);
    return frames;
  }
  const float fps = float(g_GameTimer.GetFPS());
  const std::string wanted = OrEmptyText(eventName);
  for (const skel::TimelineKey& key : events->keys) {
    if (key.eventIndex < 0 || size_t(key.eventIndex) >= m_data->events.size()) continue;
    if (m_data->events[size_t(key.eventIndex)]->name == wanted) frames.push_back(key.time * fps);
  }
  if (frames.empty())
    rel_csol->Output("WARNING: Could not find event with name \"%s\" in animation \"%s\"\n", wanted.c_str(),
                     name);
  return frames;
}

void CSkeletonInstance::EventCallback(int track, skel::EventType type, const skel::Event* event) {
  CInstance* instance = g_SkeletonDrawInstance;
  if (type != skel::EventType::Event || event == nullptr || event->data == nullptr || instance == nullptr)
    return;
  const skel::EventData& data = *event->data;
  // A key's own string wins over the default stored with the event's data.
  const char* text = event->hasString ? event->stringValue.c_str() : data.stringValue.c_str();
  // Each entry is a key, a number and a text; a null text marks the numeric ones.
  const int map = CreateDsMap(5, "name", 0.0, data.name.c_str(), "track", double(track), nullptr, "integer",
                              double(event->intValue), nullptr, "float", double(event->floatValue), nullptr,
                              "string", 0.0, text);
  g_EventData = map;
  if (g_SkeletonInstanceHooks.performOtherEvent != nullptr)
    g_SkeletonInstanceHooks.performOtherEvent(instance, kOtherAnimationEvent);
  // The map lives only while the handler runs, so a script must copy what it wants to keep. The id
  // is read again because the handler may have changed it.
  if (g_EventData >= 0) DestroyDsMap(g_EventData);
  g_EventData = -1;
}

// Both instances must have a skeleton, as the two are dereferenced unchecked. Copied tracks all
// loop, whatever the source's entries do.
void CSkeletonInstance::CopyAnimationFrom(const CSkeletonInstance& source) {
  if (m_state != nullptr && source.m_state != nullptr) {
    for (int i = 0; i < source.m_state->TrackCount(); ++i) {
      const skel::TrackEntry* entry = source.m_state->GetCurrent(i);
      if (entry != nullptr && entry->animation != nullptr && !entry->animation->name.empty())
        SelectAnimationExt(entry->animation->name.c_str(), i, true, nullptr);
    }
    // Copied after the selections above, which therefore still use this instance's earlier mix
    // times.
    for (const auto& [pair, duration] : source.m_stateData->Mixes())
      m_stateData->SetMix(pair.first, pair.second, duration);
  }
  m_drawCollision = source.m_drawCollision;
  const skel::Skeleton& from = *source.m_skeleton;
  // For a nonzero from.x this makes the stored position differ, so the call below sees a change
  // and poses the skeleton.
  m_skeleton->x = -from.x;
  // The skeleton's own scale is the instance's: the root bone keeps the
  // animation's.
  SetAnimationTransform(source.m_lastFrame, from.x, from.y, from.scaleX, from.scaleY, source.m_angle, nullptr,
                        nullptr);
  // The jump to the source's frame says nothing about playing direction, so it is forgotten.
  m_direction = 0;
  m_dirty = false;
}
