// scr_camera: the camera that follows the playable character, and a small
// pseudo-cutscene toolkit (step records queued between two framing steps at
// the camera's place; nothing plays them back yet). The file-level script
// gives the camera's globals their start values, reads the resolution code
// and binds the twelve functions; the screen fitting and the zoom are in
// ScrCameraResponsividade.cpp.
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/CameraRules.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SettingsFile.h"

using namespace game_code;

namespace {

constexpr double kCamNoInstance = -4;
constexpr double kCamCampRoom = 2;
constexpr double kCamBattleRoom = 3;
constexpr double kCamDefaultResolution = 1100;
// The safety rectangle reaches this many view sizes out from the centre.
constexpr double kCamSafetyViews = 3;
// The framing steps of a pseudo-cutscene: 2 to get there, 0.04 to stay.
constexpr double kCamFramingArrive = 2;
constexpr double kCamFramingStay = 0.04;
constexpr double kCamParallaxAlarm = 2;

QJBuiltin s_camAssetGetIndex("asset_get_index");
QJBuiltin s_camInstanceExists("instance_exists");
QJBuiltin s_camVariableInstanceGet("variable_instance_get");
QJBuiltin s_camSetViewPos("camera_set_view_pos");
QJBuiltin s_camGetViewX("camera_get_view_x");
QJBuiltin s_camGetViewY("camera_get_view_y");
QJBuiltin s_camArrayPush("array_push");
QJBuiltin s_camArrayUnion("array_union");
QJBuiltin s_camAnimcurveChannel("animcurve_get_channel");
QJBuiltin s_camPathGetX("path_get_x");
QJBuiltin s_camPathGetY("path_get_y");
QJBuiltinVariable s_camRoom("room");
QJBuiltinVariable s_camViewCamera("view_camera");

QJMemberName s_camX("x");
QJMemberName s_camY("y");
QJMemberName s_camId("id");
QJMemberName s_camAlarm("alarm");
QJMemberName s_camCamX("cam_x");
QJMemberName s_camCamY("cam_y");
QJMemberName s_camXMax("xMAX");
QJMemberName s_camYMax("yMAX");
QJMemberName s_camXMeio("xMEIO");
QJMemberName s_camYMeio("yMEIO");
QJMemberName s_camCamZoom("cam_zoom");
QJMemberName s_camResolucao("resolucao");
QJMemberName s_camBordaLeft("borda_seguranca_camera_left");
QJMemberName s_camBordaTop("borda_seguranca_camera_top");
QJMemberName s_camBordaRight("borda_seguranca_camera_right");
QJMemberName s_camBordaBottom("borda_seguranca_camera_bottom");
QJMemberName s_camPcAtivo("pseudo_cutscene_ativo");
QJMemberName s_camPcArray("pseudo_cutscene_array");
QJMemberName s_camPcStep("pseudo_cutscene_step");
QJMemberName s_camPcTimer("pseudo_cutscene_timer");
QJMemberName s_camPcInstancias("pseudo_cutscene_instancias");
QJMemberName s_camShowEsta("show_esta_pseudo_cutscene");
QJMemberName s_camArrayMinha("pseudo_cutscene_array_minha");
QJMemberName s_camAcPseudo("ac_pseudo_cutscene");
QJMemberName s_camObjParalaxe("obj_paralaxe");
QJMemberName s_camPathGetDirection("path_get_direction");
QJMemberName s_camResponsividade("camera_set_responsividade_de_tela");

// The twelve fields of a step record, in order.
QJMemberName s_camXDestino("x_destino");
QJMemberName s_camYDestino("y_destino");
QJMemberName s_camZoomDestino("zoom_destino");
QJMemberName s_camZoomNoDestino("zoom_no_destino");
QJMemberName s_camAngleDestino("angle_destino");
QJMemberName s_camAcParaChegar("ac_para_chegar");
QJMemberName s_camAcZoomNoLugar("ac_zoom_no_lugar");
QJMemberName s_camTimerParaChegar("timer_para_chegar");
QJMemberName s_camTimerNoDestino("timer_no_destino");
QJMemberName s_camPath("path");
QJMemberName s_camAnglePathAdd("angle_path_add");
QJMemberName s_camIsPath("is_path");

struct CameraDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
// In the order the file-level script binds them.
CameraDeclaration s_cameraFunctions[] = {
    {QJMemberName("pseudo_cutscene_create_step"), kzl_Script_pseudo_cutscene_create_step},
    {QJMemberName("pseudo_cutscene_create_step_path"), kzl_Script_pseudo_cutscene_create_step_path},
    {QJMemberName("pseudo_cutscene_init"), kzl_Script_pseudo_cutscene_init},
    {QJMemberName("pseudo_cutscene_start"), kzl_Script_pseudo_cutscene_start},
    {QJMemberName("camera_set_responsividade_de_tela"), kzl_Script_camera_set_responsividade_de_tela},
    {QJMemberName("camera_update"), kzl_Script_camera_update},
    {QJMemberName("set_resolucao"), kzl_Script_set_resolucao},
    {QJMemberName("zoom_camera"), kzl_Script_zoom_camera},
    {QJMemberName("CalcularGradiente"), kzl_Script_CalcularGradiente},
    {QJMemberName("CalcularGradienteMetodo2"), kzl_Script_CalcularGradienteMetodo2},
    {QJMemberName("CalcularGradienteMetodo1"), kzl_Script_CalcularGradienteMetodo1},
    {QJMemberName("angle_180"), kzl_Script_angle_180},
};

QJRValue Member(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
void SetMember(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}

QJRValue ObjectIndex(CInstance* self, CInstance* other, const char* name) {
  QJRValue asset(name);
  return Call(s_camAssetGetIndex, self, other, {&asset});
}

bool Exists(CInstance* self, CInstance* other, const QJRValue& target) {
  QJRValue given(target);
  return Call(s_camInstanceExists, self, other, {&given}).asBool();
}

// target.name, where an object stands for its first instance.
QJRValue VariableOf(CInstance* self, CInstance* other, const QJRValue& target, const char* name) {
  QJRValue given(target), variable(name);
  return Call(s_camVariableInstanceGet, self, other, {&given, &variable});
}

// target.name() for a method the target holds (bound to it, so it runs on it).
QJRValue MethodOf(CInstance* self, CInstance* other, const QJRValue& target, const char* name,
                  std::initializer_list<RValue*> arguments = {}) {
  QJRValue method = VariableOf(self, other, target, name);
  std::vector<RValue*> pointers(arguments);
  QJRValue answer;
  QJKZL_CallMethod(self, other, answer, static_cast<int>(pointers.size()), &method, pointers.data());
  return answer;
}

QJRValue NewStepRecord(const QJRValue (&fields)[12]) {
  QJRValue record;
  QJSetInstance(&record);
  QJMemberName* names[] = {&s_camXDestino,      &s_camYDestino,        &s_camZoomDestino,
                           &s_camZoomNoDestino, &s_camAngleDestino,    &s_camAcParaChegar,
                           &s_camAcZoomNoLugar, &s_camTimerParaChegar, &s_camTimerNoDestino,
                           &s_camPath,          &s_camAnglePathAdd,    &s_camIsPath};
  for (int i = 0; i < 12; ++i) QJMemberSet(record.pObj, names[i]->Id(), fields[i]);
  return record;
}

// A framing step at the camera's place, with the camera's zoom and angle.
QJRValue FramingStep(CInstance* self, CInstance* other, const QJRValue& channel) {
  const QJRValue camera = ObjectIndex(self, other, "obj_camera");
  QJRValue x = VariableOf(self, other, camera, "x"), y = VariableOf(self, other, camera, "y");
  QJRValue angle = VariableOf(self, other, camera, "cam_angle");
  QJRValue zoom = Global(s_camCamZoom);
  QJRValue curve(channel), arrive(kCamFramingArrive), stay(kCamFramingStay);
  RValue* pointers[] = {&x, &y, &angle, &zoom, &zoom, &curve, &curve, &arrive, &stay};
  QJRValue step;
  kzl_Script_pseudo_cutscene_create_step(self, other, step, 9, pointers);
  return step;
}

}  // namespace

RValue& kzl_GlobalScript_scr_camera(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_camera", 1);
  SetGlobal(s_camPcAtivo, QJRValue(false));
  SetGlobal(s_camPcArray, NewArray(self, other, 0));
  SetGlobal(s_camPcStep, QJRValue(0.0));
  SetGlobal(s_camPcTimer, QJRValue(0.0));
  SetGlobal(s_camPcInstancias, NewArray(self, other, 0));
  for (QJMemberName* border : {&s_camBordaLeft, &s_camBordaTop, &s_camBordaRight, &s_camBordaBottom})
    SetGlobal(*border, QJRValue(0.0));
  frame.Line(2);
  SetGlobal(s_camResolucao,
            SettingsReadString(self, other, "imagem", "resolucao", QJRValue(kCamDefaultResolution)));
  // The sound director multiplies by the zoom wherever a camera exists; 1
  // leaves the view at its fitted size.
  SetGlobal(s_camCamZoom, QJRValue(1.0));
  for (CameraDeclaration& declaration : s_cameraFunctions)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}

// angle_180(angle): the angle folded into -180..180.
RValue& kzl_Script_angle_180(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_angle_180", 1);
  return Return(result, QJRValue(Angle180(QJRValue(QJArgument(argc, args, 0)).asReal())));
}

// pseudo_cutscene_create_step(x, y, angle, zoom on the way, zoom there,
// curve of the way, curve of the zoom, time to arrive, time to stay).
RValue& kzl_Script_pseudo_cutscene_create_step(CInstance*, CInstance*, RValue& result, int argc,
                                               RValue** args) {
  QJStackFrame frame("kzl_Script_pseudo_cutscene_create_step", 1);
  auto arg = [&](int i) { return QJRValue(QJArgument(argc, args, i)); };
  const QJRValue fields[12] = {
      arg(0),        arg(1),         arg(3), arg(4), QJRValue(Angle180(arg(2).asReal())),
      arg(5),        arg(6),         arg(7), arg(8), QJRValue(kCamNoInstance),
      QJRValue(0.0), QJRValue(false)};
  return Return(result, NewStepRecord(fields));
}

// pseudo_cutscene_create_step_path(path, angle added, zoom on the way, zoom
// there, curves, times): a step to the path's end, facing along it. The
// caller answers path_get_direction(path, position).
RValue& kzl_Script_pseudo_cutscene_create_step_path(CInstance* self, CInstance* other, RValue& result,
                                                    int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_pseudo_cutscene_create_step_path", 1);
  auto arg = [&](int i) { return QJRValue(QJArgument(argc, args, i)); };
  QJRValue path = arg(0), end(1.0);
  const QJRValue x = Call(s_camPathGetX, self, other, {&path, &end});
  const QJRValue y = Call(s_camPathGetY, self, other, {&path, &end});
  frame.Line(2);
  QJRValue method = Member(self, s_camPathGetDirection);
  RValue* pointers[] = {&path, &end};
  QJRValue d;
  QJKZL_CallMethod(self, other, d, 2, &method, pointers);
  const QJRValue fields[12] = {x,
                               y,
                               arg(2),
                               arg(3),
                               QJRValue(Angle180(-d.asReal() + arg(1).asReal())),
                               arg(4),
                               arg(5),
                               arg(6),
                               arg(7),
                               path,
                               arg(1),
                               QJRValue(true)};
  return Return(result, NewStepRecord(fields));
}

// pseudo_cutscene_init(): registers the caller as a participant.
RValue& kzl_Script_pseudo_cutscene_init(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_pseudo_cutscene_init", 1);
  SetMember(self, s_camShowEsta, QJRValue(false));
  SetMember(self, s_camArrayMinha, NewArray(self, other, 0));
  QJRValue participants = Global(s_camPcInstancias), id = Member(self, s_camId);
  Call(s_camArrayPush, self, other, {&participants, &id});
  return ReturnUndefined(result);
}

// pseudo_cutscene_start(): queues the caller's steps between two framing
// steps at the camera's place, once per participant.
RValue& kzl_Script_pseudo_cutscene_start(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_pseudo_cutscene_start", 1);
  if (Member(self, s_camShowEsta).asBool()) return ReturnUndefined(result);
  SetMember(self, s_camShowEsta, QJRValue(true));
  SetGlobal(s_camPcAtivo, QJRValue(true));
  SetGlobal(s_camPcStep, QJRValue(1.0));
  SetGlobal(s_camPcTimer, QJRValue(0.0));
  SetGlobal(s_camPcArray, NewArray(self, other, 0));
  frame.Line(2);
  // The participant's own obj_paralaxe when it has one, else the object of
  // that name, as the name reads in the participant's code.
  QJRValue parallax = Member(self, s_camObjParalaxe);
  if (parallax.Kind() == VALUE_UNSET || parallax.Kind() == VALUE_UNDEFINED)
    parallax = ObjectIndex(self, other, "obj_paralaxe");
  if (Exists(self, other, parallax)) {
    QJRValue delay(kCamParallaxAlarm);
    QJKZL_Variable_SetValue(parallax, s_camAlarm.Id(), 0, &delay);
  }
  frame.Line(3);
  QJRValue curve = Member(self, s_camAcPseudo);
  QJRValue channels[3];
  for (int i = 0; i < 3; ++i) {
    QJRValue index(i);
    channels[i] = Call(s_camAnimcurveChannel, self, other, {&curve, &index});
  }
  frame.Line(4);
  QJRValue queue = NewArray(self, other, 0);
  QJRValue first = FramingStep(self, other, channels[0]);
  Call(s_camArrayPush, self, other, {&queue, &first});
  QJRValue own = Member(self, s_camArrayMinha);
  queue = Call(s_camArrayUnion, self, other, {&queue, &own});
  QJRValue last = FramingStep(self, other, channels[0]);
  Call(s_camArrayPush, self, other, {&queue, &last});
  SetGlobal(s_camPcArray, queue);
  return ReturnUndefined(result);
}

// camera_update(instantaneo): fits the view to the screen, puts the camera
// on the playable character in the camp and the battle (on its place at
// once when instantaneo, else on where it is drawn), centres view 0 on the
// camera and publishes the centre and the safety rectangle.
RValue& kzl_Script_camera_update(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_camera_update", 1);
  const bool instantaneo = ArgumentOr(argc, args, 0, QJRValue(false)).asBool();
  CallGlobal(self, other, s_camResponsividade);
  frame.Line(3);
  QJRValue target(kCamNoInstance);
  const QJRValue camp = ObjectIndex(self, other, "obj_player_acampamento");
  if (Exists(self, other, camp)) target = camp;
  const QJRValue battle = ObjectIndex(self, other, "obj_player_peleja");
  if (Exists(self, other, battle)) target = battle;
  const QJRValue room = s_camRoom.Get(self);
  if (!Equal(target, QJRValue(kCamNoInstance)) &&
      (Equal(room, QJRValue(kCamCampRoom)) || Equal(room, QJRValue(kCamBattleRoom)))) {
    frame.Line(4);
    SetMember(self, s_camX,
              instantaneo ? VariableOf(self, other, target, "x") : MethodOf(self, other, target, "x_visual"));
    SetMember(self, s_camY,
              instantaneo ? VariableOf(self, other, target, "y") : MethodOf(self, other, target, "y_visual"));
  }
  frame.Line(5);
  QJRValue camera = s_camViewCamera.Get(self, 0);
  const QJRValue xMeio = Global(s_camXMeio), yMeio = Global(s_camYMeio);
  QJRValue left = Member(self, s_camX) - xMeio, top = Member(self, s_camY) - yMeio;
  Call(s_camSetViewPos, self, other, {&camera, &left, &top});
  frame.Line(6);
  const QJRValue camX = Call(s_camGetViewX, self, other, {&camera}) + xMeio;
  const QJRValue camY = Call(s_camGetViewY, self, other, {&camera}) + yMeio;
  SetGlobal(s_camCamX, camX);
  SetGlobal(s_camCamY, camY);
  frame.Line(7);
  const QJRValue reachX = Global(s_camXMax) * QJRValue(kCamSafetyViews);
  const QJRValue reachY = Global(s_camYMax) * QJRValue(kCamSafetyViews);
  SetGlobal(s_camBordaLeft, camX - reachX);
  SetGlobal(s_camBordaTop, camY - reachY);
  SetGlobal(s_camBordaRight, camX + reachX);
  SetGlobal(s_camBordaBottom, camY + reachY);
  return ReturnUndefined(result);
}
