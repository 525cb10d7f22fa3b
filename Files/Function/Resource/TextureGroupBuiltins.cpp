/*
 * Lets scripts prefetch, flush, load, unload and query texture pages and texture groups. The
 * texture functions take either a page number or a group name: a string is looked up through
 * NamedGroup, anything else is read as a number. Pages are reached through the texture table,
 * while whole-group loading and unloading go to g_pTexLoadMan, which may be null and is tested
 * before use. Handlers store their failure value first, so an early return already carries the
 * answer.
 */
#include "Files/Function/Resource/TextureGroupBuiltins.h"

#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Resource/UsableTexturePage.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TextureLoad/TextureLoadManager.h"

namespace {

// A local name for the display bit that F_TextureGroupSetMode switches on and off.
constexpr uint32_t kTexGroupOverlay = kPerfTexGroupDisplay;

// Decides how a first argument is understood: a string is a group name, any other kind is read as
// a page number or refused by GroupArgument.
bool IsString(const RValue& value) { return value.Kind() == VALUE_STRING; }

// Looks the page up without loading it, so asking whether a page is ready never starts a load. A
// page with no usable entry counts as not ready.
bool Ready(int id) {
  const TextureTableEntry* entry = UsableTexturePage(GR_Texture_Get_NoLoad(id));
  return entry != nullptr && (entry->texture->m_Flags & kTexFlag_Ready) != 0;
}

// The page, loading it (or its group) when needed, made resident.
const TextureTableEntry* Prefetch(int id) {
  const TextureTableEntry* entry = UsableTexturePage(GR_Texture_Get(id, false, true, false, true));
  // The group's state is not refreshed here. The entry is returned so that a caller with one page
  // can do it, while a caller with many does it once at the end.
  if (entry != nullptr) Graphics::PrefetchTexture(entry->texture);
  return entry;
}

// The group a name argument names, or null after the console line
// (`format` takes the name); its index through `index`.
const TextureGroupInfo* NamedGroup(RValue* arguments, const char* format, int* index) {
  const char* name = QJGetString(arguments, 0);
  const TextureGroupInfo* group = TextureGroupInfo_Find(name, index);
  // The message is formatted with the name as its only value, so `format` must hold exactly one
  // %s. `index` may be null when the caller needs only the group.
  if (group == nullptr) rel_csol->Output(format, name);
  return group;
}

void F_TextureIsReady(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, 0);
  if (!IsString(arguments[0])) {
    SetRealResult(result, Ready(QJGetInt32(arguments, 0)) ? 1 : 0);
    return;
  }
  const TextureGroupInfo* group =
      NamedGroup(arguments, "texture_is_ready(): Texture group %s not found\n", nullptr);
  if (group == nullptr) return;
  // One page that is not ready leaves the answer at 0. A group with no pages passes the loop and
  // answers 1.
  for (int id : group->textures)
    if (!Ready(id)) return;
  SetRealResult(result, 1);
}

void F_TexturePrefetch(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // Also the answer after a successful prefetch: nothing below changes it.
  SetRealResult(result, -1);
  if (!IsString(arguments[0])) {
    if (const TextureTableEntry* entry = Prefetch(QJGetInt32(arguments, 0)))
      TextureGroupInfo_RefreshTextureState(entry->group);
    return;
  }
  int index = -1;
  const TextureGroupInfo* group =
      NamedGroup(arguments, "texture_prefetch(): Texture group %s not found\n", &index);
  if (group == nullptr) return;
  // The loop runs over a copy because Prefetch may load a page or its whole group, and the loop
  // must not depend on the group's own list staying unchanged meanwhile.
  const std::vector<int> pages = group->textures;
  for (int id : pages) Prefetch(id);
  // Once for the whole group, after its last page, using the index NamedGroup filled in.
  TextureGroupInfo_RefreshTextureState(index);
}

void F_TextureFlush(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, -1);
  if (!IsString(arguments[0])) {
    const int id = QJGetInt32(arguments, 0);
    // Pending loads are dropped before the texture is flushed; in the other order a request still
    // waiting could bring the page back.
    if (g_pTexLoadMan != nullptr) g_pTexLoadMan->AbortTextureLoadRequests(id, true);
    if (const TextureTableEntry* entry = UsableTexturePage(GR_Texture_Get_NoLoad(id)))
      Graphics::FlushTexture(entry->texture);
    return;
  }
  int index = -1;
  const TextureGroupInfo* group =
      NamedGroup(arguments, "texture_flush(): Texture group %s not found\n", &index);
  if (group == nullptr) return;
  // The same order for a whole group: its requests go first, by group index, then each page that
  // has a usable entry is flushed.
  if (g_pTexLoadMan != nullptr) g_pTexLoadMan->AbortTextureGroupLoadRequests(index, true);
  for (int id : group->textures)
    if (const TextureTableEntry* entry = UsableTexturePage(GR_Texture_Get_NoLoad(id)))
      Graphics::FlushTexture(entry->texture);
}

// One of a group's four lists as a new array of numbers.
template <const char* kError, int kList>
void F_TextureGroupGetList(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  // Checked before the name is read, as a call without arguments has none.
  if (argumentCount != 1) {
    QJError("%s", kError);
    return;
  }
  // The array replaces the -1 before the group is looked up, so an unknown name gives the new
  // array without any elements added, and no console line.
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  const TextureGroupInfo* group = TextureGroupInfo_Find(QJGetString(arguments, 0), nullptr);
  if (group == nullptr) return;
  // kList picks the same list here and in the count below, so both chains must keep the same
  // order: 0 textures, 1 sprites, 2 fonts, 3 tilesets. Only the textures are a vector; the others
  // are a plain pointer with a separate count.
  const int32_t* values = kList == 0   ? group->textures.data()
                          : kList == 1 ? group->sprites
                          : kList == 2 ? group->fonts
                                       : group->tilesets;
  const int count = kList == 0   ? int(group->textures.size())
                    : kList == 1 ? group->spriteCount
                    : kList == 2 ? group->fontCount
                                 : group->tilesetCount;
  SizeResultArray(array, count);
  for (int i = 0; i < count; ++i) {
    int32_t value;
    std::memcpy(&value, values + i, sizeof value);  // the file's lists may sit unaligned
    RValue number;
    RValue_SetReal(&number, value);
    WriteArrayElement(array, i, &number);
  }
}

// Named arrays, because a string literal cannot be a template argument while an array with static
// storage can.
constexpr char kTexturesError[] = "texturegroup_get_textures() - needs the name of the texture group";
constexpr char kSpritesError[] = "texturegroup_get_sprites() - needs the name of the texture group";
constexpr char kFontsError[] = "texturegroup_get_fonts() - needs the name of the texture group";
constexpr char kTilesetsError[] = "texturegroup_get_tilesets() - needs the name of the texture group";

void F_TextureGroupGetNames(RValue& result, CInstance*, CInstance*, int, RValue*) {
  const int count = TextureGroupInfo_Count();
  // With no groups the result is left as the caller passed it, and no array is made.
  if (count == 0) return;
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  // From the last group, so the array is sized once.
  for (int i = count - 1; i >= 0; --i) {
    // Each pass makes its own string value, writes it into the array and then frees its hold on
    // it. With 3 groups the elements are written as 2, 1, 0, yet each name still lands at its
    // group's index.
    RValue name;
    RValue_SetUndefined(&name);
    QJCreateString(&name, TextureGroupInfo_GetFromIndex(i)->name);
    WriteArrayElement(array, i, &name);
    FREE_RValue(&name);
  }
}

// The group a string argument names, or -1 after the console line; -1
// quietly for any other argument.
int GroupArgument(RValue* arguments, const char* format) {
  // A valid index is never negative, so callers need only test for below 0 to cover a wrong kind
  // of argument and an unknown name alike.
  int index = -1;
  if (!IsString(arguments[0]) || NamedGroup(arguments, format, &index) == nullptr) return -1;
  return index;
}

void F_TextureGroupLoad(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  const int group = GroupArgument(arguments, "texturegroup_load(): Texture group \"%s\" not found\n");
  if (group < 0 || g_pTexLoadMan == nullptr) return;
  // Decompression is on unless the script passes a second argument. Whether the load runs
  // asynchronously is not the script's choice here: it follows the manager's m_async setting.
  const bool decompress = argumentCount > 1 ? QJGetBool(arguments, 1) : true;
  if (g_pTexLoadMan->LoadGroup(group, decompress, g_pTexLoadMan->m_async)) SetRealResult(result, 0);
}

void F_TextureGroupUnload(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, -1);
  const int group = GroupArgument(arguments, "texturegroup_load(): Texture group %s not found\n");
  if (group < 0 || g_pTexLoadMan == nullptr) return;
  // The result becomes 0 only when UnloadGroup reports success; an unknown group, a missing
  // manager and a refusal all leave -1.
  if (g_pTexLoadMan->UnloadGroup(group)) SetRealResult(result, 0);
}

void F_TextureGroupGetStatus(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, -1);
  const int group = GroupArgument(arguments, "texturegroup_load(): Texture group %s not found\n");
  if (group < 0) return;
  // A status of -1 goes back to the script unchanged, the same number as for an unknown group; the
  // console line tells the two apart.
  const int status = TextureGroupInfo_GetStatus(group);
  if (status == -1)
    rel_csol->Output("texturegroup_load(): Texture group %s status can't be determined\n",
                     TextureGroupInfo_GetFromIndex(group)->name);
  SetRealResult(result, status);
}

// Settings are applied by how many arguments were given, and those left out keep their values. The
// result is -1 even when everything was set.
void F_TextureGroupSetMode(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (argumentCount < 1 || g_pTexLoadMan == nullptr) return;
  // The script's flag has the opposite sense of the stored one: true switches loading on demand
  // off.
  g_pTexLoadMan->m_onDemand = !QJGetBool(arguments, 0);
  if (argumentCount > 1) {
    g_pTexLoadMan->m_debugDisplay = QJGetBool(arguments, 1);
    // Switching on also opens the overlay, since the group display is part of it. Switching off
    // clears just its own bit, so other displays that are open stay open.
    if (g_pTexLoadMan->m_debugDisplay)
      GraphicsPerf::ms_DisplayFlags |= kPerfOverlayOpen | kTexGroupOverlay;
    else
      GraphicsPerf::ms_DisplayFlags &= ~kTexGroupOverlay;
  }
  if (argumentCount > 2) {
    int sprite = QJGetInt32(arguments, 2);
    // Read as a plain number, so existence is checked by hand. A missing sprite is stored as -1,
    // which stands for the default.
    if (!Sprite_Exists(sprite)) {
      rel_csol->Output("texturegroup_mode: Specified sprite %d does not exist, switching back to default\n",
                       sprite);
      sprite = -1;
    }
    g_pTexLoadMan->m_loadingSprite = sprite;
  }
}

void F_TextureDebugMessages(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, -1);
  // The number is stored as given and the result stays -1.
  g_TextureDebugMessages = QJGetInt32(arguments, 0);
}

}  // namespace

// For the four list getters the message and the list number are chosen together, so each error
// text must stay paired with its own number.
void InstallTextureGroupFunctions() {
  Function_Replace("texture_is_ready", F_TextureIsReady);
  Function_Replace("texture_prefetch", F_TexturePrefetch);
  Function_Replace("texture_flush", F_TextureFlush);
  Function_Replace("texturegroup_get_textures", F_TextureGroupGetList<kTexturesError, 0>);
  Function_Replace("texturegroup_get_sprites", F_TextureGroupGetList<kSpritesError, 1>);
  Function_Replace("texturegroup_get_fonts", F_TextureGroupGetList<kFontsError, 2>);
  Function_Replace("texturegroup_get_tilesets", F_TextureGroupGetList<kTilesetsError, 3>);
  Function_Replace("texturegroup_get_names", F_TextureGroupGetNames);
  Function_Replace("texturegroup_load", F_TextureGroupLoad);
  Function_Replace("texturegroup_unload", F_TextureGroupUnload);
  Function_Replace("texturegroup_get_status", F_TextureGroupGetStatus);
  Function_Replace("texturegroup_set_mode", F_TextureGroupSetMode);
  Function_Replace("texture_debug_messages", F_TextureDebugMessages);
}
