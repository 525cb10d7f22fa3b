// Animation state calls in the order the bytes give: set, empty and clear
// tracks (in and out of range), mixes, updates forwards and back by any
// amount, applies to a posed skeleton, with a listener that sometimes sets
// or clears tracks while it is being told. Nothing may read freed entries or
// leave the pose non-finite for finite steps.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Files/Animation/SkelAnimationState.h"
#include "Files/Animation/SkelJson.h"
#include "Files/Base/Console.h"

namespace {

const char kAtlas[] = "p.png\nsize: 8,8\nbox\n  bounds: 0,0,8,8\n";
// The "other" and "mesh" attachments both name the path "box", since the atlas has only that
// region. Animation "z" has no timelines, which makes it an edge case beside the keyed "a" and
// "b".
const char kJson[] = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 3}],
  "slots": [{"name": "s", "bone": "arm", "attachment": "box"}, {"name": "m", "bone": "root", "attachment": "mesh"}],
  "skins": [{"name": "default", "attachments": {
    "s": {"box": {"width": 8, "height": 8}, "other": {"width": 4, "height": 4, "path": "box"}},
    "m": {"mesh": {"type": "mesh", "path": "box", "uvs": [0,0, 1,0, 1,1], "triangles": [0,1,2],
                   "vertices": [0,0, 4,0, 4,4], "hull": 3}}}}],
  "events": {"e": {"int": 1, "string": "x"}},
  "animations": {
    "a": {"bones": {"arm": {"rotate": [{"value": 0, "curve": [0.2, 5, 0.8, 60]}, {"time": 1, "value": 90}],
                           "scale": [{"x": 2, "y": 0.5, "curve": "stepped"}, {"time": 0.5, "x": 1}]}},
          "slots": {"s": {"attachment": [{"time": 0.3, "name": "other"}, {"time": 0.6, "name": null}],
                          "rgba": [{"color": "ff000080"}, {"time": 1, "color": "00ff00ff"}]}},
          "deform": {"default": {"m": {"mesh": [{"offset": 2, "vertices": [1, 1]}, {"time": 1}]}}},
          "drawOrder": [{"time": 0.5, "offsets": [{"slot": "s", "offset": 1}]}],
          "events": [{"name": "e"}, {"time": 0.5, "name": "e", "string": "y"}, {"time": 1, "name": "e"}]},
    "b": {"bones": {"root": {"translate": [{"x": 5, "y": 5}]}}, "events": [{"time": 0.25, "name": "e"}]},
    "z": {}
  }
})";

// Hands out the input one byte at a time. Past the end it gives zeros, so an operation begun on
// the last byte still gets its arguments.
struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  bool Done() const { return at >= size; }
  // A signed count of sixteenths, from -8 to 7.9375: byte 0x18 is 1.5 and byte 0xF0 is -1.
  float Seconds() { return float(int8_t(Next())) / 16.0f; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    g_fInhibitDefaultOutput = true;
    return true;
  }();
  (void)quiet;
  // Parsed once and kept for all later inputs. Being constructed before skeletonData, the atlas is
  // also destroyed after it.
  static std::unique_ptr<skel::Atlas> atlas =
      skel::Atlas::Parse(kAtlas, sizeof kAtlas - 1, "", nullptr, nullptr);
  static std::unique_ptr<skel::SkeletonData> skeletonData = [] {
    skel::AtlasAttachmentLoader loader(atlas.get());
    skel::SkeletonJson json(&loader);
    auto read = json.ReadSkeletonData(kJson, sizeof kJson - 1);
    if (read == nullptr) std::abort();
    return read;
  }();
  const skel::SkeletonData& sd = *skeletonData;
  // These three are made anew for each input, so no track, mix or pose carries over and a failing
  // input can be replayed alone.
  skel::Skeleton skeleton(&sd);
  skel::AnimationStateData stateData(&sd);
  skel::AnimationState state(&stateData);
  Bytes in{data, size};
  // One choice beyond the last animation stands for null: with three animations, byte 6 picks
  // index 2 and byte 7 gives null.
  const auto animation = [&](uint8_t b) -> const skel::Animation* {
    const size_t i = b % (sd.animations.size() + 1);
    return i < sd.animations.size() ? sd.animations[i].get() : nullptr;
  };
  const auto track = [&](uint8_t b) { return int(b % 6) - 1; };  // -1 .. 4
  int depth = 0;
  // Draws from the same bytes as the main loop, so each call that reads one shifts the operations
  // after it.
  state.listener = [&](skel::AnimationState& s, skel::EventType type, int t, const skel::Event* event) {
    if (type == skel::EventType::Event && (event == nullptr || event->data == nullptr)) std::abort();
    // Setting or clearing a track can call the listener again; depth lets it act at most three
    // levels deep. The Done test matters because the zeros read past the end divide by both 7 and
    // 11 and would set and clear a track on every call.
    if (depth > 2 || in.Done()) return;
    ++depth;
    const uint8_t b = in.Next();
    // One byte can do both. With three animations, 77 sets null on track t (77 / 7 is 11, and 11 %
    // 4 is 3), then clears track 0 (77 / 11 is 7, and 7 % 6 - 1 is 0).
    if (b % 7 == 0) s.SetAnimation(t, animation(b / 7), b & 1);
    if (b % 11 == 0) s.ClearTrack(track(b / 11));
    --depth;
  };
  int operations = 0;
  // The cap on operations bounds the time a long input can take.
  while (!in.Done() && operations++ < 400) {
    const uint8_t op = in.Next();
    switch (op % 8) {
      case 0:
        state.SetAnimation(track(in.Next()), animation(in.Next()), in.Next() & 1);
        break;
      case 1:
        state.SetEmptyAnimation(track(in.Next()), in.Seconds());
        break;
      case 2:
        state.ClearTrack(track(in.Next()));
        break;
      case 3:
        // Either animation may be null here; fabs keeps the mix time from being negative.
        stateData.SetMix(animation(in.Next()), animation(in.Next()), std::fabs(in.Seconds()));
        break;
      case 4:
        state.Update(std::fabs(in.Seconds()));
        break;
      case 5:
        // Going back has its own call, so the amount is made positive here just as it is for
        // Update.
        state.StepBack(std::fabs(in.Seconds()));
        break;
      case 6:
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        // World values are current only after UpdateWorldTransform, so the check follows it. A NaN
        // or infinity from any applied track that reaches a bone's worldX or a stops the run.
        for (const skel::Bone& bone : skeleton.bones)
          if (!std::isfinite(bone.worldX) || !std::isfinite(bone.a)) std::abort();
        break;
      default:
        // A track may have no current entry, hence the null test. The scale runs from 0, which is
        // allowed, up to 8.
        if (skel::TrackEntry* entry = state.GetCurrent(track(in.Next())))
          entry->timeScale = std::fabs(in.Seconds());
        break;
    }
  }
  return 0;
}
