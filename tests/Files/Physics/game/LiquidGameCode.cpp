// The liquid game's compiled code. The room's creation code sets the
// particle radius and makes a circle group; the probe counts steps, draws
// the particles with the red sprite every frame, and at the report step
// reads the particle data through a buffer and the frame it drew from the
// application surface, prints both and ends the game.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Surface/Surface.h"
#include "tests/Files/Physics/game/LiquidGame.h"

namespace {

using namespace liquid_game;

QJBuiltin s_setRadius("physics_particle_set_radius");
QJBuiltin s_groupBegin("physics_particle_group_begin");
QJBuiltin s_groupCircle("physics_particle_group_circle");
QJBuiltin s_groupEnd("physics_particle_group_end");
QJBuiltin s_count("physics_particle_count");
QJBuiltin s_getData("physics_particle_get_data");
QJBuiltin s_draw("physics_particle_draw");
QJBuiltin s_bufferCreate("buffer_create");
QJBuiltin s_gameEnd("game_end");

int s_step = 0;
int s_created = -1;
std::vector<float> s_positions;  // x, y pairs read at the report step

// Calls the built-in with 0, 1, 4 or 12 numbers; its number result, or -1.
double Number(QJBuiltin& builtin, CInstance* self, std::initializer_list<double> numbers) {
  std::vector<QJRValue> values(numbers.begin(), numbers.end());
  std::vector<RValue*> pointers;
  for (QJRValue& v : values) pointers.push_back(&v);
  RValue result;
  RValue_SetUndefined(&result);
  switch (pointers.size()) {
    case 0:
      builtin.Call(self, self, result);
      break;
    case 1:
      builtin.Call(self, self, result, {pointers[0]});
      break;
    case 4:
      builtin.Call(self, self, result, {pointers[0], pointers[1], pointers[2], pointers[3]});
      break;
    default:
      builtin.Call(self, self, result,
                   {pointers[0], pointers[1], pointers[2], pointers[3], pointers[4], pointers[5], pointers[6],
                    pointers[7], pointers[8], pointers[9], pointers[10], pointers[11]});
      break;
  }
  const double number = result.kind == VALUE_REAL ? result.val : -1;
  FREE_RValue(&result);
  return number;
}

int Count(CInstance* self) { return int(Number(s_count, self, {})); }

void RoomCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("RoomCreate");
  Number(s_setRadius, self, {kParticleRadius});
  // flags, group flags, x, y, angle, velocity, spin, colour (white), alpha,
  // strength, category
  Number(s_groupBegin, self, {0, 0, kGroupX, kGroupY, 0, 0, 0, 0, double(0xFFFFFF), 1, 1, 0});
  Number(s_groupCircle, self, {kGroupRadius});
  Number(s_groupEnd, self, {});
  s_created = Count(self);
  std::printf("%screated %d\n", kPrefix, s_created);
  std::fflush(stdout);
}

void ProbeStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeStep");
  if (++s_step != kReportStep) return;
  const int count = Count(self);
  // physics_particle_get_data with the position field into a fixed buffer.
  RValue buffer;
  RValue_SetUndefined(&buffer);
  QJRValue size(double(count * 8)), fixed(0.0), alignment(1.0);
  s_bufferCreate.Call(self, other, buffer, {&size, &fixed, &alignment});
  QJRValue fields(2.0);
  RValue result;
  RValue_SetUndefined(&result);
  s_getData.Call(self, other, result, {&buffer, &fields});
  FREE_RValue(&result);
  IBuffer* bytes = GetIBuffer(int(buffer.v64 & 0xFFFFFFFF));
  int above = 0;
  s_positions.clear();
  for (int i = 0; bytes != nullptr && i < count; ++i) {
    float xy[2];
    std::memcpy(xy, bytes->Data() + 8 * i, 8);
    s_positions.insert(s_positions.end(), {xy[0], xy[1]});
    if (xy[1] < float(kGroundTop))
      ++above;
    else
      std::printf("%sbelow the ground top: %g %g\n", kPrefix, double(xy[0]), double(xy[1]));
  }
  FREE_RValue(&buffer);
  std::printf("%scount %d after %d above %d\n", kPrefix, s_created, count, above);
  std::fflush(stdout);
}

void ProbeDraw(CInstance* self, CInstance*) {
  QJStackFrame frame("ProbeDraw");
  // type flags 0, category 0, sprite 0, frame 0
  Number(s_draw, self, {0, 0, 0, 0});
}

std::vector<uint32_t> ReadSurface() {
  std::vector<uint32_t> pixels;
  IBitmap* bitmap = GR_Surface_Screenshot_Part(g_ApplicationSurface, 0, 0, kWidth, kHeight);
  if (bitmap == nullptr) return pixels;
  pixels.resize(size_t(kWidth) * kHeight);
  int stride = 0;
  const auto* base = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  for (int y = 0; y < kHeight; ++y)
    std::memcpy(&pixels[size_t(y) * kWidth], base + size_t(y) * size_t(stride), size_t(kWidth) * 4);
  bitmap->UnlockBits();
  delete bitmap;
  return pixels;
}

// At the report step: how many of ten particles sit on red pixels, and how many pixels below the ground top
// are not the black background.
void ProbeDrawGui(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeDrawGui");
  if (s_step != kReportStep) return;
  const std::vector<uint32_t> pixels = ReadSurface();
  // Ten particles spread over those inside the room (the liquid flows out
  // along the ground).
  std::vector<int> inside;
  for (size_t i = 0; i + 1 < s_positions.size(); i += 2) {
    const int x = int(s_positions[i]), y = int(s_positions[i + 1]);
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) inside.push_back(y * kWidth + x);
  }
  int red = 0, checked = 0, below = 0;
  if (!pixels.empty() && inside.size() >= 10) {
    for (int k = 0; k < 10; ++k) {
      const uint32_t p = pixels[size_t(inside[size_t(k) * inside.size() / 10])];
      ++checked;
      if ((p & 0xFF) >= 0xF0 && (p >> 8 & 0xFF) <= 0x10 && (p >> 16 & 0xFF) <= 0x10) ++red;
    }
    for (int y = kGroundTop; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if ((pixels[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF) != 0) ++below;
  }
  std::printf("%sred %d of %d below %d surface %s\n", kPrefix, red, checked, below,
              pixels.empty() ? "none" : "read");
  std::fflush(stdout);
  RValue result;
  RValue_SetUndefined(&result);
  QJRValue zero(0.0);
  s_gameEnd.Call(self, other, result, {&zero});
  FREE_RValue(&result);
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kRoomCreate], RoomCreate),
                       CompiledEvent(kCodeNames[kProbeStep], ProbeStep),
                       CompiledEvent(kCodeNames[kProbeDraw], ProbeDraw),
                       CompiledEvent(kCodeNames[kProbeDrawGui], ProbeDrawGui));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
