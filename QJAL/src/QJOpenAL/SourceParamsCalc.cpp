// calcSourceParams: listener-space placement, distance attenuation, cone,
// Doppler and the panning-table position of one source for one render.
#include <algorithm>
#include <cmath>

#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/Source.h"

namespace {

// Turns a source's position, velocity and direction into one gain per output slot and a Doppler
// pitch ratio. The vectors are first brought into listener axes, then distance, cone and listener
// gain are folded into one dry gain, and the horizontal direction picks a row of the device's
// panning table. Sources without spatialisation leave early with the dry gain alone. Only the
// SMixingParams passed in is written; source, context and device are just read.
float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalise(float* v) {
  float length = std::sqrt(Dot(v, v));
  if (length != 0.0f) {
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
  }
}

// The axes are right, up and forward, with forward negated, so a point ahead of the listener has
// negative z.
void ToListenerSpace(const float* x, const float* u, const float* v, const float* n, float* out) {
  float result[3] = {Dot(x, u), Dot(x, v), -Dot(x, n)};
  std::copy(result, result + 3, out);
}

float Attenuation(int model, float distance, float r, float m, float rolloff) {
  const float clamped = std::min(m, std::max(r, distance));
  // With r 1 and rolloff 1, distance 4 gives 1 / (1 + 3) = 0.25. The test keeps the division away
  // from zero and negative divisors.
  auto inverse = [rolloff, r](float d) {
    float divisor = r + rolloff * (d - r);
    return r <= 0.0f || divisor <= 0.0f ? 1.0f : r / divisor;
  };
  // With r 1, m 11 and rolloff 1, distance 6 gives 0.5. A rolloff above 1 can take this below 0;
  // the later maximum with minGain raises it again.
  auto linear = [rolloff, r, m](float d) {
    return m == r ? 1.0f : 1.0f - rolloff * (std::min(m, d) - r) / (m - r);
  };
  auto exponent = [rolloff, r](float d) {
    return d <= 0.0f || r <= 0.0f
               ? 1.0f
               : static_cast<float>(std::pow(static_cast<double>(d) / r, -static_cast<double>(rolloff)));
  };
  // Falls from 1 at r to 0 at m. It divides by m - r, so callers must rule out r >= m first.
  auto fade = [r, m, clamped]() {
    return std::pow(static_cast<double>(m - clamped) / (m - r), static_cast<double>(clamped) / m);
  };
  switch (model) {
    case AL_INVERSE_DISTANCE:
      return inverse(distance);
    case AL_INVERSE_DISTANCE_CLAMPED:
      return r <= 0.0f || r > m ? 1.0f : inverse(clamped);
    case AL_LINEAR_DISTANCE:
      return linear(distance);
    case AL_LINEAR_DISTANCE_CLAMPED:
      return r > m ? 1.0f : linear(clamped);
    case AL_EXPONENT_DISTANCE:
      return exponent(distance);
    case AL_EXPONENT_DISTANCE_CLAMPED:
      return r > m ? 1.0f : exponent(clamped);
    case AL_INVERSE_DISTANCE_FADE: {
      float divisor = r + rolloff * (clamped - r);
      if (r >= m || r <= 0.0f || divisor <= 0.0f) return 1.0f;
      return static_cast<float>(r / divisor * fade());
    }
    case AL_EXPONENT_DISTANCE_FADE:
      if (r <= 0.0f || r >= m) return 1.0f;
      return static_cast<float>(std::pow(static_cast<double>(clamped) / r, -static_cast<double>(rolloff)) *
                                fade());
    default:
      return 1.0f;
  }
}

}  // namespace

void ALsource::calcSourceParams(ALCcontext_struct* ctx, ALCdevice_struct* device, float gain,
                                SMixingParams* out, bool spatialise) const {
  float pos[3] = {}, vel[3] = {}, dir[3] = {}, listenerVel[3] = {};
  // A relative source is already in listener axes; listenerVel then stays 0, so only its own
  // velocity bends the pitch.
  if (!sourceRelative) {
    float n[3] = {ctx->listenerForward[0], ctx->listenerForward[1], ctx->listenerForward[2]};
    float v[3] = {ctx->listenerUp[0], ctx->listenerUp[1], ctx->listenerUp[2]};
    Normalise(n);
    Normalise(v);
    float u[3] = {n[1] * v[2] - n[2] * v[1], n[2] * v[0] - n[0] * v[2], n[0] * v[1] - n[1] * v[0]};
    // Forward and up need not be perpendicular, and then their cross product is shorter than 1.
    Normalise(u);
    float rel[3] = {position[0] - ctx->listenerPosition[0], position[1] - ctx->listenerPosition[1],
                    position[2] - ctx->listenerPosition[2]};
    ToListenerSpace(rel, u, v, n, pos);
    ToListenerSpace(velocity, u, v, n, vel);
    ToListenerSpace(direction, u, v, n, dir);
    ToListenerSpace(ctx->listenerVelocity, u, v, n, listenerVel);
  } else {
    std::copy(position, position + 3, pos);
    std::copy(velocity, velocity + 3, vel);
    std::copy(direction, direction + 3, dir);
  }

  const float distance = std::sqrt(Dot(pos, pos));
  float toListener[3] = {-pos[0], -pos[1], -pos[2]};
  if (distance != 0.0f) {
    for (float& c : toListener) c /= distance;
  }
  Normalise(dir);

  const float attenuation =
      Attenuation(distanceModel, distance, referenceDistance, maxDistance, rolloffFactor);
  const float a = attenuation * gain;

  float cone = 1.0f;
  // Rounding can push the product just past 1, where acos returns NaN.
  const float dot = std::max(-1.0f, std::min(1.0f, Dot(dir, toListener)));
  const float angle = static_cast<float>(std::acos(dot) * 180.0 / M_PI);
  // Angle 0 means the source faces the listener. With inner 60, outer 120 and outer gain 0.2,
  // angle 90 gives 1 - 0.8 * 0.5 = 0.6.
  if (coneInnerAngle <= angle && angle <= coneOuterAngle) {
    // Equal angles leave no span to interpolate over: the inner gain holds.
    if (coneOuterAngle > coneInnerAngle)
      cone = 1.0f + (coneOuterGain - 1.0f) * (angle - coneInnerAngle) / (coneOuterAngle - coneInnerAngle);
  } else if (angle > coneOuterAngle) {
    cone = coneOuterGain;
  }
  // minGain is a floor applied before the listener gain, so a listener gain of 0 still silences
  // the source.
  const float dry = ctx->listenerGain * std::max(minGain, a * cone);

  std::fill(out->gains, out->gains + MAXCHANNELS, 0.0f);
  const int outChannels = std::min<int>(device->m_outputChannels, MAXCHANNELS);
  if (noSpatialisation) {
    out->pitch = 1.0f;
    for (int s = 0; s < outChannels; ++s) out->gains[s] = dry;
    return;
  }

  // A combined Doppler factor of 0 turns the effect off: ratio 1.
  const float dopplerCombined = ctx->dopplerFactor * dopplerFactor;
  out->pitch = 1.0f;
  if (dopplerCombined != 0.0f) {
    const float soundSpeed = ctx->dopplerVelocity * ctx->speedOfSound;
    const float vmax = soundSpeed / dopplerCombined;
    // Speeds are held short of vmax so the divisor below cannot reach zero: at sound speed 340 and
    // factor 1, 400 becomes 339.
    auto clampSpeed = [vmax](float s) {
      if (s >= vmax) return vmax - 1.0f;
      if (s <= -vmax) return 1.0f - vmax;
      return s;
    };
    const float vs = clampSpeed(Dot(vel, toListener));
    const float vl = clampSpeed(Dot(listenerVel, toListener));
    out->pitch = (soundSpeed - dopplerCombined * vl) / (soundSpeed - dopplerCombined * vs);
  }

  // Inside the reference distance the vector stays shorter than 1, which lowers dirGain and
  // spreads the sound over more outputs.
  const float len = std::max(referenceDistance, distance);
  float x = pos[0], z = pos[2];
  if (len > 0.0f) {
    x /= len;
    z /= len;
  }
  const float ax = std::fabs(x), az = std::fabs(z);
  // A position that is not finite has no direction: it pans straight ahead
  // rather than indexing outside the table.
  float share = ax + az == 0.0f ? 0.0f : ax / (ax + az);
  if (!(share >= 0.0f && share <= 1.0f)) share = 0.0f;
  // Positions run clockwise from straight ahead: right is 128, behind 256, left 512 - 128 = 384. A
  // point barely left of ahead gives 512, which the remainder keeps inside the table.
  const int g = static_cast<int>(128.0f * share + 0.5f);
  int p = z > 0.0f ? 256 - g : g;
  if (x < 0.0f) p = 512 - p;
  p %= PANNING_POSITIONS;

  if (outChannels <= 0) return;
  if (!spatialise) {
    for (float& gainOut : out->gains) gainOut = dry;
    return;
  }
  const float dirGain = std::sqrt(x * x + z * z);
  // At the listener dirGain is 0 and each output gets an equal share: 4 outputs get 0.5 each,
  // whose squares add up to 1.
  const float ambient = (1.0f / std::sqrt(static_cast<float>(device->m_outputChannels))) * (1.0f - dirGain);
  for (int s = 0; s < outChannels; ++s) {
    // Slots follow the output's order and table columns the channel's, hence the mapping; LFE
    // takes the dry gain without panning.
    const int ch = device->m_speakerToChannel[s];
    out->gains[s] = ch == LFE ? dry : dry * (device->m_panningTable[p][ch] * dirGain + ambient);
  }
}
