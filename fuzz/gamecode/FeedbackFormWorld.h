// The feedback form in a fuzz target's runtime, without a game: a room, an
// object table whose object 97 is the text field and whose form object runs
// the form's compiled Create, Destroy, Alarm 0 and Async events, the global
// scripts the form calls, and a save area in a scratch folder. Without a
// graphics device there are no shaders: the effect built-ins answer as for
// a layer without effects (fx_create -1, the setters nothing), the shader
// look-ups -1; the text cursor's sprite has only its size.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Function/Variables/BuiltInVariableRoutines.h"
#include "Files/IO/LoadSave.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/gamecode/ScriptWorld.h"
#include "game/code/feedback/FeedbackForm.h"
#include "game/code/system/CodeValues.h"
#include "game/code/textfield/TextField.h"

void kzl_Object_obj_ridizado_get_Create_0(CInstance*, CInstance*);
void kzl_Object_obj_ridizado_get_Destroy_0(CInstance*, CInstance*);
void kzl_Object_obj_ridizado_get_Alarm_0(CInstance*, CInstance*);
void kzl_Object_obj_ridizado_get_Other_62(CInstance*, CInstance*);
void kzl_Object_obj_ridizado_get_Other_72(CInstance*, CInstance*);
void kzl_Object_obj_input_text_Create_0(CInstance*, CInstance*);
void kzl_Object_obj_input_text_Destroy_0(CInstance*, CInstance*);
RValue& kzl_GlobalScript_scr_utilitarios(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_data_analytics(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_input_text_create(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_input_text_create_multiline_ext(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_input_text_create_singleline_ext(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_input_text_get_text(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_input_text_set_enabled(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_input_text_set_text(CInstance*, CInstance*, RValue&, int, RValue**);

namespace fuzz_feedback {

inline constexpr int kFormObject = text_field::kFieldObject + 1;
inline constexpr int kRingObject = text_field::kFieldObject + 2;

template <void (*Event)(CInstance*, CInstance*)>
PFUNC_QJC AsCompiled() {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(Event));
}

// Code index i runs entry i.
inline QJCompiledFunction s_formCode[] = {
    {"kzl_Object_obj_ridizado_get_Create_0", AsCompiled<kzl_Object_obj_ridizado_get_Create_0>(), nullptr},
    {"kzl_Object_obj_ridizado_get_Destroy_0", AsCompiled<kzl_Object_obj_ridizado_get_Destroy_0>(), nullptr},
    {"kzl_Object_obj_ridizado_get_Alarm_0", AsCompiled<kzl_Object_obj_ridizado_get_Alarm_0>(), nullptr},
    {"kzl_Object_obj_ridizado_get_Other_62", AsCompiled<kzl_Object_obj_ridizado_get_Other_62>(), nullptr},
    {"kzl_Object_obj_ridizado_get_Other_72", AsCompiled<kzl_Object_obj_ridizado_get_Other_72>(), nullptr},
    {"kzl_Object_obj_input_text_Create_0", AsCompiled<kzl_Object_obj_input_text_Create_0>(), nullptr},
    {"kzl_Object_obj_input_text_Destroy_0", AsCompiled<kzl_Object_obj_input_text_Destroy_0>(), nullptr},
};

inline void AddEvent(int objectIndex, int type, int subtype, int codeIndex) {
  CObjectKZ* object = Object_Data(objectIndex);
  auto* event = new CEvent();
  event->m_pCode = new CCode(codeIndex, false);
  event->m_OwnerObject = objectIndex;
  object->InsertOwnEvent(EventKey(type, subtype), event);
}

inline void NoEffect(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, -1); }

inline std::string& SaveFolder() {
  static std::string folder;
  return folder;
}
// Where the form reads the player's details.
inline std::string UserFile() { return SaveFolder() + "/" + game_code::kFeedbackUserFile; }

// Once per process; false when the scratch folder cannot be made.
inline bool StartWorld(const char* scratchPrefix) {
  g_fInhibitDefaultOutput = true;
  fuzz_world::StartRuntime();
  INITIALIZE_Variable_BuiltIn();
  InitBuiltInVariableRoutines();
  const std::string folder = MakeFuzzScratchFolder(scratchPrefix);
  if (folder.empty()) return false;
  LoadSave::SetBundleDirectory(folder);
  SaveFolder() = folder + "/save";
  LoadSave::SetSaveDirectory(SaveFolder());
  std::filesystem::create_directories(SaveFolder());

  g_fQJC = true;
  QJC_StubSetFunctionTable(s_formCode, int(std::size(s_formCode)));
  Object_Init();
  while (Object_TableCount() <= kRingObject) Object_Add();
  Object_Data(text_field::kFieldObject)->SetName("obj_input_text");
  Object_Data(kFormObject)->SetName("obj_ridizado_get");
  Object_Data(kRingObject)->SetName("obj_ridizado_controller");
  Object_ForgetNameIndex();
  AddEvent(kFormObject, EVENT_CREATE, 0, 0);
  AddEvent(kFormObject, EVENT_DESTROY, 0, 1);
  AddEvent(kFormObject, EVENT_ALARM, 0, 2);
  AddEvent(kFormObject, EVENT_OTHER, 62, 3);
  AddEvent(kFormObject, EVENT_OTHER, 72, 4);
  AddEvent(text_field::kFieldObject, EVENT_CREATE, 0, 5);
  AddEvent(text_field::kFieldObject, EVENT_DESTROY, 0, 6);
  Create_Object_Lists();

  // The text cursor's sprite, by its size alone.
  Sprite_Init();
  while (Sprite_AddEmpty() < text_field::kCursorSprite) {
  }
  Sprite_Data(text_field::kCursorSprite)->i_width = 4;
  Sprite_Data(text_field::kCursorSprite)->i_height = 48;
  // The table's list goes with the statics at exit; its sprites go first.
  std::atexit(FINALIZE_Sprite_Main);

  CLayerManager::Init();
  room_maxid = 100000;
  Run_Room_List = {new CRoom()};
  Current_Room = 0;
  Run_Room_Set(Run_Room_List[0]);

  for (const char* effect : {"fx_create", "fx_set_single_layer", "fx_set_parameter", "layer_set_fx",
                             "layer_get_fx", "shader_get_sampler_index", "shader_get_uniform"})
    Function_Replace(effect, NoEffect);
  CInstance* global = fuzz_world::Global();
  QJRValue ignored;
  for (auto* script :
       {kzl_GlobalScript_scr_utilitarios, kzl_GlobalScript_scr_data_analytics,
        kzl_GlobalScript_input_text_create, kzl_GlobalScript_input_text_create_multiline_ext,
        kzl_GlobalScript_input_text_create_singleline_ext, kzl_GlobalScript_input_text_get_text,
        kzl_GlobalScript_input_text_set_enabled, kzl_GlobalScript_input_text_set_text})
    script(global, global, ignored, 0, nullptr);
  QJMemberSet(g_pGlobal, QJMemberName("is_mobile_device").Id(), QJRValue(false));
  QJMemberSet(g_pGlobal, QJMemberName("in_ridizado_get").Id(), QJRValue(false));
  return true;
}

// A built-in by name, from the global object.
inline QJRValue Builtin(const char* name, std::initializer_list<QJRValue> arguments = {}) {
  QJBuiltin builtin(name);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  CInstance* global = fuzz_world::Global();
  switch (pointers.size()) {
    case 0:
      return game_code::Call(builtin, global, global);
    case 1:
      return game_code::Call(builtin, global, global, {pointers[0]});
    case 2:
      return game_code::Call(builtin, global, global, {pointers[0], pointers[1]});
    case 3:
      return game_code::Call(builtin, global, global, {pointers[0], pointers[1], pointers[2]});
    default:
      return game_code::Call(builtin, global, global, {pointers[0], pointers[1], pointers[2], pointers[3]});
  }
}

inline int Count(int objectIndex) {
  return Builtin("instance_number", {QJRValue(double(objectIndex))}).asInt32();
}

inline bool InRidizadoGet() { return QJMemberGet(g_pGlobal, QJMemberName("in_ridizado_get").Id()).asBool(); }

// The form as the game opens it (its Create runs); null when it was not
// made. A script error escapes.
inline CInstance* OpenForm() {
  const QJRValue id = Builtin("instance_create_depth", {QJRValue(0.0), QJRValue(0.0), QJRValue(-1000.0),
                                                        QJRValue(double(kFormObject))});
  return CInstance::Find(id.asInt32());
}

inline bool Gone(CInstance* instance) { return (instance->i_flags & INSTANCE_MARKED) != 0; }

// Destroys what is left (the form's Destroy runs) and takes the destroyed
// instances out of the room.
inline void CloseAll() {
  Builtin("instance_destroy", {QJRValue(double(kFormObject))});
  Builtin("instance_destroy", {QJRValue(double(text_field::kFieldObject))});
  Run_Room->RemoveMarked(true);
}

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace fuzz_feedback
