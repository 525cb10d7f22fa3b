// scr_camera's screen fitting, resolution and zoom: view 0's size follows
// the window (or a fixed resolution chosen by a code in the settings file),
// the application surface follows the view, and the zoom field scales both.
// Bound by the file-level script in ScrCamera.cpp.
#include <cmath>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/CameraRules.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SettingsFile.h"

using namespace game_code;

namespace {

constexpr int kFitWindowCode = 1100;
// Fixed resolutions by code; 1100 (and any code not listed) uses the window.
struct ResolutionRow {
  int code;
  double width, height;
};
constexpr ResolutionRow kResolutions[] = {{1000, 3840, 2160}, {1001, 3440, 1440}, {1002, 1720, 720},
                                          {1003, 2560, 1440}, {1004, 1920, 1080}, {1005, 1280, 720},
                                          {1006, 2560, 1600}, {1007, 1440, 900}};

// The debug zoom: the right stick's vertical axis of pad 0, a step a frame.
constexpr double kZoomPad = 0;
constexpr double kZoomAxis = 32788;
constexpr double kZoomStickThreshold = 0.5;
constexpr double kZoomStep = 0.01;
constexpr double kZoomEase = 0.025;

QJBuiltin s_fitWindowWidth("window_get_width");
QJBuiltin s_fitWindowHeight("window_get_height");
QJBuiltin s_fitViewGetCamera("view_get_camera");
QJBuiltin s_fitSetViewSize("camera_set_view_size");
QJBuiltin s_fitGetViewWidth("camera_get_view_width");
QJBuiltin s_fitGetViewHeight("camera_get_view_height");
QJBuiltin s_fitSurfaceResize("surface_resize");
QJBuiltin s_fitPointDistance("point_distance");
QJBuiltin s_fitLerp("lerp");
QJBuiltin s_fitArrayPush("array_push");
QJBuiltin s_fitAxisValue("gamepad_axis_value");
QJBuiltin s_fitInstanceNumber("instance_number");
QJBuiltin s_fitInstanceFind("instance_find");
QJBuiltin s_fitInstanceExists("instance_exists");
QJBuiltin s_fitVariableInstanceGet("variable_instance_get");
QJBuiltin s_fitAssetGetIndex("asset_get_index");
QJBuiltin s_fitSetColour("draw_set_colour");
QJBuiltin s_fitDrawCircle("draw_circle");
QJBuiltinVariable s_fitApplicationSurface("application_surface");
QJBuiltinVariable s_fitRoomWidth("room_width");
QJBuiltinVariable s_fitRoomHeight("room_height");

QJMemberName s_fitResolucao("resolucao");
QJMemberName s_fitDisplayW("display_w");
QJMemberName s_fitDisplayH("display_h");
QJMemberName s_fitResolucaoPrevia("resolucao_previa");
QJMemberName s_fitCamW("cam_w");
QJMemberName s_fitCamH("cam_h");
QJMemberName s_fitX("x");
QJMemberName s_fitY("y");
QJMemberName s_fitXMax("xMAX");
QJMemberName s_fitYMax("yMAX");
QJMemberName s_fitXMeio("xMEIO");
QJMemberName s_fitYMeio("yMEIO");
QJMemberName s_fitCamZoom("cam_zoom");
QJMemberName s_fitFpsMultiplicador("fps_multiplicador");
QJMemberName s_fitZoomManualDebug("zoom_manual_debug");
QJMemberName s_fitZoomPontos("zoom_pontos");
QJMemberName s_fitFollow("follow");
QJMemberName s_fitZoomAqui("ZOOM_AQUI");
QJMemberName s_fitPointX("X");
QJMemberName s_fitPointY("Y");
QJMemberName s_fitReferencia("referencia");
QJMemberName s_fitGradiente("CalcularGradiente");

QJRValue SelfMember(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
void SetSelfMember(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}

QJRValue CameraOfView0(CInstance* self, CInstance* other) {
  QJRValue view(0.0);
  return Call(s_fitViewGetCamera, self, other, {&view});
}

// Publishes the camera's view size and its half as xMAX, yMAX, xMEIO, yMEIO.
void PublishViewSize(CInstance* self, CInstance* other, QJRValue& camera) {
  const QJRValue width = Call(s_fitGetViewWidth, self, other, {&camera});
  const QJRValue height = Call(s_fitGetViewHeight, self, other, {&camera});
  SetGlobal(s_fitXMax, width);
  SetGlobal(s_fitYMax, height);
  SetGlobal(s_fitXMeio, width / QJRValue(2.0));
  SetGlobal(s_fitYMeio, height / QJRValue(2.0));
}

// The size the resolution code asks for: a listed code's, else the
// window's (an unlisted code, or text that is no whole number, becomes 1100).
void ScreenSize(CInstance* self, CInstance* other, QJRValue& width, QJRValue& height) {
  const QJRValue code = Global(s_fitResolucao);
  for (const ResolutionRow& row : kResolutions) {
    if (!Equal(code, QJRValue(row.code))) continue;
    width = QJRValue(row.width);
    height = QJRValue(row.height);
    return;
  }
  if (!Equal(code, QJRValue(kFitWindowCode))) SetGlobal(s_fitResolucao, QJRValue(double(kFitWindowCode)));
  width = Call(s_fitWindowWidth, self, other);
  height = Call(s_fitWindowHeight, self, other);
}

QJRValue PointOf(CInstance* self, CInstance* other, const QJRValue& x, const QJRValue& y,
                 const QJRValue& value) {
  QJRValue point = NewArray(self, other, 3);
  QJArraySet(point, 0, x);
  QJArraySet(point, 1, y);
  QJArraySet(point, 2, value);
  return point;
}

// Fills the zoom field with the room's corners at 1 and every zoom marker.
void FillZoomPoints(CInstance* self, CInstance* other, QJRValue& points) {
  const QJRValue width = s_fitRoomWidth.Get(self), height = s_fitRoomHeight.Get(self);
  const QJRValue zero(0.0), one(1.0);
  for (QJRValue corner : {PointOf(self, other, zero, zero, one), PointOf(self, other, width, height, one),
                          PointOf(self, other, width, zero, one), PointOf(self, other, zero, height, one)})
    Call(s_fitArrayPush, self, other, {&points, &corner});
  QJRValue marker("obj_camera_ponto_de_zoom");
  QJRValue object = Call(s_fitAssetGetIndex, self, other, {&marker});
  for (int i = 0; QJRValue(i) < Call(s_fitInstanceNumber, self, other, {&object}); ++i) {
    QJRValue index(i);
    QJRValue found = Call(s_fitInstanceFind, self, other, {&object, &index});
    if (!Call(s_fitInstanceExists, self, other, {&found}).asBool()) continue;
    auto get = [&](const char* name) {
      QJRValue variable(name);
      return Call(s_fitVariableInstanceGet, self, other, {&found, &variable});
    };
    QJRValue point = PointOf(self, other, get("x"), get("y"), get("ZOOM_AQUI"));
    Call(s_fitArrayPush, self, other, {&points, &point});
  }
}

double Distance(CInstance* self, CInstance* other, QJRValue x, QJRValue y, QJRValue px, QJRValue py) {
  return Call(s_fitPointDistance, self, other, {&x, &y, &px, &py}).asReal();
}

}  // namespace

// camera_set_responsividade_de_tela(reposicionar): fits view 0 and the
// application surface to the screen when the window size or the code
// changed; with reposicionar, also centres the camera on the view.
RValue& kzl_Script_camera_set_responsividade_de_tela(CInstance* self, CInstance* other, RValue& result,
                                                     int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_camera_set_responsividade_de_tela", 1);
  const bool reposicionar = ArgumentOr(argc, args, 0, QJRValue(false)).asBool();
  QJRValue width, height;
  ScreenSize(self, other, width, height);
  const QJRValue code = Global(s_fitResolucao);
  if (Equal(SelfMember(self, s_fitDisplayH), height) && Equal(SelfMember(self, s_fitDisplayW), width) &&
      Equal(SelfMember(self, s_fitResolucaoPrevia), code))
    return ReturnUndefined(result);
  frame.Line(4);
  QJRValue camera = CameraOfView0(self, other);
  const ViewFit fit = FitViewToScreen(width.asReal(), height.asReal());
  if (!fit.applies) {
    // A window of no size keeps the last view; nothing is recorded, so the
    // next real size applies.
    PublishViewSize(self, other, camera);
    return ReturnUndefined(result);
  }
  SetSelfMember(self, s_fitDisplayH, height);
  SetSelfMember(self, s_fitDisplayW, width);
  SetSelfMember(self, s_fitResolucaoPrevia, code);
  frame.Line(6);
  QJRValue viewWidth(fit.width), viewHeight(fit.height);
  Call(s_fitSetViewSize, self, other, {&camera, &viewWidth, &viewHeight});
  frame.Line(8);
  QJRValue camW = Call(s_fitGetViewWidth, self, other, {&camera});
  QJRValue camH = Call(s_fitGetViewHeight, self, other, {&camera});
  SetSelfMember(self, s_fitCamW, camW);
  SetSelfMember(self, s_fitCamH, camH);
  QJRValue surface = s_fitApplicationSurface.Get(self);
  Call(s_fitSurfaceResize, self, other, {&surface, &camW, &camH});
  frame.Line(9);
  PublishViewSize(self, other, camera);
  if (reposicionar) {
    SetSelfMember(self, s_fitX, camW / QJRValue(2.0));
    SetSelfMember(self, s_fitY, camH / QJRValue(2.0));
  }
  return ReturnUndefined(result);
}

// set_resolucao(valor, salvar): the code the next fitting applies; saved in
// the settings file when salvar.
RValue& kzl_Script_set_resolucao(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_set_resolucao", 1);
  const bool salvar = ArgumentOr(argc, args, 1, QJRValue(false)).asBool();
  const QJRValue value(QJArgument(argc, args, 0));
  SetGlobal(s_fitResolucao, value);
  if (salvar) SettingsWriteString(self, other, "imagem", "resolucao", StringValue(Text(self, other, value)));
  return ReturnUndefined(result);
}

// zoom_camera(so_aplicar): moves cam_zoom (by the debug stick, or towards
// the zoom field's value where `follow` stands) unless so_aplicar, then
// scales the view by it.
RValue& kzl_Script_zoom_camera(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_zoom_camera", 1);
  const bool soAplicar = ArgumentOr(argc, args, 0, QJRValue(false)).asBool();
  if (!soAplicar && SelfMember(self, s_fitZoomManualDebug).asBool()) {
    frame.Line(2);
    QJRValue pad(kZoomPad), axis(kZoomAxis);
    if (Call(s_fitAxisValue, self, other, {&pad, &axis}) > kZoomStickThreshold)
      SetGlobal(s_fitCamZoom, Global(s_fitCamZoom) + QJRValue(kZoomStep));
    else if (Call(s_fitAxisValue, self, other, {&pad, &axis}) < -kZoomStickThreshold)
      SetGlobal(s_fitCamZoom, Global(s_fitCamZoom) - QJRValue(kZoomStep));
  } else if (!soAplicar) {
    frame.Line(3);
    QJRValue points = SelfMember(self, s_fitZoomPontos);
    if (Length(points) < 2) FillZoomPoints(self, other, points);
    frame.Line(4);
    const QJRValue follow = SelfMember(self, s_fitFollow);
    auto get = [&](const char* name) {
      QJRValue target(follow), variable(name);
      return Call(s_fitVariableInstanceGet, self, other, {&target, &variable});
    };
    QJRValue x = get("x"), y = get("y");
    QJRValue goal = CallGlobal(self, other, s_fitGradiente, {&points, &x, &y});
    QJRValue zoom = Global(s_fitCamZoom);
    QJRValue amount = QJRValue(kZoomEase) * Global(s_fitFpsMultiplicador);
    QJRValue eased = Call(s_fitLerp, self, other, {&zoom, &goal, &amount});
    SetGlobal(s_fitCamZoom, std::isnan(eased.asReal()) ? QJRValue(1.0) : eased);
  }
  frame.Line(5);
  QJRValue camera = CameraOfView0(self, other);
  const QJRValue zoom = Global(s_fitCamZoom);
  QJRValue width = zoom * SelfMember(self, s_fitCamW), height = zoom * SelfMember(self, s_fitCamH);
  Call(s_fitSetViewSize, self, other, {&camera, &width, &height});
  PublishViewSize(self, other, camera);
  return ReturnUndefined(result);
}

// CalcularGradiente(pontos, x, y): the zoom field's value at (x, y).
RValue& kzl_Script_CalcularGradiente(CInstance* self, CInstance* other, RValue& result, int argc,
                                     RValue** args) {
  QJStackFrame frame("kzl_Script_CalcularGradiente", 1);
  return kzl_Script_CalcularGradienteMetodo2(self, other, result, argc, args);
}

// CalcularGradienteMetodo2(pontos, x, y): inverse-distance interpolation of
// [x, y, value] points (weight 1 / distance); a point's own value at it, 1
// for no points.
RValue& kzl_Script_CalcularGradienteMetodo2(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_CalcularGradienteMetodo2", 1);
  const QJRValue points(QJArgument(argc, args, 0));
  const QJRValue x(QJArgument(argc, args, 1)), y(QJArgument(argc, args, 2));
  QJRValue values(0.0), weights(0.0);
  for (int i = 0; i < Length(points); ++i) {
    const QJRValue point(points[i]);
    const double d = Distance(self, other, x, y, point[0], point[1]);
    if (Equal(QJRValue(d), QJRValue(0.0))) return Return(result, point[2]);
    const QJRValue weight(1 / d);
    values += QJRValue(point[2]) * weight;
    weights += weight;
  }
  if (Equal(weights, QJRValue(0.0))) return Return(result, QJRValue(1.0));
  return Return(result, values / weights);
}

// CalcularGradienteMetodo1(pontos, x, y): between the two nearest point
// structs (X, Y, referencia); marks them with a green and a purple circle,
// so it belongs in a draw event. The colour stays purple.
RValue& kzl_Script_CalcularGradienteMetodo1(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_CalcularGradienteMetodo1", 1);
  constexpr double kFar = 100000;
  constexpr double kGreen = 32768, kPurple = 8388736, kNearRadius = 30, kSecondRadius = 20;
  const QJRValue points(QJArgument(argc, args, 0));
  const QJRValue x(QJArgument(argc, args, 1)), y(QJArgument(argc, args, 2));
  auto newPoint = [] {
    QJRValue point;
    QJSetInstance(&point);
    QJMemberSet(point.pObj, s_fitPointX.Id(), QJRValue(0.0));
    QJMemberSet(point.pObj, s_fitPointY.Id(), QJRValue(0.0));
    QJMemberSet(point.pObj, s_fitReferencia.Id(), QJRValue(1.0));
    return point;
  };
  auto field = [](const QJRValue& point, QJMemberName& name) { return QJMemberGet(point.pObj, name.Id()); };
  QJRValue nearest = newPoint(), second = newPoint();
  double nearestDistance = kFar, secondDistance = kFar;
  for (int i = 0; i < Length(points); ++i) {
    const QJRValue point(points[i]);
    const double d = Distance(self, other, x, y, field(point, s_fitPointX), field(point, s_fitPointY));
    if (QJRValue(d) < nearestDistance) {
      second = nearest;
      secondDistance = nearestDistance;
      nearest = point;
      nearestDistance = d;
    } else if (QJRValue(d) < secondDistance) {
      second = point;
      secondDistance = d;
    }
  }
  frame.Line(3);
  auto mark = [&](double colour, const QJRValue& point, double radius) {
    QJRValue c(colour), px = field(point, s_fitPointX), py = field(point, s_fitPointY), r(radius),
                        filled(false);
    Call(s_fitSetColour, self, other, {&c});
    Call(s_fitDrawCircle, self, other, {&px, &py, &r, &filled});
  };
  mark(kGreen, nearest, kNearRadius);
  mark(kPurple, second, kSecondRadius);
  QJRValue from = field(nearest, s_fitReferencia), to = field(second, s_fitReferencia);
  QJRValue amount(nearestDistance / (nearestDistance + secondDistance));
  return Return(result, Call(s_fitLerp, self, other, {&from, &to, &amount}));
}
