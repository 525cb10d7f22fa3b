// obj_ridizado_get's Draw GUI: the form laid out around the GUI's centre
// (raised by teclado_y_offset on a mobile device), its input, and the send
// action, which writes the feedback record into the user file and starts
// enviar_feedback. While sending only the panel and its lines are drawn and
// no input is taken (Escape still closes).
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/FeedbackForm.h"
#include "game/code/system/CodeValues.h"
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace feedback_form;

namespace {

constexpr double kFormPanelSprite = 622, kFormSendSprite = 623, kFormCloseSprite = 624, kFormTypeSprite = 625,
                 kFormContactFrame = 626, kFormNameFrame = 627, kFormMessageFrame = 628,
                 kFormHeaderSprite = 629;
constexpr double kFormBodyFont = 1, kFormTitleFont = 2;
constexpr double kFormLeft = 0, kFormCentre = 1, kFormRight = 2;  // and top, middle, bottom
constexpr double kFormCloseDx = 1118, kFormCloseDy = -590, kFormCloseRadius = 60;
constexpr double kFormBoxBefore = 16, kFormBoxAfter = 15;

QJBuiltin s_formGuiWidth("display_get_gui_width");
QJBuiltin s_formGuiHeight("display_get_gui_height");
QJBuiltin s_formMouseXGui("device_mouse_x_to_gui");
QJBuiltin s_formMouseYGui("device_mouse_y_to_gui");
QJBuiltin s_formPressed("mouse_check_button_pressed");
QJBuiltin s_formDrawSprite("draw_sprite");
QJBuiltin s_formDrawSpriteExt("draw_sprite_ext");
QJBuiltin s_formDrawText("draw_text_transformed");
QJBuiltin s_formStringWidth("string_width");
QJBuiltin s_formReplaceAll("string_replace_all");
QJBuiltin s_formSpriteWidth("sprite_get_width");
QJBuiltin s_formSpriteHeight("sprite_get_height");
QJBuiltin s_formInRectangle("point_in_rectangle");
QJBuiltin s_formInCircle("point_in_circle");
QJBuiltin s_formInstanceNumber("instance_number");
QJBuiltin s_formInstanceFind("instance_find");
QJBuiltin s_formInstanceDestroy("instance_destroy");
QJBuiltin s_formVariableExists("variable_instance_exists");
QJBuiltin s_formIniOpen("ini_open");
QJBuiltin s_formIniWrite("ini_write_string");
QJBuiltin s_formIniClose("ini_close");
QJBuiltin s_formString("string");
QJBuiltinVariable s_formWorkingDirectory("working_directory");

QJMemberName s_formSetText("draw_set_text");
QJMemberName s_formTxt("txt");
QJMemberName s_formSetTransformation("input_text_set_transformation");
QJMemberName s_formSetEnabled("input_text_set_enabled");
QJMemberName s_formGetText("input_text_get_text");
QJMemberName s_formLoginId("Login_get_ID");
QJMemberName s_formLevel("level_atual_string");
QJMemberName s_formOsName("os_type_string");
QJMemberName s_formTitulo("titulo");

QJRValue FormVar(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }

void FormText(CInstance* self, CInstance* other, double font, double halign, double valign) {
  QJRValue f(font), h(halign), v(valign), colour(kWhite), unset;
  CallGlobal(self, other, s_formSetText, {&f, &h, &v, &colour, &unset, &unset});
}

QJRValue FormTxt(CInstance* self, CInstance* other, const char* id) {
  QJRValue key(id);
  return CallGlobal(self, other, s_formTxt, {&key});
}

void FormDraw(CInstance* self, CInstance* other, double x, double y, QJRValue text, double scale) {
  QJRValue atX(x), atY(y), by(scale), angle(0.0);
  Call(s_formDrawText, self, other, {&atX, &atY, &text, &by, &by, &angle});
}

void FormSprite(CInstance* self, CInstance* other, double sprite, double image, double x, double y) {
  QJRValue s(sprite), i(image), atX(x), atY(y);
  Call(s_formDrawSprite, self, other, {&s, &i, &atX, &atY});
}

bool FormInRectangle(CInstance* self, CInstance* other, double mx, double my, double x1, double y1, double x2,
                     double y2) {
  QJRValue px(mx), py(my), a(x1), b(y1), c(x2), d(y2);
  return Call(s_formInRectangle, self, other, {&px, &py, &a, &b, &c, &d}).asBool();
}

struct FormFrame {
  double cx, cy, mx, my;
  bool pressed;
};

// The form's own fields: where each stands from the centre, the offset it
// asks for on a mobile device (from half the GUI height) and its frame.
struct FormFieldPlace {
  QJMemberName* instance;
  double dx, dy, keyboardFromHalf, frame;
};
const FormFieldPlace kFormPlaces[] = {
    {&kInstEmail, -1060, -380, -540, kFormContactFrame},
    {&kInstDiscord, 70, -380, -540, kFormContactFrame},
    {&kInstNome, -1060, -185, -335, kFormNameFrame},
    {&kInstFeedback, -1060, -15, -140, kFormMessageFrame},
};

const FormFieldPlace* FormPlaceOf(CInstance* self, const QJRValue& id) {
  for (const FormFieldPlace& place : kFormPlaces)
    if (Equal(FormVar(self, *place.instance), id)) return &place;
  return nullptr;
}

void FormField(CInstance* self, CInstance* other, const FormFrame& at, QJRValue id, CInstance* field,
               double guiHeight) {
  QJObjectBase* object = AsObject(field);
  const FormFieldPlace* place = FormPlaceOf(self, id);
  if (place != nullptr) {
    QJMemberSet(object, text_field::kX.Id(), QJRValue(at.cx + place->dx));
    QJMemberSet(object, text_field::kY.Id(), QJRValue(at.cy + place->dy));
    QJMemberSet(object, text_field::kTecladoYOffset.Id(), QJRValue(guiHeight / 2 + place->keyboardFromHalf));
  }
  const double x = QJMemberGet(object, text_field::kX.Id()).asReal();
  const double y = QJMemberGet(object, text_field::kY.Id()).asReal();
  QJRValue atX(x), atY(y), one(1.0), zero(0.0);
  CallGlobal(self, other, s_formSetTransformation, {&id, &atX, &atY, &one, &one, &zero});
  const double width = QJMemberGet(object, text_field::kWidth.Id()).asReal();
  const double height = QJMemberGet(object, text_field::kHeight.Id()).asReal();
  const bool top = QJMemberGet(object, text_field::kVAlign.Id()).asReal() == 0;
  const double x1 = x - kFormBoxBefore, x2 = x + width + kFormBoxAfter;
  const double y1 = top ? y - kFormBoxBefore : y - height / 2 - kFormBoxBefore;
  const double y2 = top ? y + height + kFormBoxAfter : y + height / 2 + kFormBoxAfter;
  if (at.pressed) {
    QJRValue inside(FormInRectangle(self, other, at.mx, at.my, x1, y1, x2, y2));
    CallGlobal(self, other, s_formSetEnabled, {&id, &inside});
  }
  QJRValue name("titulo");
  if (Call(s_formVariableExists, self, other, {&id, &name}).asBool()) {
    FormText(self, other, kFormTitleFont, kFormLeft, kFormRight);
    FormDraw(self, other, x1 + 15, y1 - 10, QJMemberGet(object, s_formTitulo.Id()), 0.75);
  }
  if (place == nullptr) return;
  const bool focused = QJMemberGet(object, text_field::kEnabled.Id()).asBool();
  FormSprite(self, other, place->frame, focused ? 1 : 0, x1, y1 + 5);
}

void FormWrite(CInstance* self, CInstance* other, const char* section, const char* key, QJRValue value) {
  QJRValue s(section), k(key);
  Call(s_formIniWrite, self, other, {&s, &k, &value});
}

QJRValue FormFieldText(CInstance* self, CInstance* other, QJMemberName& field) {
  QJRValue id = FormVar(self, field), iniSafe;
  return CallGlobal(self, other, s_formGetText, {&id, &iniSafe});
}

CInstance* FormRing(CInstance* self, CInstance* other) {
  QJRValue ring(FeedbackRingObject(self, other)), first(0.0);
  return text_field::FieldInstance(self, other, Call(s_formInstanceFind, self, other, {&ring, &first}));
}

// The send action: the record into the user file, then the upload.
void FormSendAction(CInstance* self, CInstance* other) {
  const QJRValue id = CallGlobal(self, other, s_formLoginId);
  QJRValue path = StringValue(Text(self, other, s_formWorkingDirectory.Get(self)) + kFeedbackUserFile);
  Call(s_formIniOpen, self, other, {&path});
  FormWrite(self, other, "user", "id", id);
  FormWrite(self, other, "build", "v", QJRValue(1.0));
  FormWrite(self, other, "feedback", "level", CallGlobal(self, other, s_formLevel));
  FormWrite(self, other, "feedback", "id", FormVar(self, kFeedbackId));
  FormWrite(self, other, "feedback", "status", QJRValue("novo"));
  const std::pair<QJMemberName*, QJMemberName*> contacts[] = {
      {&kTextoEmail, &kInstEmail}, {&kTextoDiscord, &kInstDiscord}, {&kTextoNome, &kInstNome}};
  const char* keys[] = {"email", "discord", "nome"};
  for (int i = 0; i < 3; ++i) {
    QJRValue text = FormFieldText(self, other, *contacts[i].second);
    QJMemberSet(AsObject(self), contacts[i].first->Id(), text);
    FormWrite(self, other, "user", keys[i], text);
  }
  CInstance* ring = FormRing(self, other);
  QJRValue fps = ring != nullptr ? QJMemberGet(AsObject(ring), kRingFps.Id()) : QJRValue();
  QJRValue fpsReal = ring != nullptr ? QJMemberGet(AsObject(ring), kRingFpsReal.Id()) : QJRValue();
  QJRValue technical("[|n|][|n|]fps: {0}, fps_real: {1}"), system("[|n|]so: {0}");
  QJRValue os = CallGlobal(self, other, s_formOsName);
  const std::string message =
      Text(self, other, FormFieldText(self, other, kInstFeedback)) +
      Text(self, other, Call(s_formString, self, other, {&technical, &fps, &fpsReal})) +
      Text(self, other, Call(s_formString, self, other, {&system, &os}));
  QJMemberSet(AsObject(self), kTextoFeedback.Id(), StringValue(message));
  FormWrite(self, other, "feedback", "msg", StringValue(message));
  const bool bug = !Equal(FormVar(self, kTipo), QJRValue(0.0));
  FormWrite(self, other, "feedback", "tipo", QJRValue(bug ? "BUG" : "Comentário"));
  Call(s_formIniClose, self, other);
  QJRValue sender = FormVar(self, kEnviarFeedback), ignored;
  QJKZL_CallMethod(self, other, ignored, 0, &sender, nullptr);
  QJRValue fields(static_cast<double>(text_field::kFieldObject));
  Call(s_formInstanceDestroy, self, other, {&fields});
}

void FormTypeButtons(CInstance* self, CInstance* other, const FormFrame& at) {
  QJRValue sprite(kFormTypeSprite);
  const double w = Call(s_formSpriteWidth, self, other, {&sprite}).asReal();
  const double h = Call(s_formSpriteHeight, self, other, {&sprite}).asReal();
  const std::pair<double, const char*> buttons[] = {{0, "QUIBB_ENVIAR_TIPO_DE_ENVIO_COMENTARIO"},
                                                    {1, "QUIBB_ENVIAR_TIPO_DE_ENVIO_BUG"}};
  for (const auto& [tipo, label] : buttons) {
    const double bx = at.cx - 1076 + tipo * (w + 20), by = at.cy + 515;
    FormSprite(self, other, kFormTypeSprite, Equal(FormVar(self, kTipo), QJRValue(tipo)) ? 1 : 0, bx, by);
    FormDraw(self, other, bx + w / 2, by + h / 2, FormTxt(self, other, label), 0.75);
    if (at.pressed && FormInRectangle(self, other, at.mx, at.my, bx, by, bx + w, by + h))
      QJMemberSet(AsObject(self), kTipo.Id(), QJRValue(tipo));
  }
}

}  // namespace

void kzl_Object_obj_ridizado_get_Draw_64(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_get_Draw_64", 1);
  const double guiHeight = Call(s_formGuiHeight, self, other).asReal();
  QJRValue device(0.0), left(1.0);
  const FormFrame at{Call(s_formGuiWidth, self, other).asReal() / 2,
                     guiHeight / 2 - FormVar(self, kTecladoYOffset).asReal(),
                     Call(s_formMouseXGui, self, other, {&device}).asReal(),
                     Call(s_formMouseYGui, self, other, {&device}).asReal(),
                     Call(s_formPressed, self, other, {&left}).asBool()};
  {
    QJRValue sprite(kFormPanelSprite), image(0.0), x(at.cx), y(at.cy), one(1.0), angle(0.0), white(-1.0);
    Call(s_formDrawSpriteExt, self, other, {&sprite, &image, &x, &y, &one, &one, &angle, &white, &one});
  }
  frame.Line(2);
  if (FormVar(self, kEnviando).asBool()) {
    FormText(self, other, kFormTitleFont, kFormCentre, kFormCentre);
    FormDraw(self, other, at.cx, at.cy - 100, FormTxt(self, other, "QUIBB_ENVIAR_ENVIANDO"), 1.4);
    if (FormVar(self, kErroHttp).asBool())
      FormDraw(self, other, at.cx, at.cy + 150, FormTxt(self, other, "QUIBB_ENVIAR_ERRO"), 1);
    return;
  }
  frame.Line(3);
  FormSprite(self, other, kFormHeaderSprite, 0, at.cx - 1055, at.cy - 575);
  FormText(self, other, kFormTitleFont, kFormLeft, kFormCentre);
  QJRValue title = FormTxt(self, other, "QUIBB_ENVIAR_TITULO");
  FormDraw(self, other, at.cx - 1000, at.cy - 575, title, 1);
  QJRValue version = FormTxt(self, other, "QUIBB_NOME_DO_JOGO_E_VERSAO"), mark("{#}"), one("1");
  const double titleWidth = Call(s_formStringWidth, self, other, {&title}).asReal();
  FormDraw(self, other, at.cx - 1000 + 10 + titleWidth, at.cy - 575,
           Call(s_formReplaceAll, self, other, {&version, &mark, &one}), 0.6);
  frame.Line(4);
  QJRValue fields(static_cast<double>(text_field::kFieldObject));
  const int count = Call(s_formInstanceNumber, self, other, {&fields}).asInt32();
  for (int i = 0; i < count; ++i) {
    QJRValue n(static_cast<double>(i));
    const QJRValue id = Call(s_formInstanceFind, self, other, {&fields, &n});
    if (CInstance* field = text_field::FieldInstance(self, other, id))
      FormField(self, other, at, id, field, guiHeight);
  }
  frame.Line(5);
  FormText(self, other, kFormTitleFont, kFormLeft, kFormRight);
  FormDraw(self, other, at.cx - 1061, at.cy + 500, FormTxt(self, other, "QUIBB_ENVIAR_TIPO_DE_ENVIO"), 0.75);
  frame.Line(6);
  FormText(self, other, kFormBodyFont, kFormCentre, kFormCentre);
  FormTypeButtons(self, other, at);
  frame.Line(7);
  FormText(self, other, kFormTitleFont, kFormCentre, kFormCentre);
  QJRValue send(kFormSendSprite);
  const double w = Call(s_formSpriteWidth, self, other, {&send}).asReal();
  const double h = Call(s_formSpriteHeight, self, other, {&send}).asReal();
  const double bx = at.cx + 711, by = at.cy + 462;
  FormSprite(self, other, kFormSendSprite, 0, bx, by);
  FormDraw(self, other, bx + w / 2, by + h / 2, FormTxt(self, other, "QUIBB_ENVIAR_ENVIAR"), 0.75);
  if (at.pressed && FormInRectangle(self, other, at.mx, at.my, bx, by, bx + w, by + h))
    FormSendAction(self, other);
  frame.Line(8);
  QJRValue mx(at.mx), my(at.my), ccx(at.cx + kFormCloseDx), ccy(at.cy + kFormCloseDy),
      radius(kFormCloseRadius);
  const bool hover = Call(s_formInCircle, self, other, {&mx, &my, &ccx, &ccy, &radius}).asBool();
  FormSprite(self, other, kFormCloseSprite, hover ? 1 : 0, at.cx + kFormCloseDx, at.cy + kFormCloseDy);
  if (hover && at.pressed) Call(s_formInstanceDestroy, self, other);
}
