/*
 * Samples an animation's keyed timelines at a given time and writes the results into the
 * skeleton's bones and slots. Applying walks the timelines in stored order, finds the key in force
 * by binary search, interpolates towards the next key and blends the outcome into the value the
 * skeleton holds at that moment. Blending reads the current pose, so the result depends on what
 * was applied before; the reset and fade functions bring keyed properties back to setup, at once
 * or by a share. Event keys touch no pose and are gathered separately.
 */
#include "Files/Animation/SkelAnimation.h"

#include <algorithm>
#include <cmath>

namespace skel {
namespace {

// Index of the last key at or before time (keys sorted by time); 0 when time
// lies before every key.
size_t KeyAt(const std::vector<TimelineKey>& keys, float time) {
  // upper_bound gives the first key strictly later than time, so the key before it is in force.
  // With keys at 0, 1, 1 and 2 and time 1 it stops at index 3 and the result is 2, the later of
  // the equal keys.
  auto it = std::upper_bound(keys.begin(), keys.end(), time,
                             [](float t, const TimelineKey& key) { return t < key.time; });
  return it == keys.begin() ? 0 : size_t(it - keys.begin()) - 1;
}

float Cubic(float p0, float p1, float p2, float p3, float u) {
  const float v = 1 - u;
  return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
}

// The curve's share (0-1 for linear; the Bezier's value) of the way from the
// key's values to the next key's for channel, at time. For a Bezier the
// control points' times are kept within the two keys so the curve stays a
// function of time.
float Interpolate(const TimelineKey& key, const TimelineKey& next, float time, int channel, float from,
                  float to) {
  // Two keys at the same time give a span of 0, which the division in the linear case could not
  // take, so the earlier value is returned.
  const float span = next.time - key.time;
  if (key.curve.kind == Curve::Stepped || span <= 0) return from;
  // Each channel owns four floats: time and value of the first control point, then of the second.
  // Channel 1 starts at index 4. A key with too few floats falls through to the linear case.
  const size_t base = size_t(channel) * 4;
  if (key.curve.kind == Curve::Bezier && key.curve.bezier.size() >= base + 4) {
    const float* c = &key.curve.bezier[base];
    // With both control times inside the key span the curve's time never runs backwards as u
    // grows, which the bisection below relies on.
    const float cx1 = std::clamp(c[0], key.time, next.time), cx2 = std::clamp(c[2], key.time, next.time);
    float lo = 0, hi = 1;
    // Narrows u to an interval of 2^-24 around the point where the curve's time equals the wanted
    // time.
    for (int i = 0; i < 24; ++i) {
      const float mid = (lo + hi) / 2;
      if (Cubic(key.time, cx1, cx2, next.time, mid) < time)
        lo = mid;
      else
        hi = mid;
    }
    return Cubic(from, c[1], c[3], to, (lo + hi) / 2);
  }
  return from + (to - from) * ((time - key.time) / span);
}

// Angles are blended as plain numbers too: from 350 to 10 the value passes through 180, not across
// 360.
float Blend(float pose, float target, float alpha) { return pose + (target - pose) * alpha; }

void ApplyColor(Color& color, const float* v, bool withAlpha, float alpha) {
  color.r = Blend(color.r, v[0], alpha);
  color.g = Blend(color.g, v[1], alpha);
  color.b = Blend(color.b, v[2], alpha);
  if (withAlpha) color.a = Blend(color.a, v[3], alpha);
}

int Channels(const Timeline& timeline) {
  switch (timeline.type) {
    case TimelineType::Translate:
    case TimelineType::Scale:
    case TimelineType::Shear:
      return 2;
    case TimelineType::Rgba:
      return 4;
    case TimelineType::Rgb:
      return 3;
    case TimelineType::Rgba2:
      return 7;
    case TimelineType::Rgb2:
      return 6;
    default:
      return 1;
  }
}

// The deform target of a key: the attachment's own vertices plus the key's
// offsets (an unweighted attachment), or the offsets alone (a weighted one,
// whose deform holds offsets per vertex-bone pair).
void DeformOf(const TimelineKey& key, const VertexAttachment& attachment, std::vector<float>& out) {
  // A weighted attachment stores three floats per vertex-bone pair but deforms by two, so 12
  // stored floats need 8 offsets.
  const bool weighted = !attachment.bones.empty();
  const size_t length = weighted ? attachment.vertices.size() / 3 * 2 : attachment.vertices.size();
  if (weighted)
    out.assign(length, 0.0f);
  else
    out = attachment.vertices;
  // A key may cover part of the vertices: with offset 4 and two values, only entries 4 and 5
  // change. Values that would land past the end are ignored.
  for (size_t i = 0; i < key.values.size() && size_t(key.offset) + i < length; ++i)
    out[size_t(key.offset) + i] += key.values[i];
}

void ApplyDeform(const Timeline& timeline, Skeleton& skeleton, float time, float alpha) {
  if (timeline.target < 0 || size_t(timeline.target) >= skeleton.slots.size()) return;
  Slot& slot = skeleton.slots[size_t(timeline.target)];
  Attachment* shown = slot.attachment;
  // The deform counts only while the slot shows the attachment this timeline names. The type test
  // must also pass before the downcast below.
  if (shown == nullptr || shown->name != timeline.attachment ||
      (shown->type != AttachmentType::Mesh && shown->type != AttachmentType::BoundingBox &&
       shown->type != AttachmentType::Clipping))
    return;
  const auto& attachment = static_cast<const VertexAttachment&>(*shown);
  const auto& keys = timeline.keys;
  const size_t i = KeyAt(keys, time);
  std::vector<float> target, next;
  DeformOf(keys[i], attachment, target);
  if (i + 1 < keys.size() && time > keys[i].time) {
    DeformOf(keys[i + 1], attachment, next);
    // Interpolating from 0 to 1 turns the key's curve into one share that all vertices use, so
    // channel 0 is enough for the whole attachment.
    const float share = Interpolate(keys[i], keys[i + 1], time, 0, 0, 1);
    for (size_t k = 0; k < target.size(); ++k) target[k] += (next[k] - target[k]) * share;
  }
  // When the sizes differ there is nothing to blend from, so the slot starts undeformed. A first
  // apply at alpha 0.5 with an offset of 10 then moves a coordinate by 5.
  if (slot.deform.size() != target.size()) {
    if (attachment.bones.empty())
      slot.deform = attachment.vertices;
    else
      slot.deform.assign(target.size(), 0.0f);
  }
  for (size_t k = 0; k < target.size(); ++k) slot.deform[k] = Blend(slot.deform[k], target[k], alpha);
}

void ApplyDrawOrder(const TimelineKey& key, Skeleton& skeleton) {
  skeleton.drawOrder.clear();
  // A key without one entry per slot, such as an empty list, restores the order of skeleton.slots.
  // The entries point into that vector, so reallocating it would leave them dangling.
  if (key.drawOrder.size() != skeleton.slots.size()) {
    for (Slot& slot : skeleton.slots) skeleton.drawOrder.push_back(&slot);
    return;
  }
  for (int index : key.drawOrder) skeleton.drawOrder.push_back(&skeleton.slots[size_t(index)]);
}

}  // namespace

float Timeline_Value(const Timeline& timeline, float time, int channel) {
  const auto& keys = timeline.keys;
  const size_t i = KeyAt(keys, time);
  const size_t c = size_t(channel);
  const float from = c < keys[i].values.size() ? keys[i].values[c] : 0;
  if (i + 1 >= keys.size() || time <= keys[i].time) return from;
  // A next key without this channel repeats the earlier value, so the channel holds instead of
  // sliding to 0.
  const float to = c < keys[i + 1].values.size() ? keys[i + 1].values[c] : from;
  return Interpolate(keys[i], keys[i + 1], time, channel, from, to);
}

void Animation_Apply(const Animation& animation, Skeleton& skeleton, float time,
                     const ApplyOptions& options) {
  const float alpha = options.alpha;
  for (const Timeline& timeline : animation.timelines) {
    // Skipping early times also meets the precondition of Timeline_Value and ensures that KeyAt
    // returns a key already reached.
    if (timeline.keys.empty() || time < timeline.keys.front().time) continue;
    const auto value = [&](int channel) { return Timeline_Value(timeline, time, channel); };
    switch (timeline.type) {
      case TimelineType::Event:
        continue;
      case TimelineType::DrawOrder:
        if (options.discrete) ApplyDrawOrder(timeline.keys[KeyAt(timeline.keys, time)], skeleton);
        continue;
      case TimelineType::Deform:
        ApplyDeform(timeline, skeleton, time, alpha);
        continue;
      default:
        break;
    }
    const size_t target = size_t(timeline.target);
    // This depends on the order of the enumerators: of the types that get this far, those from
    // Attachment onwards address slots and those below it bones. A bone type added after
    // Attachment would be looked up in the slots.
    if (timeline.type >= TimelineType::Attachment) {
      if (timeline.target < 0 || target >= skeleton.slots.size()) continue;
      Slot& slot = skeleton.slots[target];
      if (timeline.type == TimelineType::Attachment) {
        if (!options.discrete) continue;
        const std::string& name = timeline.keys[KeyAt(timeline.keys, time)].name;
        slot.SetAttachment(name.empty() ? nullptr : skeleton.GetAttachment(timeline.target, name));
        continue;
      }
      // Large enough for Rgba2, the widest type: light colour in 0 to 3, dark colour in 4 to 6.
      float v[7];
      for (int c = 0; c < Channels(timeline); ++c) v[c] = value(c);
      switch (timeline.type) {
        case TimelineType::Rgba:
          ApplyColor(slot.color, v, true, alpha);
          break;
        case TimelineType::Rgb:
          ApplyColor(slot.color, v, false, alpha);
          break;
        case TimelineType::Alpha:
          slot.color.a = Blend(slot.color.a, v[0], alpha);
          break;
        case TimelineType::Rgba2:
          ApplyColor(slot.color, v, true, alpha);
          ApplyColor(slot.darkColor, v + 4, false, alpha);
          slot.hasDarkColor = true;
          break;
        case TimelineType::Rgb2:
          ApplyColor(slot.color, v, false, alpha);
          ApplyColor(slot.darkColor, v + 3, false, alpha);
          slot.hasDarkColor = true;
          break;
        default:
          break;
      }
      continue;
    }
    if (timeline.target < 0 || target >= skeleton.bones.size()) continue;
    Bone& bone = skeleton.bones[target];
    const BoneData& d = *bone.data;
    switch (timeline.type) {
      case TimelineType::Rotate:
        // With a setup rotation of 30, a keyed 15 and a pose still at 30, alpha 0.5 aims at 45 and
        // gives 37.5.
        bone.rotation = Blend(bone.rotation, d.rotation + value(0), alpha);
        break;
      case TimelineType::Translate:
        bone.x = Blend(bone.x, d.x + value(0), alpha);
        bone.y = Blend(bone.y, d.y + value(1), alpha);
        break;
      case TimelineType::TranslateX:
        bone.x = Blend(bone.x, d.x + value(0), alpha);
        break;
      case TimelineType::TranslateY:
        bone.y = Blend(bone.y, d.y + value(0), alpha);
        break;
      case TimelineType::Scale:
        // The key is a factor on the setup scale: setup 2 and key 1.5 aim at 3, and a key of 1
        // means setup size.
        bone.scaleX = Blend(bone.scaleX, d.scaleX * value(0), alpha);
        bone.scaleY = Blend(bone.scaleY, d.scaleY * value(1), alpha);
        break;
      case TimelineType::ScaleX:
        bone.scaleX = Blend(bone.scaleX, d.scaleX * value(0), alpha);
        break;
      case TimelineType::ScaleY:
        bone.scaleY = Blend(bone.scaleY, d.scaleY * value(0), alpha);
        break;
      case TimelineType::Shear:
        bone.shearX = Blend(bone.shearX, d.shearX + value(0), alpha);
        bone.shearY = Blend(bone.shearY, d.shearY + value(1), alpha);
        break;
      case TimelineType::ShearX:
        bone.shearX = Blend(bone.shearX, d.shearX + value(0), alpha);
        break;
      case TimelineType::ShearY:
        bone.shearY = Blend(bone.shearY, d.shearY + value(0), alpha);
        break;
      default:
        break;
    }
  }
}

void Animation_CollectEvents(const Animation& animation, float lastTime, float time,
                             std::vector<const TimelineKey*>& out) {
  for (const Timeline& timeline : animation.timelines) {
    if (timeline.type != TimelineType::Event) continue;
    // Appends pointers to the animation's own keys without clearing out first; they are valid only
    // while those key vectors are.
    const auto collect = [&](float after, float upTo, bool inclusiveStart) {
      for (const TimelineKey& key : timeline.keys)
        if ((key.time > after || (inclusiveStart && key.time >= after)) && key.time <= upTo)
          out.push_back(&key);
    };
    // With lastTime 0.9 and time 0.2 this takes the keys after 0.9, then those from 0 to 0.2. The
    // second range includes its start, or a key at 0 would be lost. Equal times go to the other
    // branch and find nothing, so applying twice at one time fires no key again.
    if (time < lastTime) {
      collect(lastTime, INFINITY, false);
      collect(0, time, true);
    } else {
      collect(lastTime, time, false);
    }
  }
}

void Animation_ResetToSetup(const Animation& animation, Skeleton& skeleton, bool continuousOnly) {
  for (const Timeline& timeline : animation.timelines) {
    const size_t target = size_t(timeline.target);
    if (continuousOnly &&
        (timeline.type == TimelineType::DrawOrder || timeline.type == TimelineType::Attachment))
      continue;
    switch (timeline.type) {
      case TimelineType::Event:
        break;
      case TimelineType::DrawOrder:
        skeleton.drawOrder.clear();
        for (Slot& slot : skeleton.slots) skeleton.drawOrder.push_back(&slot);
        break;
      case TimelineType::Deform:
        // An empty deform stands for the undeformed attachment; ApplyDeform seeds it afresh when
        // it next blends.
        if (timeline.target >= 0 && target < skeleton.slots.size()) skeleton.slots[target].deform.clear();
        break;
      case TimelineType::Attachment:
        if (timeline.target >= 0 && target < skeleton.slots.size()) {
          Slot& slot = skeleton.slots[target];
          const std::string& name = slot.data->attachmentName;
          slot.SetAttachment(name.empty() ? nullptr : skeleton.GetAttachment(timeline.target, name));
        }
        break;
      case TimelineType::Rgba:
      case TimelineType::Rgb:
      case TimelineType::Alpha:
      case TimelineType::Rgba2:
      case TimelineType::Rgb2:
        if (timeline.target >= 0 && target < skeleton.slots.size()) {
          Slot& slot = skeleton.slots[target];
          slot.color = slot.data->color;
          slot.hasDarkColor = slot.data->hasDarkColor;
          slot.darkColor = slot.data->hasDarkColor ? slot.data->darkColor : Color{0, 0, 0, 1};
        }
        break;
      default:
        if (timeline.target >= 0 && target < skeleton.bones.size()) {
          Bone& bone = skeleton.bones[target];
          const BoneData& d = *bone.data;
          bone.x = d.x, bone.y = d.y, bone.rotation = d.rotation;
          bone.scaleX = d.scaleX, bone.scaleY = d.scaleY, bone.shearX = d.shearX, bone.shearY = d.shearY;
        }
        break;
    }
  }
}

void Animation_FadeToSetup(const Animation& animation, Skeleton& skeleton, float alpha,
                           const Animation* except) {
  // A timeline is spared when except has one of the same type on the same target, because applying
  // that animation blends the value itself. With a null except nothing is spared.
  const auto keyedByExcept = [&](const Timeline& timeline) {
    if (except == nullptr) return false;
    for (const Timeline& other : except->timelines)
      if (other.type == timeline.type && other.target == timeline.target) return true;
    return false;
  };
  for (const Timeline& timeline : animation.timelines) {
    if (keyedByExcept(timeline)) continue;
    const size_t target = size_t(timeline.target);
    switch (timeline.type) {
      case TimelineType::Event:
      case TimelineType::DrawOrder:
      case TimelineType::Attachment:
        break;
      case TimelineType::Deform:
        if (timeline.target >= 0 && target < skeleton.slots.size()) {
          Slot& slot = skeleton.slots[target];
          const Attachment* shown = slot.attachment;
          // The name must match because the setup vertices are taken from the shown attachment. An
          // empty deform is already at setup.
          if (shown == nullptr || shown->name != timeline.attachment || slot.deform.empty()) break;
          const auto& vertex = static_cast<const VertexAttachment&>(*shown);
          for (size_t k = 0; k < slot.deform.size(); ++k) {
            // This is the same starting state that ApplyDeform seeds: own vertices when
            // unweighted, zero offsets when weighted.
            const float setup = vertex.bones.empty() && k < vertex.vertices.size() ? vertex.vertices[k] : 0;
            slot.deform[k] = Blend(slot.deform[k], setup, alpha);
          }
        }
        break;
      case TimelineType::Rgba:
      case TimelineType::Rgb:
      case TimelineType::Alpha:
      case TimelineType::Rgba2:
      case TimelineType::Rgb2:
        if (timeline.target >= 0 && target < skeleton.slots.size()) {
          Slot& slot = skeleton.slots[target];
          const float setup[4] = {slot.data->color.r, slot.data->color.g, slot.data->color.b,
                                  slot.data->color.a};
          ApplyColor(slot.color, setup, true, alpha);
          const Color dark = slot.data->hasDarkColor ? slot.data->darkColor : Color{0, 0, 0, 1};
          const float darkSetup[3] = {dark.r, dark.g, dark.b};
          ApplyColor(slot.darkColor, darkSetup, false, alpha);
        }
        break;
      default:
        if (timeline.target >= 0 && target < skeleton.bones.size()) {
          Bone& bone = skeleton.bones[target];
          const BoneData& d = *bone.data;
          bone.x = Blend(bone.x, d.x, alpha), bone.y = Blend(bone.y, d.y, alpha);
          bone.rotation = Blend(bone.rotation, d.rotation, alpha);
          bone.scaleX = Blend(bone.scaleX, d.scaleX, alpha),
          bone.scaleY = Blend(bone.scaleY, d.scaleY, alpha);
          bone.shearX = Blend(bone.shearX, d.shearX, alpha),
          bone.shearY = Blend(bone.shearY, d.shearY, alpha);
        }
        break;
    }
  }
}

}  // namespace skel
