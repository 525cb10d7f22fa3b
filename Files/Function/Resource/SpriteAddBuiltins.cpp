// Sprites made, copied and saved by scripts: from image files, surfaces and
// other sprites, deleted, duplicated, assigned, merged, and written out as
// PNG files of one frame or of every frame side by side.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Resource/SpriteBuiltinSupport.h"
#include "Files/Function/Resource/SpriteBuiltins.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/ImageWriters.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteAdd.h"
#include "Files/Surface/Surface.h"
#include "Files/TextureLoad/SpriteAddAsync.h"

// Declared by hand here and once more in SpriteBuiltins.cpp, with no header between them, so a
// changed signature has to be changed in both places. InstallSpriteFunctions calls it as its last
// step.
void InstallSpriteAddFunctions();

namespace {

// Fill colour of a saved strip: only the alpha byte is set, so pixels that no frame covers come
// out black and opaque instead of transparent.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// The cast gives the null pointer a function type, which selects the QJGetRef overload that
// StrictSprite also uses, the one taking an existence check. Being null, it supplies no check, so
// a missing surface has to be caught later, by the null test on the screenshot.
int SurfaceArgument(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_SURFACE, static_cast<bool (*)(int)>(nullptr), true);
}

// The two switches count as on only above zero, so 0 and negative numbers both mean off. The index
// from Sprite_Add goes straight into the result as a sprite reference.
void F_SpriteAdd(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const char* file = QJGetString(arguments, 0);
  const int frames = QJGetInt32(arguments, 1);
  const bool removeback = QJGetInt32(arguments, 2) > 0, smooth = QJGetInt32(arguments, 3) > 0;
  const int x = QJGetInt32(arguments, 4), y = QJGetInt32(arguments, 5);
  SetSpriteResult(result, Sprite_Add(file, frames, false, removeback, smooth, false, x, y, false));
}

// Differs from sprite_add in handing the work to Sprite_Add_Async and in having no removeback or
// smooth arguments, which moves the origin up to arguments 2 and 3.
void F_SpriteAddExt(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const char* file = QJGetString(arguments, 0);
  const int frames = QJGetInt32(arguments, 1);
  const int x = QJGetInt32(arguments, 2), y = QJGetInt32(arguments, 3);
  SetSpriteResult(result, Sprite_Add_Async(file, frames, x, y, QJGetBool(arguments, 4)));
}

void F_SpriteReplace(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = StrictSprite(arguments, 0);
  const char* file = QJGetString(arguments, 1);
  const int frames = QJGetInt32(arguments, 2);
  const bool removeback = QJGetInt32(arguments, 3) > 0, smooth = QJGetInt32(arguments, 4) > 0;
  const int x = QJGetInt32(arguments, 5), y = QJGetInt32(arguments, 6);
  // StrictSprite may raise an error and still return when errors are suppressed, so existence is
  // tested again before anything is replaced.
  if (!Sprite_Exists(index)) {
    SetSpriteResult(result, -1);
    return;
  }
  // The answer (1 replaced or started, 0 failed) travels as a sprite reference.
  const bool replaced = Sprite_Replace(index, file, frames, true, removeback, smooth, true, x, y);
  // New images can change the sprite's collision box, so instances that collide with it must have
  // theirs worked out again. This runs whatever Sprite_Replace answered.
  MarkInstancesAsDirty(index);
  SetSpriteResult(result, replaced ? 1 : 0);
}

void F_SpriteCreateFromSurface(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // The size is read before the other arguments so that an empty or negative area ends the call at
  // -1 before a sprite slot is taken.
  const int w = QJGetInt32(arguments, 3), h = QJGetInt32(arguments, 4);
  if (w <= 0 || h <= 0) {
    SetSpriteResult(result, -1);
    return;
  }
  // The slot is taken and its index stored as the result before the surface is read; the pixels
  // are filled in afterwards through Sprite_Data(index).
  const int index = Sprite_AddEmpty();
  SetSpriteResult(result, index);
  const int surface = SurfaceArgument(arguments, 0);
  const int x = QJGetInt32(arguments, 1), y = QJGetInt32(arguments, 2);
  const bool removeback = QJGetInt32(arguments, 5) > 0, smooth = QJGetInt32(arguments, 6) > 0;
  const int xorigin = QJGetInt32(arguments, 7), yorigin = QJGetInt32(arguments, 8);
  // The screenshot is a new bitmap owned by this function; the unique_ptr frees it on every way
  // out, and CreateFromBitmap only gets a plain pointer to it.
  std::unique_ptr<IBitmap> bitmap(GR_Surface_Screenshot_Part(surface, x, y, w, h));
  if (bitmap == nullptr) return;
  Sprite_Data(index)->CreateFromBitmap(bitmap.get(), true, removeback, smooth, false, xorigin, yorigin,
                                       !removeback);
}

// Appends a frame to an existing sprite and writes no result. The sprite's kind and its bitmaps
// are checked before the surface is read, so a refused call takes no screenshot.
void F_SpriteAddFromSurface(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  CSprite* sprite = Sprite_Data(StrictSprite(arguments, 0));
  if (sprite == nullptr) return;
  if (sprite->i_kind != SPRITE_KIND_BITMAP) {
    QJError("sprite_add_from_surface: not supported with vector sprites");
    return;
  }
  // Adding a frame needs the sprite's frames as bitmaps in memory. A sprite whose list is empty is
  // refused, and the message points the script to duplicating it first.
  if (sprite->i_bitmaps.empty()) {
    QJError("sprite_add_from_surface() requires the destination sprite to have been duplicated");
    return;
  }
  const int surface = SurfaceArgument(arguments, 1);
  const int x = QJGetInt32(arguments, 2), y = QJGetInt32(arguments, 3);
  const int w = QJGetInt32(arguments, 4), h = QJGetInt32(arguments, 5);
  // Kept as a number because it is used in two opposite tests: above 0 for removing the background
  // and below 1 for the last argument. For any integer exactly one of them is true, so 0 gives
  // false and true, 1 gives true and false.
  const int removeback = QJGetInt32(arguments, 6);
  const bool smooth = QJGetInt32(arguments, 7) > 0;
  std::unique_ptr<IBitmap> bitmap(GR_Surface_Screenshot_Part(surface, x, y, w, h));
  if (bitmap != nullptr) sprite->AddFromBitmap(bitmap.get(), removeback > 0, smooth, removeback < 1);
}

void F_SpriteDelete(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = StrictSprite(arguments, 0);
  // Three answers: 1 when deleted, 0 when Sprite_Delete refuses, -1 when there is no such sprite.
  SetRealResult(result, Sprite_Exists(index) ? (Sprite_Delete(index) ? 1 : 0) : -1);
}

void F_SpriteDuplicate(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // Set first so that each early return below leaves -1; only the last line overwrites it with the
  // copy's index.
  SetSpriteResult(result, -1);
  const int index = StrictSprite(arguments, 0);
  const CSprite* sprite = Sprite_Data(index);
  if (sprite == nullptr) return;
  // Vector and skeleton sprites are turned away by separate tests because IsVectorKind covers
  // kinds 1 and 3 only.
  if (IsVectorKind(sprite->i_kind)) {
    QJError("sprite_duplicate: not supported for vector sprites");
    return;
  }
  if (sprite->IsSkeleton()) {
    QJError("sprite_duplicate: not supported for skeleton based sprites");
    return;
  }
  SetSpriteResult(result, Sprite_Duplicate(index));
}

// The checks sprite_assign and sprite_merge share, in order; `verb` is
// "assign" or "merge", `missing` the message for a missing sprite. False
// after raising the first that applies.
bool CheckPair(const CSprite* destination, const CSprite* source, const char* verb, const char* missing) {
  // Has to come first: building the table below already calls through both pointers, before the
  // loop looks at a single entry.
  if (destination == nullptr || source == nullptr) {
    QJError("%s", missing);
    return false;
  }
  // All four conditions are worked out when the array is built, but only the first that applies is
  // reported. With a vector destination and a skeleton source, the script sees the message about
  // the destination alone.
  const struct {
    bool applies;
    const char* text;
  } checks[] = {
      {IsVectorKind(destination->i_kind),
       "not supported for vector sprites - destination sprite is a vector sprite"},
      {IsVectorKind(source->i_kind), "not supported for vector sprites - source sprite is a vector sprite"},
      {destination->IsSkeleton(),
       "not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
      {source->IsSkeleton(), "not supported for skeleton based sprites - source sprite is a skeleton sprite"},
  };
  for (const auto& check : checks) {
    if (!check.applies) continue;
    // QJError can return when errors are suppressed, so the false that follows is what keeps the
    // caller from going on.
    QJError("sprite_%s: %s", verb, check.text);
    return false;
  }
  return true;
}

void F_SpriteAssign(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Both references are read strictly, yet the pair is checked again through Sprite_Data, since a
  // suppressed reference error still lets the call continue with a missing sprite.
  const int destination = StrictSprite(arguments, 0), source = StrictSprite(arguments, 1);
  if (!CheckPair(Sprite_Data(destination), Sprite_Data(source), "assign",
                 "Cannot assign to or from non-existing sprite"))
    return;
  // CheckPair catches the unsupported kinds; this catches a failure inside Sprite_Assign itself.
  if (!Sprite_Assign(destination, source)) QJError("Error assigning a sprite.");
}

void F_SpriteMerge(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const int destination = StrictSprite(arguments, 0), source = StrictSprite(arguments, 1);
  if (!CheckPair(Sprite_Data(destination), Sprite_Data(source), "merge",
                 "Cannot merge to or from non-existing sprite"))
    return;
  // Adds the source's frames to the destination; unlike sprite_assign, no answer is looked at
  // here.
  Sprite_Merge(destination, source);
}

void F_SpriteSave(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  CSprite* sprite = Sprite_Data(StrictSprite(arguments, 0));
  const int frame = QJGetInt32(arguments, 1);
  const char* file = QJGetString(arguments, 2);
  if (sprite == nullptr) return;
  if (sprite->i_kind != SPRITE_KIND_BITMAP) {
    QJError("sprite_save: not supported for vector sprites");
    return;
  }
  // The sign is tested before the cast, because a negative frame turned into size_t would become a
  // huge number. Frame -1, or frame 4 of a 4-frame sprite, gives null and ends at the console line
  // below.
  CBitmap32* bitmap =
      frame >= 0 && size_t(frame) < sprite->i_bitmaps.size() ? sprite->i_bitmaps[size_t(frame)] : nullptr;
  if (bitmap == nullptr || bitmap->Pixels() == nullptr) {
    dbg_csol->Output("sprite_save() failed - no bitmap data available\n");
    return;
  }
  // The bitmap's own size: a frame never reads past its pixels.
  WritePNG32(file, bitmap->Pixels(), bitmap->GetWidth(), bitmap->GetHeight());
}

void F_SpriteSaveStrip(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  CSprite* sprite = Sprite_Data(StrictSprite(arguments, 0));
  const char* file = QJGetString(arguments, 1);
  if (sprite == nullptr || file == nullptr) return;
  if (sprite->i_kind != SPRITE_KIND_BITMAP) {
    QJError("sprite_save_strip: not supported for vector sprites");
    return;
  }
  // A sprite with no frames writes no file and says nothing.
  if (sprite->i_numFrames < 1) return;
  const int w = sprite->i_width, h = sprite->i_height, frames = sprite->i_numFrames;
  // The byte count is worked out in 64 bits because the product can outgrow an int. A 64 by 32
  // sprite of 4 frames needs 64 * 4 * 32 * 4 = 32768 bytes; a strip above INT32_MAX bytes is
  // silently not written.
  if (w <= 0 || h <= 0 || int64_t(w) * frames * h * 4 > INT32_MAX) return;
  const int stripWidth = w * frames;
  std::vector<uint32_t> strip(size_t(stripWidth) * size_t(h), kOpaqueBlack);
  for (int i = 0; i < frames; ++i) {
    const CBitmap32* bitmap = size_t(i) < sprite->i_bitmaps.size() ? sprite->i_bitmaps[size_t(i)] : nullptr;
    // One missing frame gives up the whole strip. The file is written only after the loop, so no
    // partial PNG is left behind.
    if (bitmap == nullptr || bitmap->Pixels() == nullptr) {
      dbg_csol->Output("sprite_save_strip() failed - Missing bitmap data\n");
      return;
    }
    // A frame's bitmap may differ in size from the sprite, so only the shared area is copied.
    // Extra pixels are cut off and a shortfall keeps the black fill.
    const int rows = std::min(h, bitmap->GetHeight()), columns = std::min(w, bitmap->GetWidth());
    // Copied row by row because the two sides have different strides: the strip's is stripWidth,
    // the frame's is its own bitmap width. With w 64 and 4 frames, row 2 of frame 1 starts at
    // pixel 2 * 256 + 64 = 576.
    for (int y = 0; y < rows; ++y)
      std::memcpy(&strip[size_t(y) * size_t(stripWidth) + size_t(i) * size_t(w)],
                  bitmap->Pixels() + size_t(y) * size_t(bitmap->GetWidth()), size_t(columns) * 4);
  }
  WritePNG32(file, strip.data(), stripWidth, h);
}

}  // namespace

// Each handler is put in place by name, so the spelling must match the name the resource group
// registered. The order of these lines has no effect on one another, as the names all differ.
void InstallSpriteAddFunctions() {
  Function_Replace("sprite_add", F_SpriteAdd);
  Function_Replace("sprite_add_ext", F_SpriteAddExt);
  Function_Replace("sprite_replace", F_SpriteReplace);
  Function_Replace("sprite_create_from_surface", F_SpriteCreateFromSurface);
  Function_Replace("sprite_add_from_surface", F_SpriteAddFromSurface);
  Function_Replace("sprite_delete", F_SpriteDelete);
  Function_Replace("sprite_duplicate", F_SpriteDuplicate);
  Function_Replace("sprite_assign", F_SpriteAssign);
  Function_Replace("sprite_merge", F_SpriteMerge);
  Function_Replace("sprite_save", F_SpriteSave);
  Function_Replace("sprite_save_strip", F_SpriteSaveStrip);
}
