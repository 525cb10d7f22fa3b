// sprite_get_info and font_get_info: a sprite or font described as one
// struct, members in a fixed order, for tools and debug code.
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/Glyph.h"
#include "Files/Function/Common/InfoStruct.h"
#include "Files/Function/Graphics/GraphicFamilies.h"
#include "Files/Sequence/SpriteSequence.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Support/UTF8.h"

namespace {

// The eleven fields of a page entry, as the frame structs name them.
void AddFrame(InfoStruct& frame, const QJTPageEntry& entry) {
  frame.Number("x", entry.x);
  frame.Number("y", entry.y);
  frame.Number("w", entry.w);
  frame.Number("h", entry.h);
  frame.Number("x_offset", entry.XOffset);
  frame.Number("y_offset", entry.YOffset);
  frame.Number("crop_width", entry.CropWidth);
  frame.Number("crop_height", entry.CropHeight);
  frame.Number("original_width", entry.ow);
  frame.Number("original_height", entry.oh);
  frame.Number("texture", entry.tp);
}

// A bitmap sprite whose first frame has no page entry counts no frames.
int FrameCount(const CSprite& sprite) {
  // Other kinds report the stored count as it is, since the page entries are looked at for bitmaps
  // only.
  if (sprite.i_kind != SPRITE_KIND_BITMAP) return sprite.i_numFrames;
  // The array and the count are tested before element 0 is touched. Only the first entry decides;
  // a later one may still be null, and F_SpriteGetInfo then leaves that frame out of its list.
  const bool hasEntry =
      sprite.i_pageEntries != nullptr && sprite.i_numFrames > 0 && sprite.i_pageEntries[0] != nullptr;
  return hasEntry ? sprite.i_numFrames : 0;
}

// "messages" (every message of every message key, keyframes in order) and
// "frame_info" (one struct per keyframe of the sprite-frames track,
// undefined without one).
void AddSequenceInfo(InfoStruct& info, const CSequence* sequence) {
  std::vector<SpriteSequenceMessage> messages;
  SpriteSequence_Messages(sequence, messages);
  InfoArray messageList;
  for (const SpriteSequenceMessage& message : messages) {
    messageList.AddStruct([&](InfoStruct& entry) {
      entry.Number("frame", message.frame);
      entry.Text("message", message.message.c_str());
    });
  }
  // Set even when no message was found, in which case the value is the empty list.
  info.Value("messages", messageList.Value());
  std::vector<SpriteSequenceFrame> frames;
  // False means there is no sprite-frames track, which scripts see as undefined rather than as an
  // empty list.
  if (!SpriteSequence_FrameInfo(sequence, frames)) {
    info.Undefined("frame_info");
    return;
  }
  InfoArray frameList;
  for (const SpriteSequenceFrame& frame : frames) {
    frameList.AddStruct([&](InfoStruct& entry) {
      entry.Number("frame", frame.frame);
      entry.Number("duration", frame.duration);
      entry.Int("image_index", frame.imageIndex);
    });
  }
  info.Value("frame_info", frameList.Value());
}

// Adds a list of strings under one key. Each element is made undefined before the string is set,
// so the setter never meets an uninitialised value.
void AddTexts(InfoStruct& info, const char* key, const std::vector<std::string>& texts) {
  InfoArray list;
  for (const std::string& text : texts) {
    RValue element;
    RValue_SetUndefined(&element);
    QJSetString(&element, text.c_str());
    list.Add(element);
  }
  info.Value(key, list.Value());
}

void AddBone(InfoStruct& bone, const skel::BoneData& data) {
  // The parent is given by name. A bone without one still has the member, set to undefined.
  if (data.parent != nullptr)
    bone.Text("parent", data.parent->name.c_str());
  else
    bone.Undefined("parent");
  bone.Text("name", data.name.c_str());
  bone.Int("index", data.index);
  bone.Number("length", data.length);
  bone.Number("x", data.x);
  bone.Number("y", data.y);
  bone.Number("rotation", data.rotation);
  bone.Number("scale_x", data.scaleX);
  bone.Number("scale_y", data.scaleY);
  bone.Number("shear_x", data.shearX);
  bone.Number("shear_y", data.shearY);
  bone.Int("transform_mode", int32_t(data.transformMode));
}

void AddSlot(InfoStruct& slot, const skel::SlotData& data, const CSkeletonSprite& skeleton) {
  slot.Text("name", data.name.c_str());
  slot.Int("index", data.index);
  // A slot without a bone gets the text "(none)", unlike a bone without a parent, which gets
  // undefined.
  slot.Text("bone", data.bone != nullptr ? data.bone->name.c_str() : "(none)");
  slot.Text("attachment", data.attachmentName.c_str());
  slot.Number("red", data.color.r);
  slot.Number("green", data.color.g);
  slot.Number("blue", data.color.b);
  slot.Number("alpha", data.color.a);
  slot.Int("blend_mode", int32_t(data.blendMode));
  // The four dark members exist only for slots with a dark colour, so a script has to test for
  // them before reading.
  if (data.hasDarkColor) {
    slot.Number("dark_red", data.darkColor.r);
    slot.Number("dark_green", data.darkColor.g);
    slot.Number("dark_blue", data.darkColor.b);
    slot.Number("dark_alpha", data.darkColor.a);
  }
  // Attachments are looked up through the skeleton by the slot's name; the slot data itself names
  // only the one stored in attachmentName.
  AddTexts(slot, "attachments", skeleton.GetAttachmentsForSlot(data.name.c_str()));
}

// The atlas pages, then (with data) names, bones and slots.
void AddSkeletonInfo(InfoStruct& info, const CSkeletonSprite& skeleton) {
  info.Int("num_atlas", skeleton.GetNumAtlasTextures());
  InfoArray textures;
  for (int page = 0; page < skeleton.GetNumAtlasTextures(); ++page) {
    RValue id;
    RValue_SetReal(&id, skeleton.GetAtlasTextureID(page));
    textures.Add(id);
  }
  info.Value("atlas_textures", textures.Value());
  info.Bool("premultiplied", skeleton.GetPremultiplied());
  const skel::SkeletonData* data = skeleton.Data();
  // Without skeleton data the struct ends here and has no animation, skin, bone or slot members.
  if (data == nullptr) return;
  std::vector<std::string> names;
  for (const auto& animation : data->animations) names.push_back(animation->name);
  AddTexts(info, "animation_names", names);
  // The vector is used again for the skins, so the animation names must be removed first.
  names.clear();
  for (const auto& skin : data->skins) names.push_back(skin->Name());
  AddTexts(info, "skin_names", names);
  InfoArray bones;
  for (const auto& bone : data->bones) bones.AddStruct([&](InfoStruct& entry) { AddBone(entry, *bone); });
  info.Value("bones", bones.Value());
  InfoArray slots;
  for (const auto& slot : data->slots)
    slots.AddStruct([&](InfoStruct& entry) { AddSlot(entry, *slot, skeleton); });
  info.Value("slots", slots.Value());
}

void F_SpriteGetInfo(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CSprite* sprite = Sprite_Data(QJGetRef(arguments, 0, REFTYPE_SPRITE, Sprite_Exists));
  // Returns before the InfoStruct is made, so result is left as it came in.
  if (sprite == nullptr) return;
  InfoStruct info(result);
  info.Number("width", sprite->i_width);
  info.Number("height", sprite->i_height);
  info.Number("xoffset", sprite->i_xorigin);
  info.Number("yoffset", sprite->i_yorigin);
  info.Bool("transparent", sprite->i_transparent);
  info.Bool("smooth", sprite->i_smooth);
  info.Bool("preload", sprite->i_preload);
  info.Number("type", sprite->i_kind);
  info.Number("bbox_left", sprite->i_bbox.left);
  info.Number("bbox_top", sprite->i_bbox.top);
  info.Number("bbox_right", sprite->i_bbox.right);
  info.Number("bbox_bottom", sprite->i_bbox.bottom);
  info.Text("name", sprite->i_name);
  // Read once and used twice: as num_subimages and as the limit of the frame loop below. With four
  // frames whose third entry is null, num_subimages is 4 but "frames" has three elements.
  const int frames = FrameCount(*sprite);
  info.Number("num_subimages", frames);
  // The sprite's own speed and type are the starting values. The sequence call gets pointers to
  // both and can change them, so it must come before they are written to the struct.
  float speed = sprite->i_playbackSpeed;
  int speedType = sprite->i_playbackSpeedType;
  SpriteSequence_PlaybackSpeed(sprite->i_sequence, &speed, &speedType);
  info.Number("frame_speed", speed);
  info.Number("frame_type", speedType);
  // One collision kind is split into two flags: 1 sets use_mask, 2 sets rotated_bounds, and any
  // other value leaves both false.
  info.Bool("use_mask", sprite->i_collisionKind == 1);
  info.Bool("rotated_bounds", sprite->i_collisionKind == 2);
  info.Number("num_masks", sprite->i_numMasks);
  // Only bitmap sprites have the "frames" member. FrameCount has already checked the entry array,
  // so it is not null whenever the loop runs.
  if (sprite->i_kind == SPRITE_KIND_BITMAP) {
    InfoArray list;
    for (int i = 0; i < frames; ++i) {
      const QJTPageEntry* entry = sprite->i_pageEntries[i];
      if (entry == nullptr) continue;
      list.AddStruct([&](InfoStruct& frame) { AddFrame(frame, *entry); });
    }
    info.Value("frames", list.Value());
  }
  if (sprite->i_kind == SPRITE_KIND_SKELETON && sprite->i_skeleton != nullptr)
    AddSkeletonInfo(info, *sprite->i_skeleton);
  if (sprite->i_nineSlice != nullptr) {
    // The object value is put together by hand around the sprite's own nine-slice object; no new
    // object is made.
    RValue slice;
    slice.v64 = 0;
    slice.flags = 0;
    slice.kind = VALUE_OBJECT;
    slice.pObj = sprite->i_nineSlice;
    info.Value("nineslice", slice);
  } else {
    info.Undefined("nineslice");
  }
  // With an embedded sequence the messages come first.
  if (sprite->i_sequence != nullptr) {
    AddSequenceInfo(info, sprite->i_sequence);
  } else {
    // Both members exist without a sequence too, so reading either gives undefined.
    info.Undefined("frame_info");
    info.Undefined("messages");
  }
}

void AddGlyph(InfoStruct& glyph, const CFontKZ& font, const QJGlyph2& record) {
  // A sprite font's glyph is a frame of its sprite.
  if (font.spriteIndex >= 0) {
    // Only "char" is given for a sprite font, and its value comes from w instead of ch.
    glyph.Number("char", record.w);
    return;
  }
  const QJTPageEntry* entry = font.texturePageEntry;
  glyph.Number("char", record.ch);
  // The glyph position is relative to the font's page entry and is moved to its place on the
  // texture page: x 5 in an entry at 100 gives 105. Without an entry it stays 5.
  glyph.Number("x", record.x + (entry != nullptr ? entry->x : 0));
  glyph.Number("y", record.y + (entry != nullptr ? entry->y : 0));
  glyph.Number("w", record.w);
  glyph.Number("h", record.h);
  glyph.Number("shift", record.shift);
  glyph.Number("offset", record.offset);
  glyph.Number("yoffset", record.yoffset);
  // The "kerning" member is left out when the glyph has no pairs.
  if (record.kerningCount <= 0) return;
  // A flat list with two numbers per pair, the previous character and then the amount, so three
  // pairs give six elements.
  InfoArray kerning;
  for (int i = 0; i < record.kerningCount; ++i) {
    RValue number;
    RValue_SetReal(&number, record.Pairs()[i].previous);
    kerning.Add(number);
    RValue_SetReal(&number, record.Pairs()[i].amount);
    kerning.Add(number);
  }
  glyph.Value("kerning", kerning.Value());
}

void F_FontGetInfo(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CFontKZ* font = Font_Data(QJGetRef(arguments, 0, REFTYPE_FONT, Font_Exists));
  // As for sprites, a missing font leaves result as it came in.
  if (font == nullptr) return;
  InfoStruct info(result);
  info.Number("ascenderOffset", font->ascenderOffset);
  info.Number("ascender", font->ascender);
  info.Number("size", font->size);
  info.Ref("spriteIndex", REFTYPE_SPRITE, font->spriteIndex);
  info.Number("texture", font->TextureId());
  info.Text("name", font->name);
  info.Bool("bold", font->bold);
  info.Bool("italic", font->italic);
  info.Bool("freetype", font->IsUsingFreetype());
  info.Number("sdfSpread", font->sdfSpread);
  info.Bool("sdfEnabled", font->sdfEnabled);
  info.Bool("effectsEnabled", font->effectParams.effectsEnabled);
  // Starts as undefined; GetEffectParams fills it before it is added to the struct.
  RValue params;
  RValue_SetUndefined(&params);
  font->GetEffectParams(params);
  info.Struct("effectParams", params);
  // One struct whose member names are the characters themselves and whose values are the glyph
  // structs, so a script looks a glyph up by its character.
  RValue glyphs;
  RValue_SetUndefined(&glyphs);
  InfoStruct members(glyphs);
  for (const QJGlyph2* record : font->glyphs) {
    if (record == nullptr) continue;
    // Zeroed so that the name ends in a null: a UTF-8 character takes at most four of the eight
    // bytes.
    char name[8] = {};
    utf8_set_char(name, record->ch);
    RValue glyph;
    RValue_SetUndefined(&glyph);
    // Writes into this glyph's own value, which is added to the outer struct once AddGlyph has
    // filled it.
    InfoStruct writer(glyph);
    AddGlyph(writer, *font, *record);
    members.Struct(name, glyph);
  }
  // Added last, after every glyph has been written into it.
  info.Struct("glyphs", glyphs);
}

}  // namespace

// Binds both names; each handler reads only argument 0.
void InstallResourceInfoFunctions() {
  Function_Replace("sprite_get_info", Padded<1, F_SpriteGetInfo>);
  Function_Replace("font_get_info", Padded<1, F_FontGetInfo>);
}
