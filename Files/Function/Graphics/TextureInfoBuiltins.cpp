// The textures and texture coordinates of sprite frames and fonts, texture
// sizes, preloading and priorities, glyph caching and the fonts' SDF and
// effect switches. A texture goes to scripts as a pointer value holding a
// texture id or the handle of a page entry the texture table handed out;
// a number that is neither is never read as an entry.
#include "Files/Function/Graphics/TextureInfoBuiltins.h"

#include <cmath>
#include <cstdint>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/Glyph.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Graphics/GraphicFamilies.h"
#include "Files/Function/Graphics/TextureUVBuiltins.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Instance/Instance.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

// Answers script questions about the textures behind sprites and fonts, and switches font
// rendering options. The sprite and font getters look up the resource, find its page entry or
// texture, and return a handle or a list of coordinates. Such a handle can come back as the
// argument of the texture functions, where preload and priority first turn it into a texture id.
// The font switches work on the font object itself, so a change there is what the matching getter
// reads later. On a missing resource the handlers return without writing a result.
constexpr int kFontUVCount = 4;
// A font asks for only the first four values, the edges on the page; a sprite also gets the trim
// offsets and the cropped parts.
constexpr int kSpriteUVCount = 8;
// Both limits are allowed values: 2 and 32 are accepted, 1 and 33 are not.
constexpr int kMinSdfSpread = 2;
constexpr int kMaxSdfSpread = 32;

// The number is stored in the pointer itself and is not the address of something result owns. An
// error value of -1 travels the same way as a real handle.
void SetTextureResult(RValue& result, int64_t handle) {
  FREE_RValue(&result);
  RValue_SetPtr(&result, reinterpret_cast<void*>(static_cast<intptr_t>(handle)));
}

// The texture id behind a handle: the page of a handed-out entry, else the
// number itself.
int TextureIdOf(int64_t handle) {
  // The table is asked first, and the number is taken as an id only when it is no entry's handle.
  const QJTPageEntry* entry = GR_Texture_HandleEntry(handle);
  if (entry != nullptr) return entry->tp;
  // A number too wide for an int gives -1 and is not cut down: 4294967301 would otherwise lose its
  // upper bits and name texture 5.
  return handle >= INT32_MIN && handle <= INT32_MAX ? static_cast<int>(handle) : -1;
}

bool IsVectorKind(int kind) { return kind == SPRITE_KIND_SWF || kind == SPRITE_KIND_VECTOR; }

// The frame's handle, or -1 after the kind's error.
int64_t FrameTexture(const CSprite* sprite, int frame) {
  // The kinds without a frame texture are sorted out before GetTexture is called. Each gives -1
  // after its error, so the caller still has a number to store.
  if (IsVectorKind(sprite->i_kind)) {
    QJError("sprite_get_texture: not supported for vector sprites");
    return -1;
  }
  if (sprite->IsSkeleton()) {
    QJError("sprite_get_texture: not supported for skeleton based sprites");
    return -1;
  }
  return sprite->GetTexture(frame);
}

// Passes the existence test on to the reader together with the reference type. The direct entry
// QJKZL_sprite_get_texture has no such step, which is why it looks for a missing sprite itself.
int SpriteArgument(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_SPRITE, Sprite_Exists);
}
int FontArgument(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_FONT, Font_Exists);
}

void F_SpriteGetTexture(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // The sprite is read in its own statement so that it comes before the frame number.
  const int sprite = SpriteArgument(arguments, 0);
  QJKZL_sprite_get_texture(result, sprite, QJGetFloat(arguments, 1));
}

void F_SpriteGetBaseUV(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  const int index = SpriteArgument(arguments, 0);
  // Dropping the fraction decides what counts as negative: 2.9 gives frame 2 and -0.5 gives 0,
  // while -1 stays below zero and asks for the instance's current frame.
  double subimg = std::trunc(QJGetFloat(arguments, 1));
  // self can be an object that is no instance, so its kind is checked before GetImageIndex is
  // called. For such a caller a negative frame number stays as it is. An instance at image index
  // 3.7 gives frame 3.
  if (subimg < 0 && self != nullptr && static_cast<const QJObjectBase*>(self)->m_kind == OBJECT_KIND_INSTANCE)
    subimg = std::floor(self->GetImageIndex());
  const CSprite* sprite = Sprite_Data(index);
  if (sprite == nullptr) {
    QJError("Trying to get texture from non-existing sprite.");
    return;
  }
  // Any kind other than bitmap stops here, before a frame is looked up.
  if (sprite->i_kind != SPRITE_KIND_BITMAP) {
    QJError("sprite_get_uvs: not supported for vector sprites");
    return;
  }
  // Converting a double outside the int range is undefined in C++, so infinities, NaN and sizes
  // from 2147483648 up become frame 0.
  const int frame = std::isfinite(subimg) && std::fabs(subimg) < 2147483648.0 ? static_cast<int>(subimg) : 0;
  // The frame's handle is turned back into its page entry. If the table knows no such entry, the
  // result is the whole page.
  SetPageEntryUVsResult(result, GR_Texture_HandleEntry(sprite->GetTexture(frame)), kSpriteUVCount);
}

// Raises the error itself and returns null, so the callers only have to stop.
const CFontKZ* TexturedFont(RValue* arguments) {
  const CFontKZ* font = Font_Data(FontArgument(arguments, 0));
  if (font == nullptr) QJError("trying to get texture from non-existing font");
  return font;
}

void F_FontGetBaseUV(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CFontKZ* font = TexturedFont(arguments);
  // A font without a page entry gets the whole page, 0, 0, 1, 1.
  if (font != nullptr) SetPageEntryUVsResult(result, font->texturePageEntry, kFontUVCount);
}

void F_FontGetTexture(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CFontKZ* font = TexturedFont(arguments);
  if (font == nullptr) return;
  // A font placed on a texture page answers with its entry's handle, which keeps its position on
  // the page; a font without an entry answers with its texture id.
  SetTextureResult(result, font->texturePageEntry != nullptr ? GR_Texture_Handle(font->texturePageEntry)
                                                             : font->TextureId());
}

void F_TextureGetWidth(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // The size functions get the script's number as it came, not resolved by TextureIdOf as for
  // preload and priority.
  SetRealResult(result, GR_Texture_Get_Width(QJGetPtrOrInt(arguments, 0)));
}

void F_TextureGetHeight(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, GR_Texture_Get_Height(QJGetPtrOrInt(arguments, 0)));
}

void F_TexturePreload(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  GR_Texture_Preload(TextureIdOf(QJGetPtrOrInt(arguments, 0)));
}

void F_TextureSetPriority(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // The texture is read and resolved before the priority.
  const int id = TextureIdOf(QJGetPtrOrInt(arguments, 0));
  GR_Texture_Set_Priority(id, QJGetInt32(arguments, 1));
}

void F_FontCacheGlyph(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  CFontKZ* font = Font_Data(FontArgument(arguments, 0));
  if (font == nullptr) return;
  const QJGlyph2* glyph = font->GetGlyph(QJGetInt32(arguments, 1), true);
  if (glyph == nullptr) return;
  // The glyph's position counts from the corner of the font's area, so the area's own position on
  // the page is added: a glyph at 10 in an area at 100 gives 110. Without an entry nothing is
  // added.
  const QJTPageEntry* entry = font->texturePageEntry;
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  // The constructor puts a new struct into result, so pObj may be used only after this call.
  JS_StandardBuiltInObjectConstructor(result, nullptr, nullptr, 0, nullptr);
  result.pObj->Add("x", double(glyph->x + (entry != nullptr ? entry->x : 0)), MEMBER_DEFAULT);
  result.pObj->Add("y", double(glyph->y + (entry != nullptr ? entry->y : 0)), MEMBER_DEFAULT);
}

// The font of a switch, read without a range check, or null after
// "<name>() - font not found".
CFontKZ* SwitchedFont(int index) {
  // The message takes its name from the function being run, so the five font switches can share
  // this helper.
  CFontKZ* font = Font_Data(index);
  if (font == nullptr) QJError("%s() - font not found", CurrentFunctionName());
  return font;
}

int SwitchFontArgument(RValue* arguments) {
  // Reads the font the way draw_set_font does, so a number that names no font gets through to
  // SwitchedFont and its error.
  return QJGetRef(arguments, 0, REFTYPE_FONT, Font_Number(), nullptr, true);
}

void F_FontEnableSdf(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  CFontKZ* font = SwitchedFont(SwitchFontArgument(arguments));
  if (font == nullptr) return;
  // Fonts that do not use freetype are refused before the second argument is read, and keep their
  // setting.
  if (!font->IsUsingFreetype()) {
    QJError(
        "font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for freetype fonts "
        "added "
        "using font_add()");
    return;
  }
  font->EnableSDFRendering(QJGetBool(arguments, 1));
}

void F_FontGetSdfEnabled(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CFontKZ* font = SwitchedFont(SwitchFontArgument(arguments));
  if (font != nullptr) SetRealResult(result, font->sdfEnabled ? 1 : 0);
}

void F_FontSdfSpread(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  CFontKZ* font = SwitchedFont(SwitchFontArgument(arguments));
  if (font == nullptr) return;
  if (!font->IsUsingFreetype()) {
    QJError(
        "font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using font_add()");
    return;
  }
  const int spread = QJGetInt32(arguments, 1);
  // A spread outside the limits only prints a line to the console and leaves the old spread in
  // place, whereas a wrong kind of font raises a script error.
  if (spread < kMinSdfSpread || spread > kMaxSdfSpread) {
    dbg_csol->Output(
        "font_sdf_spread() - specified spread value %d out of range (must be between %d and %d)\n", spread,
        kMinSdfSpread, kMaxSdfSpread);
    return;
  }
  font->SetSDFSpread(spread);
}

void F_FontGetSdfSpread(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CFontKZ* font = SwitchedFont(SwitchFontArgument(arguments));
  // Reading the spread, like reading the SDF flag, works for fonts of either sort; only changing
  // it needs freetype.
  if (font != nullptr) SetRealResult(result, font->sdfSpread);
}

void F_FontEnableEffects(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CFontKZ* font = SwitchedFont(QJGetInt32(arguments, 0));
  if (font == nullptr) return;
  // The flag is stored before the third argument is looked at, so effects can be turned on or off
  // while their parameters stay as they were.
  font->effectParams.effectsEnabled = QJGetBool(arguments, 1);
  // Anything but a struct as the third argument is ignored.
  if (argumentCount > 2 && arguments[2].Kind() == VALUE_OBJECT) font->SetEffectParams(arguments[2].pObj);
}

}  // namespace

void QJKZL_sprite_get_texture(RValue& result, int sprite, float subimg) {
  const CSprite* data = Sprite_Data(sprite);
  if (data == nullptr) {
    QJError("Trying to get texture from non-existing sprite.");
    return;
  }
  // The range test below is false for NaN and infinity too, so both give frame 0. A negative frame
  // goes on to GetTexture unchanged, since there is no instance here to take a current frame from.
  const double frame = std::trunc(double(subimg));
  SetTextureResult(result, FrameTexture(data, std::fabs(frame) < 2147483648.0 ? static_cast<int>(frame) : 0));
}

void InstallTextureInfoFunctions() {
  Function_Replace("sprite_get_texture", Padded<2, F_SpriteGetTexture>);
  Function_Replace("sprite_get_uvs", Padded<2, F_SpriteGetBaseUV>);
  Function_Replace("font_get_uvs", Padded<1, F_FontGetBaseUV>);
  Function_Replace("font_get_texture", Padded<1, F_FontGetTexture>);
  Function_Replace("texture_get_width", Padded<1, F_TextureGetWidth>);
  Function_Replace("texture_get_height", Padded<1, F_TextureGetHeight>);
  Function_Replace("texture_preload", Padded<1, F_TexturePreload>);
  Function_Replace("texture_set_priority", Padded<2, F_TextureSetPriority>);
  Function_Replace("font_cache_glyph", Padded<2, F_FontCacheGlyph>);
  Function_Replace("font_enable_sdf", Padded<2, F_FontEnableSdf>);
  Function_Replace("font_get_sdf_enabled", Padded<1, F_FontGetSdfEnabled>);
  Function_Replace("font_sdf_spread", Padded<2, F_FontSdfSpread>);
  Function_Replace("font_get_sdf_spread", Padded<1, F_FontGetSdfSpread>);
  // Only two arguments are padded, because the third is optional and the handler checks
  // argumentCount before touching it.
  Function_Replace("font_enable_effects", Padded<2, F_FontEnableEffects>);
}
