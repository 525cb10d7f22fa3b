// The emitter built-ins compiled code calls every frame have quicker forms:
// called as compiled code calls them, each must leave exactly what the
// handler leaves (result, error, console, the emitter's state), for the calls
// the quick form takes and the ones it declines.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/TextForm.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/EmitterApi.h"
#include "tests/Files/Function/DataStructures/CompiledOrHandlerCall.h"
#include "tests/Files/Function/Sound/SoundBuiltinsFixture.h"
#include "tests/common/ConsoleCapture.h"

namespace {

// Runs each case twice under the same conditions, once the way compiled code calls it and once
// through the handler, and compares the two Outcomes text by text. The run lambda puts emitter 0
// and the global audio switches into a known state, makes the call, collects error, console and
// result, and puts the switches back before it reads the emitter. No expected values are written
// down: the handler's outcome is the measure. The whole table is gone through with errors not
// raised and again with them raised.
struct Outcome {
  std::string error, console, result, emitter;
};

// Position and falloff of emitter 0.
std::string EmitterState() {
  float xyz[3] = {0, 0, 0};
  QJAL_EmitterGetPosition(0, xyz);
  const CEmitter* emitter = Audio_Emitters()[0];
  // Compared as text so that a NaN can match: as a number it is unequal even to itself, but its
  // printed form is the same on both sides.
  return std::to_string(xyz[0]) + "," + std::to_string(xyz[1]) + "," + std::to_string(xyz[2]) + " / " +
         std::to_string(emitter->m_falloffRef) + "," + std::to_string(emitter->m_falloffMax) + "," +
         std::to_string(emitter->m_falloffFactor);
}

TEST_F(SoundBuiltinsTest, EmitterQuickFormsLeaveWhatTheHandlersLeave) {
  const RValue& made = Call("audio_emitter_create");
  ASSERT_EQ(made.Kind(), VALUE_INT32);
  // The cases, the resets in run and EmitterState all use index 0, so the emitter made here has to
  // be that one.
  ASSERT_EQ(made.v32, 0);
  const QJRValue sound(SoundRef(0));
  // The rows vary the kind of a single argument, name an emitter that does not exist or switch
  // audio off, so that both calls a quick form takes and calls it must pass on are covered.
  const struct Case {
    const char* name;
    const char* builtin;
    std::vector<QJRValue> arguments;
    bool audioOff = false;
  } cases[] = {
      {"exists, number", "audio_emitter_exists", {QJRValue(0.0)}},
      {"exists, 32-bit integer", "audio_emitter_exists", {QJRValue(0)}},
      {"exists, fraction", "audio_emitter_exists", {QJRValue(0.9)}},
      {"exists, no such emitter", "audio_emitter_exists", {QJRValue(7.0)}},
      {"exists, negative", "audio_emitter_exists", {QJRValue(-1.0)}},
      {"exists, a text", "audio_emitter_exists", {QJRValue("0")}},
      {"exists, a reference", "audio_emitter_exists", {sound}},
      {"exists, undefined", "audio_emitter_exists", {QJRValue()}},
      {"exists, audio off", "audio_emitter_exists", {QJRValue(0.0)}, true},
      {"position, numbers",
       "audio_emitter_position",
       {QJRValue(0.0), QJRValue(1.5), QJRValue(-2.0), QJRValue(3.0)}},
      {"position, 32-bit emitter",
       "audio_emitter_position",
       {QJRValue(0), QJRValue(4.0), QJRValue(5.0), QJRValue(6.0)}},
      {"position, no such emitter",
       "audio_emitter_position",
       {QJRValue(9.0), QJRValue(1.0), QJRValue(2.0), QJRValue(3.0)}},
      {"position, a 32-bit coordinate",
       "audio_emitter_position",
       {QJRValue(0.0), QJRValue(8), QJRValue(2.0), QJRValue(3.0)}},
      {"position, a boolean coordinate",
       "audio_emitter_position",
       {QJRValue(0.0), QJRValue(true), QJRValue(2.0), QJRValue(3.0)}},
      {"position, a text coordinate",
       "audio_emitter_position",
       {QJRValue(0.0), QJRValue("4"), QJRValue(2.0), QJRValue(3.0)}},
      {"position, not a number",
       "audio_emitter_position",
       {QJRValue(0.0), QJRValue(std::nan("")), QJRValue(2.0), QJRValue(3.0)}},
      {"position, audio off",
       "audio_emitter_position",
       {QJRValue(0.0), QJRValue(1.0), QJRValue(2.0), QJRValue(3.0)},
       true},
      {"falloff, numbers",
       "audio_emitter_falloff",
       {QJRValue(0.0), QJRValue(100.0), QJRValue(1000.0), QJRValue(1.0)}},
      {"falloff, 32-bit emitter",
       "audio_emitter_falloff",
       {QJRValue(0), QJRValue(50.0), QJRValue(500.0), QJRValue(2.0)}},
      {"falloff, no such emitter",
       "audio_emitter_falloff",
       {QJRValue(9.0), QJRValue(100.0), QJRValue(1000.0), QJRValue(1.0)}},
      {"falloff, undefined factor",
       "audio_emitter_falloff",
       {QJRValue(0.0), QJRValue(100.0), QJRValue(1000.0), QJRValue()}},
      {"falloff, audio off",
       "audio_emitter_falloff",
       {QJRValue(0.0), QJRValue(100.0), QJRValue(1000.0), QJRValue(1.0)},
       true},
  };
  auto run = [&](const Case& c, bool compiled, bool raise) {
    // Position and falloff go back to zero before each call. Otherwise the values left by the
    // first run would hide a second run that wrote nothing. This is done before audio may be
    // switched off for the case.
    QJAL_EmitterSetPosition(0, 0, 0, 0);
    QJAL_EmitterSetFalloff(0, 0, 0, 0);
    Audio_ThrowOnError(raise);
    g_fNoAudio = c.audioOff;
    // Each run works on its own copy, so the second run sees the arguments as the row gives them,
    // whatever the first call did to its own.
    std::vector<QJRValue> arguments = c.arguments;
    // A starting text that shows whether the call wrote a result: if it left the result alone,
    // "held" is still there to be compared.
    QJRValue result("held");
    Outcome outcome;
    {
      runner_test::ConsoleCapture console;
      // A raised error is caught inside the capture's block, so what was printed before it is
      // still collected.
      try {
        CallCompiledOrHandler(compiled, Function_FindBuiltin(c.builtin), arguments, result);
      } catch (const QJKZLException& exception) {
        outcome.error = exception.message();
      }
      outcome.console = console.Text();
    }
    // Both switches are global. They are restored here so that neither the next run nor a later
    // test inherits them.
    g_fNoAudio = false;
    Audio_ThrowOnError(false);
    outcome.result = TextForm(result);
    outcome.emitter = EmitterState();
    return outcome;
  };
  // Without a quick form there would be nothing different to compare and the cases would prove
  // nothing, so its presence is checked first.
  for (const char* name : {"audio_emitter_exists", "audio_emitter_position", "audio_emitter_falloff"})
    ASSERT_NE(the_functions[Function_FindBuiltin(name)].f_quick, nullptr) << name;
  for (const bool raise : {false, true}) {
    for (const Case& c : cases) {
      // The trace names the row and the error mode, since the same rows come round twice.
      SCOPED_TRACE(std::string(c.name) + (raise ? ", errors raised" : ""));
      const Outcome compiled = run(c, true, raise);
      const Outcome handler = run(c, false, raise);
      EXPECT_EQ(compiled.error, handler.error);
      EXPECT_EQ(compiled.console, handler.console);
      EXPECT_EQ(compiled.result, handler.result);
      EXPECT_EQ(compiled.emitter, handler.emitter);
    }
  }
}

}  // namespace
