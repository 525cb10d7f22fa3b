// draw_self and the draw_sprite family: each resolves the sub-image and the
// sprite (argument 1 before argument 0, so a type error names the first bad
// one in that order), refuses the sprite kinds its drawer cannot draw and
// hands the frame to one drawer of the sprite module.
#include "Files/Function/Graphics/SpriteDrawBuiltins.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Graphics/GraphicFamilies.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteQuickDraw.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

constexpr uint32_t kNoTint = 0xFFFFFF;
constexpr uint32_t kSpriteColourBits = 0xFFFFFF;

// A struct may arrive as self: its kind is read through the base it shares.
bool IsInstance(const CInstance* self) {
  return self != nullptr && static_cast<const QJObjectBase*>(self)->m_kind == OBJECT_KIND_INSTANCE;
}

// Only an instance lends its image index to a negative sub-image; a struct
// as self passes it on, so the drawer takes the last frame.
float SubImage(CInstance* self, RValue* arguments) {
  const float subimg = QJGetFloat(arguments, 1);
  return subimg < 0 && IsInstance(self) ? self->GetImageIndex() : subimg;
}

struct Target {
  float subimg;
  int index;
  CSprite* sprite;
};

// The sprite a plain number below 2^31 names, truncated as the reader
// truncates it; null for anything else, including an empty slot, which the
// reader then refuses with its error.
CSprite* NumberedSprite(const RValue& sprite) {
  if (sprite.kind != VALUE_REAL || !(sprite.val >= 0 && sprite.val < 2147483648.0)) return nullptr;
  return Sprite_Data(static_cast<int>(sprite.val));
}

Target ReadTarget(CInstance* self, RValue* arguments) {
  Target target;
  target.subimg = SubImage(self, arguments);
  target.sprite = NumberedSprite(arguments[0]);
  if (target.sprite != nullptr) {
    target.index = static_cast<int>(arguments[0].val);
    return target;
  }
  target.index = QJGetRef(arguments, 0, REFTYPE_SPRITE, Sprite_Exists);
  target.sprite = Sprite_Data(target.index);
  return target;
}

// The sprite, or null after "Unable to render sprite %d" for an empty slot
// (reached only with errors suppressed).
CSprite* RenderableSprite(const Target& target) {
  if (target.sprite == nullptr) QJError("Unable to render sprite %d\n", target.index);
  return target.sprite;
}

bool IsVector(const CSprite* sprite) {
  return sprite->i_kind == SPRITE_KIND_SWF || sprite->i_kind == SPRITE_KIND_VECTOR;
}

// Raises "<name>: not supported for ..." for vector and skeleton sprites;
// true when the drawer can take the sprite.
bool RefuseVectorAndSkeleton(const CSprite* sprite) {
  if (IsVector(sprite)) {
    QJError("%s: not supported for vector sprites", CurrentFunctionName());
    return false;
  }
  if (sprite->IsSkeleton()) {
    QJError("%s: not supported for skeleton based sprites", CurrentFunctionName());
    return false;
  }
  return true;
}

// Skeleton sprites draw on after the error when errors are suppressed.
void WarnSkeleton(const CSprite* sprite) {
  if (sprite->IsSkeleton()) QJError("%s: not supported for skeleton based sprites", CurrentFunctionName());
}

void F_DrawSelf(RValue&, CInstance* self, CInstance*, int, RValue*) { QJKZL_draw_self(self); }

// draw_sprite and draw_sprite_ext are called more than any other built-in,
// nearly always with plain numbers only (the kind every reader takes as it
// is; a marked number's kind word differs). Such a call is converted in
// place, as the readers would convert it, and the draw is the handler's last
// call. Everything else (fewer arguments, other kinds, a number naming no
// sprite) goes through the readers and their errors. The conversions below
// read argument i as `at(i)`, so the handlers (an array of values) and
// draw_sprite_ext's quicker form (the numbers read from their addresses)
// share them.

// Whether the first N arguments are plain numbers. In an array, one kind
// word at a time: the caller has just written the values field by field,
// and a wide load across several of those stores (what the compiler makes
// of an OR over the array) waits for all of them.
template <int N>
bool PlainNumbers(int argumentCount, const RValue* arguments) {
  if (argumentCount < N) return false;
  for (int i = 0; i < N; ++i) {
    if (arguments[i].kind != VALUE_REAL) return false;
  }
  return true;
}

// The processor's truncation: a number outside the int64 range, NaN
// included, comes out as INT64_MIN.
int64_t TruncatedOrMin(double value) {
#if defined(__SSE2__)
  return _mm_cvttsd_si64(_mm_set_sd(value));
#else
  return std::fabs(value) < 9223372036854775808.0 ? static_cast<int64_t>(value) : INT64_MIN;
#endif
}

// The sprite a plain number names as the reader reads it (truncated through
// int64, then int32), or null, which sends the call to the readers. Only
// truncations from 0 to the slot count are taken; there the int32 step
// changes nothing, and any other number gets the reader's answer and error.
CSprite* PlainSprite(double number) {
  const auto index = static_cast<uint64_t>(TruncatedOrMin(number));
  return index < g_spriteSlots.count ? g_spriteSlots.items[index] : nullptr;
}

CSprite* PlainSprite(const RValue& number) { return PlainSprite(number.val); }

// SubImage's answer for a negative sub-image, out of the common path.
[[gnu::noinline]] float NegativeSubImage(CInstance* self, float subimg) {
  return IsInstance(self) ? self->GetImageIndex() : subimg;
}

template <class At>
float PlainSubImage(CInstance* self, At at) {
  const auto subimg = static_cast<float>(at(1).val);
  return subimg < 0 ? NegativeSubImage(self, subimg) : subimg;
}

template <class At>
float PlainFloat(At at, int index) {
  return static_cast<float>(at(index).val);
}

// QJGetInt32's conversion of a number, with one test where every colour
// lands: the processor's truncation is the reader's for every number but
// those it answers INT64_MIN for (-2^63 itself, NaN and every magnitude of
// 2^63 or more), which take the reader's conversion.
template <class At>
uint32_t PlainColour(At at, int index) {
  const double value = at(index).val;
  const int64_t truncated = TruncatedOrMin(value);
  if (__builtin_expect(truncated != INT64_MIN, 1)) return static_cast<uint32_t>(truncated);
  return static_cast<uint32_t>(static_cast<int32_t>(TruncToInt64(value)));
}

// The arguments of a plain draw_sprite_ext call, converted.
struct ExtCall {
  float subimg, x, y, xscale, yscale, angle;
  uint32_t colour;
  float alpha;
};

template <class At>
ExtCall PlainExtCall(CInstance* self, At at) {
  return ExtCall{PlainSubImage(self, at), PlainFloat(at, 2), PlainFloat(at, 3),  PlainFloat(at, 4),
                 PlainFloat(at, 5),       PlainFloat(at, 6), PlainColour(at, 7), PlainFloat(at, 8)};
}

auto InArray(const RValue* arguments) {
  return [arguments](int i) -> const RValue& { return arguments[i]; };
}

// A number already read out of its value, for the conversions above.
struct ReadNumber {
  double val;
};

auto InNumbers(const double* numbers) {
  return [numbers](int i) { return ReadNumber{numbers[i]}; };
}

void F_DrawSpriteRead(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  const Target target = ReadTarget(self, arguments);
  CSprite* sprite = RenderableSprite(target);
  if (sprite == nullptr) return;
  const float x = QJGetFloat(arguments, 2);
  sprite->DrawSimple(target.subimg, x, QJGetFloat(arguments, 3));
}

void F_DrawSpriteExtRead(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  const Target target = ReadTarget(self, arguments);
  CSprite* sprite = RenderableSprite(target);
  if (sprite == nullptr) return;
  float f[5];
  for (int i = 0; i < 5; ++i) f[i] = QJGetFloat(arguments, 2 + i);
  const uint32_t colour = static_cast<uint32_t>(QJGetInt32(arguments, 7));
  sprite->Draw(target.subimg, f[0], f[1], f[2], f[3], f[4], colour, QJGetFloat(arguments, 8));
}

constexpr int kSpriteArguments = 4;
constexpr int kSpriteExtArguments = 9;

[[gnu::noinline]] void DrawSpriteRead(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                      RValue* arguments) {
  Padded<kSpriteArguments, F_DrawSpriteRead>(result, self, other, argumentCount, arguments);
}

[[gnu::noinline]] void DrawSpriteExtRead(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                         RValue* arguments) {
  Padded<kSpriteExtArguments, F_DrawSpriteExtRead>(result, self, other, argumentCount, arguments);
}

void F_DrawSprite(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments) {
  CSprite* sprite =
      PlainNumbers<kSpriteArguments>(argumentCount, arguments) ? PlainSprite(arguments[0]) : nullptr;
  if (sprite == nullptr) return DrawSpriteRead(result, self, other, argumentCount, arguments);
  const auto at = InArray(arguments);
  sprite->DrawSimple(PlainSubImage(self, at), PlainFloat(at, 2), PlainFloat(at, 3));
}

void F_DrawSpriteExt(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                     RValue* arguments) {
  CSprite* sprite =
      PlainNumbers<kSpriteExtArguments>(argumentCount, arguments) ? PlainSprite(arguments[0]) : nullptr;
  if (sprite == nullptr) return DrawSpriteExtRead(result, self, other, argumentCount, arguments);
  const ExtCall c = PlainExtCall(self, InArray(arguments));
  sprite->Draw(c.subimg, c.x, c.y, c.xscale, c.yscale, c.angle, c.colour, c.alpha);
}

// The quicker form of draw_sprite_ext for compiled code: the plain call
// straight from the argument addresses, without the copies of nine values
// into the call's block. It declines every call the handler would send to
// the readers, and a result holding something to release (so making it
// undefined has no other effect). Every value is read before the result is
// made undefined, as an argument may be the result itself. The drawer raises
// nothing. draw_sprite has none: called from the caller's frame, such a form
// measured slower than the four copies it saves.
bool Q_DrawSpriteExt(RValue& result, CInstance* self, CInstance*, int argumentCount, RValue** arguments) {
  if (__builtin_expect(KindIsReference(result.kind), 0)) return false;
  if (argumentCount < kSpriteExtArguments) return false;
  // Each value's kind and number in one pass, the numbers held as they are
  // read rather than their addresses (nine addresses live across the draw
  // took every register the call must save and restore). A number read from
  // a value of another kind is never used: the kinds decline the call first.
  double numbers[kSpriteExtArguments];
  uint32_t kinds = 0;
  for (int i = 0; i < kSpriteExtArguments; ++i) {
    kinds |= arguments[i]->kind;
    numbers[i] = arguments[i]->val;
  }
  if (kinds != VALUE_REAL) return false;
  CSprite* sprite = PlainSprite(numbers[0]);
  if (__builtin_expect(sprite == nullptr, 0)) return false;
  const auto at = InNumbers(numbers);
  // The sub-image as it comes: the quick draw's first test refuses all but
  // a number from 0 up, so one test here sends every other (a negative one,
  // which may be the instance's frame, and NaN) the reader's way, through
  // the sprite's whole Draw, and the common call tests its sign once.
  const ExtCall c{PlainFloat(at, 1), PlainFloat(at, 2), PlainFloat(at, 3),  PlainFloat(at, 4),
                  PlainFloat(at, 5), PlainFloat(at, 6), PlainColour(at, 7), PlainFloat(at, 8)};
  RValue_SetUndefined(&result);
  if (__builtin_expect(!(c.subimg >= 0.0f), 0)) {
    const float subimg = c.subimg < 0 ? NegativeSubImage(self, c.subimg) : c.subimg;
    sprite->Draw(subimg, c.x, c.y, c.xscale, c.yscale, c.angle, c.colour, c.alpha);
    return true;
  }
#if defined(__SSE__)
  // The common draw inline, without the call into the sprite's member.
  if (SpriteQuick::Draw(sprite, c.subimg, c.x, c.y, c.xscale, c.yscale, c.angle, c.colour, c.alpha))
    return true;
#endif
  sprite->DrawAfterQuick(c.subimg, c.x, c.y, c.xscale, c.yscale, c.angle, c.colour, c.alpha);
  return true;
}

void F_DrawSpritePos(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  const Target target = ReadTarget(self, arguments);
  if (target.sprite == nullptr) {
    QJError("Trying to draw non-existing sprite.");
    return;
  }
  if (!RefuseVectorAndSkeleton(target.sprite)) return;
  float f[9];
  for (int i = 0; i < 9; ++i) f[i] = QJGetFloat(arguments, 2 + i);
  target.sprite->DrawPos(target.subimg, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], 0xFFFFFFFFu, f[8]);
}

void F_DrawSpritePart(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  const Target target = ReadTarget(self, arguments);
  if (target.sprite == nullptr || !RefuseVectorAndSkeleton(target.sprite)) return;
  float f[6];
  for (int i = 0; i < 6; ++i) f[i] = QJGetFloat(arguments, 2 + i);
  target.sprite->DrawPart(target.subimg, f[0], f[1], f[2], f[3], f[4], f[5], 1, 1, kNoTint,
                          GR_Draw_Get_Alpha());
}

void F_DrawSpritePartExt(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  const Target target = ReadTarget(self, arguments);
  if (target.sprite == nullptr || !RefuseVectorAndSkeleton(target.sprite)) return;
  float f[8];
  for (int i = 0; i < 8; ++i) f[i] = QJGetFloat(arguments, 2 + i);
  const uint32_t colour = static_cast<uint32_t>(QJGetInt32(arguments, 10));
  target.sprite->DrawPart(target.subimg, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], colour,
                          QJGetFloat(arguments, 11));
}

void F_DrawSpriteGeneral(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  const Target target = ReadTarget(self, arguments);
  if (target.sprite == nullptr || !RefuseVectorAndSkeleton(target.sprite)) return;
  float f[9];
  for (int i = 0; i < 9; ++i) f[i] = QJGetFloat(arguments, 2 + i);
  uint32_t corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = static_cast<uint32_t>(QJGetInt32(arguments, 11 + i));
  target.sprite->DrawGeneral(target.subimg, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], corners[0],
                             corners[1], corners[2], corners[3], QJGetFloat(arguments, 15));
}

template <bool kExt>
void F_DrawSpriteStretched(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  const Target target = ReadTarget(self, arguments);
  CSprite* sprite = RenderableSprite(target);
  if (sprite == nullptr) return;
  WarnSkeleton(sprite);
  float f[4];
  for (int i = 0; i < 4; ++i) f[i] = QJGetFloat(arguments, 2 + i);
  uint32_t colour = kNoTint;
  float alpha = GR_Draw_Get_Alpha();
  if constexpr (kExt) {
    colour = static_cast<uint32_t>(QJGetInt32(arguments, 6));
    alpha = QJGetFloat(arguments, 7);
  }
  sprite->DrawStretched(target.subimg, f[0], f[1], f[2], f[3], colour, alpha);
}

// Tiles cover the current room; outside a room nothing is read or drawn.
template <bool kExt>
void F_DrawSpriteTiled(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  if (Run_Room == nullptr) return;
  const Target target = ReadTarget(self, arguments);
  CSprite* sprite = RenderableSprite(target);
  if (sprite == nullptr) return;
  WarnSkeleton(sprite);
  const float x = QJGetFloat(arguments, 2);
  const float y = QJGetFloat(arguments, 3);
  float xscale = 1, yscale = 1, alpha = GR_Draw_Get_Alpha();
  uint32_t colour = kNoTint;
  if constexpr (kExt) {
    xscale = QJGetFloat(arguments, 4);
    yscale = QJGetFloat(arguments, 5);
    colour = static_cast<uint32_t>(QJGetInt32(arguments, 6));
    alpha = QJGetFloat(arguments, 7);
  }
  sprite->DrawTiled(target.subimg, x, y, xscale, yscale, true, true, 0, 0, float(Run_Room->m_width),
                    float(Run_Room->m_height), colour, alpha);
}

CSprite* DirectSprite(int sprite) {
  CSprite* data = Sprite_Data(sprite);
  if (data == nullptr) QJError("Unable to render sprite %d\n", sprite);
  return data;
}

float DirectSubImage(CInstance* self, float subimg) {
  return subimg < 0 && self != nullptr ? self->GetImageIndex() : subimg;
}

}  // namespace

void QJKZL_draw_self(CInstance* self) {
  if (!IsInstance(self)) return;
  CSprite* sprite = Sprite_Data(self->i_spriteindex);
  if (sprite == nullptr) return;
  // The frames the animation step took off image_index when it wrapped it
  // this step are drawn once more, then consumed.
  const float subimg = self->GetImageIndex() + self->i_imagedelta;
  self->i_imagedelta = 0;
  sprite->Draw(subimg, self->i_x, self->i_y, self->i_imagescalex, self->i_imagescaley, self->i_imageangle,
               self->i_imageblend, self->i_imagealpha);
}

void QJKZL_draw_sprite(CInstance* self, int sprite, float subimg, float x, float y) {
  CSprite* data = DirectSprite(sprite);
  if (data != nullptr) data->DrawSimple(DirectSubImage(self, subimg), x, y);
}

void QJKZL_draw_sprite_ext(CInstance* self, int sprite, float subimg, float x, float y, float xscale,
                           float yscale, float angle, uint32_t colour, float alpha) {
  CSprite* data = DirectSprite(sprite);
  if (data != nullptr)
    data->Draw(DirectSubImage(self, subimg), x, y, xscale, yscale, angle, colour & kSpriteColourBits, alpha);
}

void QJKZL_draw_sprite_part(CInstance* self, int sprite, float subimg, float left, float top, float width,
                            float height, float x, float y) {
  CSprite* data = DirectSprite(sprite);
  if (data != nullptr)
    data->DrawPart(DirectSubImage(self, subimg), left, top, width, height, x, y, 1, 1, kNoTint,
                   GR_Draw_Get_Alpha());
}

void InstallSpriteDrawFunctions() {
  Function_Replace("draw_self", F_DrawSelf);
  Function_Replace("draw_sprite", F_DrawSprite);
  Function_Replace("draw_sprite_ext", F_DrawSpriteExt);
  Function_SetQuick("draw_sprite_ext", Q_DrawSpriteExt);
  Function_Replace("draw_sprite_pos", Padded<11, F_DrawSpritePos>);
  Function_Replace("draw_sprite_part", Padded<8, F_DrawSpritePart>);
  Function_Replace("draw_sprite_part_ext", Padded<12, F_DrawSpritePartExt>);
  Function_Replace("draw_sprite_general", Padded<16, F_DrawSpriteGeneral>);
  Function_Replace("draw_sprite_stretched", Padded<6, F_DrawSpriteStretched<false>>);
  Function_Replace("draw_sprite_stretched_ext", Padded<8, F_DrawSpriteStretched<true>>);
  Function_Replace("draw_sprite_tiled", Padded<4, F_DrawSpriteTiled<false>>);
  Function_Replace("draw_sprite_tiled_ext", Padded<8, F_DrawSpriteTiled<true>>);
}
