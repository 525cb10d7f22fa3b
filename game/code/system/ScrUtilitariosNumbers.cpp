// The numeric utilities of scr_utilitarios: frame-rate independent
// smoothing, short number texts for the heads-up display, linear remapping
// and the view test.
#include <algorithm>
#include <cmath>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

QJBuiltinVariable s_deltaTime("delta_time");
QJBuiltinVariable s_viewCamera("view_camera");
QJBuiltin s_stringFormat("string_format");
QJBuiltin s_viewX("camera_get_view_x");
QJBuiltin s_viewY("camera_get_view_y");
QJBuiltin s_viewWidth("camera_get_view_width");
QJBuiltin s_viewHeight("camera_get_view_height");

constexpr double kSmoothingBase = 0.001;  // 99.9% of the way in `time` seconds
constexpr double kMicrosecondsPerSecond = 1000000;

// One suffix per power of 1000; the last one stays for anything larger.
const char* const kShortSuffixes[] = {"",   "K",  "M",  "B",  "T",   "Qa",  "Qi",  "Sx",  "Sp", "Oc", "No",
                                      "Dc", "Ud", "Dd", "Td", "Qad", "Qid", "Sxd", "Spd", "Vg", "C"};
constexpr int kLastSuffix = static_cast<int>(std::size(kShortSuffixes)) - 1;

// The length test comes first because the unsigned subtraction would wrap around for a text
// shorter than the tail.
bool EndsWith(const std::string& text, const char* end) {
  const std::string tail(end);
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The part must occur in the text: without a match, find gives npos and erase throws. The callers
// test EndsWith first.
void EraseFirst(std::string& text, const char* part) {
  text.erase(text.find(part), std::string(part).size());
}

}  // namespace

// Moves a value towards its target by a share that depends on the time since the last frame, so a
// caller passes the previous result back in as the new start.
RValue& kzl_Script_lerp_delta_time(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_lerp_delta_time", 1);
  const QJRValue from(QJArgument(argc, args, 0));
  const QJRValue to(QJArgument(argc, args, 1));
  const QJRValue time = ArgumentOr(argc, args, 2, QJRValue(0.5));
  frame.Line(4);
  const QJRValue seconds(s_deltaTime.Get(self).asReal() / kMicrosecondsPerSecond);
  const QJRValue share = seconds / time;  // the runtime's division: a time of 0 is its error
  // With a frame of 16667 microseconds and a time of 0.5, share is about 0.033 and t about 0.206,
  // so 0 moves to 20.6 on its way to 100. Two such frames leave 0.794 * 0.794 = 0.63 of the
  // distance, the same as one frame twice as long.
  const double t = 1 - std::pow(kSmoothingBase, share.asReal());
  const double start = from.asReal();
  return Return(result, QJRValue(start + t * (to.asReal() - start)));
}

// Scales the magnitude below 1000, formats it to about `digits` significant digits and adds the
// suffix: 1234567 becomes 1.234567 at index 2 and reads "1.23 M".
RValue& kzl_Script_numero_encurtado(CInstance* self, CInstance* other, RValue& result, int argc,
                                    RValue** args) {
  QJStackFrame frame("kzl_Script_numero_encurtado", 1);
  const QJRValue number(QJArgument(argc, args, 0));
  const double digits = ArgumentOr(argc, args, 1, QJRValue(3.0)).asReal();
  if (number == 0.0) return Return(result, StringValue("0"));
  frame.Line(5);
  double v = std::fabs(number.asReal());
  int index = 0;
  // The bound on index keeps it inside the suffix table and also ends the loop for an infinite
  // value.
  while (v >= 1000 && index < kLastSuffix) {
    v /= 1000;
    ++index;
  }
  // The added 0.001 keeps the logarithm finite for tiny values and counts 10 as two digits: with 3
  // digits asked, 10 gets one decimal, formats as "10.0" and is then cut to "10".
  const double decimals = std::max(0.0, digits - std::ceil(std::log10(v + 0.001)));
  QJRValue mantissa(v);
  QJRValue total(0.0);
  QJRValue places(decimals);
  std::string text = Text(self, other, Call(s_stringFormat, self, other, {&mantissa, &total, &places}));
  frame.Line(12);
  if (EndsWith(text, ".0")) EraseFirst(text, ".0");
  if (EndsWith(text, ".00")) EraseFirst(text, ".00");
  text = text + " " + kShortSuffixes[index];
  // The sign was taken off before scaling, since the loop and the logarithm need a positive value.
  if (number.asReal() < 0) text = "-" + text;
  return Return(result, StringValue(text));
}

RValue& kzl_Script_math_remap(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_math_remap", 1);
  const QJRValue value(QJArgument(argc, args, 0));
  const QJRValue fromMin(QJArgument(argc, args, 1));
  const QJRValue fromMax(QJArgument(argc, args, 2));
  const QJRValue toMin(QJArgument(argc, args, 3));
  const QJRValue toMax(QJArgument(argc, args, 4));
  frame.Line(2);
  // Nothing is clamped: from 0..10 to 100..200, 5 gives 150 and 15 gives 250. The source range
  // must not be empty, because its width is the divisor.
  return Return(result, toMin + (value - fromMin) / (fromMax - fromMin) * (toMax - toMin));
}

// Tests against the upright box of the camera in view 0; a camera angle is not read. The bottom
// edge is outside.
RValue& kzl_Script_is_point_in_viewport(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_is_point_in_viewport", 1);
  const double x = QJRValue(QJArgument(argc, args, 0)).asReal();
  const double y = QJRValue(QJArgument(argc, args, 1)).asReal();
  QJRValue camera = s_viewCamera.Get(self, 0);
  frame.Line(3);
  const double left = Call(s_viewX, self, other, {&camera}).asReal();
  const double top = Call(s_viewY, self, other, {&camera}).asReal();
  const double width = Call(s_viewWidth, self, other, {&camera}).asReal();
  const double height = Call(s_viewHeight, self, other, {&camera}).asReal();
  // The left and top edges are outside, the right edge inside.
  const bool inside = x > left && x <= left + width && y > top && y < top + height;
  return Return(result, QJRValue(inside));
}
