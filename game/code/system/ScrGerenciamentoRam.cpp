// scr_gerenciamento_ram: memory groups. A memory group names a place and
// lists its texture groups (each in a 1k and a 2k variant) and audio groups;
// loading one loads the variant of each texture group that the texture-size
// setting selects, unloading it releases both variants.
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SettingsFile.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

// Entry kinds.
constexpr double kTexture1k = 0;
constexpr double kTexture2k = 1;
constexpr double kAudioGroup = 2;

// texturegroup_get_status: not loaded, loading.
constexpr double kGroupUnloaded = 0;
constexpr double kGroupLoading = 1;

QJBuiltin s_ramTexturegroupLoad("texturegroup_load");
QJBuiltin s_ramTexturegroupUnload("texturegroup_unload");
QJBuiltin s_ramTexturegroupGetStatus("texturegroup_get_status");
QJBuiltin s_ramAudioGroupLoad("audio_group_load");
QJBuiltin s_ramAudioGroupUnload("audio_group_unload");
QJBuiltin s_ramAudioGroupIsLoaded("audio_group_is_loaded");
QJBuiltin s_ramAssetGetIndex("asset_get_index");
QJBuiltin s_ramArrayPush("array_push");

QJMemberName s_ramGrupos("ram_gerenciamento_grupos");
QJMemberName s_ramAtual("ram_atual");
QJMemberName s_ramTextureSize("ram_texture_size");

QJMemberName s_ramTextureSizeSetName("ram_texture_size_set");
QJMemberName s_ramAddGrupoName("ram_add_grupo");
QJMemberName s_ramGrupoLoadName("ram_grupo_load");
QJMemberName s_ramGrupoUnloadName("ram_grupo_unload");
QJMemberName s_ramCheckIsLoadedName("ram_check_is_loaded");

// The stored setting: 0 selects the 1k groups, anything else the 2k ones.
// Only 0 and 1 have sprites (a 2 would find no variant at all).
double TextureSize(double stored) { return stored == 0 ? 0 : 1; }

// One entry of a memory group's list, [kind, name].
struct Entry {
  double kind;
  QJRValue name;
};

// The entries of memory group `group`, in order.
std::vector<Entry> EntriesOf(const RValue& group) {
  const QJRValue groups = Global(s_ramGrupos);
  const QJRValue entries(groups[static_cast<int>(QJRValue(group).asReal())]);
  std::vector<Entry> list;
  for (int i = 0; i < Length(entries); ++i) {
    const QJRValue entry(entries[i]);
    list.push_back({QJRValue(entry[0]).asReal(), QJRValue(entry[1])});
  }
  return list;
}

// An audio-group built-in on the entry's group: they take the group's id,
// the entry holds its name.
QJRValue AudioGroupCall(QJBuiltin& builtin, CInstance* self, CInstance* other, const QJRValue& name) {
  QJRValue given(name);
  QJRValue id = Call(s_ramAssetGetIndex, self, other, {&given});
  return Call(builtin, self, other, {&id});
}

}  // namespace

// ram_texture_size_set(size, save = true)
RValue& kzl_Script_ram_texture_size_set(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_ram_texture_size_set", 1);
  const QJRValue size(QJArgument(argc, args, 0));
  SetGlobal(s_ramTextureSize, size);
  if (ArgumentOr(argc, args, 1, QJRValue(true)).asBool())
    SettingsWriteReal(self, other, "texture_size", "texture_size", size.asReal());
  return ReturnUndefined(result);
}

// ram_add_grupo(group, kind, name): appends [kind, name] to the group's list.
RValue& kzl_Script_ram_add_grupo(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_ram_add_grupo", 1);
  const int group = static_cast<int>(QJRValue(QJArgument(argc, args, 0)).asReal());
  QJRValue groups = Global(s_ramGrupos);
  QJRValue entries(groups[group]);
  QJRValue entry;
  QJArraySet(entry, 0, QJArgument(argc, args, 1));
  QJArraySet(entry, 1, QJArgument(argc, args, 2));
  QJArraySet(entries, Length(entries), entry);
  QJArraySet(groups, group, entries);
  SetGlobal(s_ramGrupos, groups);
  return ReturnUndefined(result);
}

RValue& kzl_Script_ram_grupo_load(CInstance* self, CInstance* other, RValue& result, int argc,
                                  RValue** args) {
  QJStackFrame frame("kzl_Script_ram_grupo_load", 1);
  QJRValue group(QJArgument(argc, args, 0));
  const double size = Global(s_ramTextureSize).asReal();
  for (Entry& entry : EntriesOf(group)) {
    if (entry.kind == kAudioGroup) {
      AudioGroupCall(s_ramAudioGroupLoad, self, other, entry.name);
    } else if ((entry.kind == kTexture1k && size == 0) || (entry.kind == kTexture2k && size == 1)) {
      Call(s_ramTexturegroupLoad, self, other, {&entry.name});
    }
  }
  QJRValue loaded = Global(s_ramAtual);
  Call(s_ramArrayPush, self, other, {&loaded, &group});
  return ReturnUndefined(result);
}

RValue& kzl_Script_ram_grupo_unload(CInstance* self, CInstance* other, RValue& result, int argc,
                                    RValue** args) {
  QJStackFrame frame("kzl_Script_ram_grupo_unload", 1);
  QJRValue group(QJArgument(argc, args, 0));
  for (Entry& entry : EntriesOf(group)) {
    if (entry.kind == kAudioGroup) {
      AudioGroupCall(s_ramAudioGroupUnload, self, other, entry.name);
    } else {
      Call(s_ramTexturegroupUnload, self, other, {&entry.name});
    }
  }
  QJRValue loaded = Global(s_ramAtual);
  RValue* arguments[] = {&loaded, &group};
  QJRValue ignored;
  kzl_Script_array_remove(self, other, ignored, 2, arguments);
  return ReturnUndefined(result);
}

// ram_check_is_loaded(): true once every entry of the loaded groups that the
// texture size selects is resident.
RValue& kzl_Script_ram_check_is_loaded(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_ram_check_is_loaded", 1);
  const QJRValue loaded = Global(s_ramAtual);
  const double size = Global(s_ramTextureSize).asReal();
  for (int g = 0; g < Length(loaded); ++g) {
    for (Entry& entry : EntriesOf(loaded[g])) {
      if (entry.kind == kAudioGroup) {
        if (!AudioGroupCall(s_ramAudioGroupIsLoaded, self, other, entry.name).asBool())
          return Return(result, QJRValue(false));
      } else if (entry.kind == size) {
        const double status = Call(s_ramTexturegroupGetStatus, self, other, {&entry.name}).asReal();
        if (status == kGroupUnloaded || status == kGroupLoading) return Return(result, QJRValue(false));
      }
    }
  }
  return Return(result, QJRValue(true));
}

RValue& kzl_GlobalScript_scr_gerenciamento_ram(CInstance* self, CInstance* other, RValue& result, int,
                                               RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_gerenciamento_ram", 1);
  SetGlobal(s_ramGrupos, NewArray(self, other, 2));
  SetGlobal(s_ramAtual, NewArray(self, other, 0));
  frame.Line(2);
  const double stored = SettingsReadReal(self, other, "texture_size", "texture_size", 1);
  SetGlobal(s_ramTextureSize, QJRValue(TextureSize(stored)));
  frame.Line(3);
  const struct {
    double group, kind;
    const char* name;
  } entries[] = {{0, kTexture1k, "txg_1k_acampamento"},
                 {0, kTexture2k, "txg_2k_acampamento"},
                 {1, kTexture1k, "txg_1k_caatinga"},
                 {1, kTexture2k, "txg_2k_caatinga"}};
  for (const auto& e : entries) {
    QJRValue group(e.group), kind(e.kind), name(e.name);
    RValue* arguments[] = {&group, &kind, &name};
    QJRValue ignored;
    kzl_Script_ram_add_grupo(self, other, ignored, 3, arguments);
  }
  BindGlobalFunction(self, s_ramTextureSizeSetName, kzl_Script_ram_texture_size_set);
  BindGlobalFunction(self, s_ramAddGrupoName, kzl_Script_ram_add_grupo);
  BindGlobalFunction(self, s_ramGrupoLoadName, kzl_Script_ram_grupo_load);
  BindGlobalFunction(self, s_ramGrupoUnloadName, kzl_Script_ram_grupo_unload);
  BindGlobalFunction(self, s_ramCheckIsLoadedName, kzl_Script_ram_check_is_loaded);
  return result;
}
