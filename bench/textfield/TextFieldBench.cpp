// One character typed at the end of 20 KB of text in the feedback form's
// message field (font 1, DejaVu Sans at 36 px, 2150 px wide and wrapping
// there, no length limit so that the whole text stays): the Step that takes
// it inserts it, lays the text out again and measures it. The field lives in
// the bundle make_game builds from game/data, started headless in this
// process on Mesa's software renderer.
//
// The baseline is Dear ImGui's InputTextMultiline with the same text in the
// same face and size, focused, given one AddInputCharacter and one frame.
// ImGui does not wrap a multi-line input (it lays out and draws what is
// visible), so each frame also wraps the whole text at the field's width and
// measures it (CalcTextSize with a wrap width), as the field does. The
// baseline runs in an ImGui context of its own: the started runner has one
// current, inside its frame.
//
// Each timed keystroke adds one more x to the text's last word, so the last
// paragraph grows with the iterations (by 2.5-2.7 KB in a run now); the
// baseline's text grows alike.
//
// Within its aim of 3x: 2.18, 2.44, 2.17x (median 2.18x) in three runs
// pinned to one core (taskset -c 6, bench lock), the keystroke 0.34-0.38 ms
// against 0.15-0.16 ms; run alternately with them, the field before it kept
// its layout: 15.76, 18.31, 17.18x (median 17.18x; 2.76-3.09 ms). The field keeps its
// last layout's paragraphs and lays out again only those it has not seen
// with the same wrapping width, alignment and font, so a keystroke redoes
// the edited paragraph; the drawn text's width comes from the kept
// paragraphs' widest lines. What is left (perf, Release): the kept
// paragraphs are looked up and the drawn text (20 KB) built and copied into
// a new string each keystroke (that copy and its fresh block 45 % of the
// Step's samples), the text split at its line feeds by string_split (12 %),
// and the edited paragraph's lines, each of which measures and searches the
// whole rest of its paragraph through the string built-ins (about 30 %;
// quadratic in a paragraph's length, so a long paragraph costs more).
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/InstanceTarget.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/StartedGameBundle.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kTextBytes = 20 * 1024;
constexpr float kPixels = 36;
constexpr float kBoxWidth = 2150, kBoxHeight = 400;
constexpr char kFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const char* StartGame() { return bench_game::StartGameBundle("bench_textfield_"); }

// Words of a message, with a line break now and then.
std::string Message() {
  const char* words[] = {"palavra", "mensagem", "jogo",        "carta",      "batalha",
                         "noite",   "dia",      "acampamento", "benzedeira", "ótimo",
                         "não",     "gostei",   "muito",       "do",         "final"};
  std::string text;
  for (int i = 0; text.size() < kTextBytes; ++i)
    text += std::string(words[i % 15]) + (i % 97 == 96 ? "\n" : " ");
  text.resize(kTextBytes);
  while ((static_cast<unsigned char>(text.back()) & 0xc0) == 0x80 ||
         static_cast<unsigned char>(text.back()) >= 0xc0)
    text.pop_back();
  return text;
}

QJRValue CallGlobal(const char* name, std::vector<QJRValue> values) {
  QJRValue method = QJMemberGet(g_pGlobal, QJMemberName(name).Id());
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  CInstance* self = AsInstance(g_pGlobal);
  QJRValue result;
  QJKZL_CallMethod(self, self, result, int(pointers.size()), &method, pointers.data());
  return result;
}

void TypeAndStep(CInstance* field, int keyboardString, int eventPerform) {
  QJRValue typed("x");
  Variable_SetBuiltIn_Direct(field, keyboardString, ARRAY_INDEX_NO_INDEX, &typed);
  QJRValue type(3.0), number(0.0), result;
  RValue* args[] = {&type, &number};
  QJKZL_CallLegacyFunction(field, field, result, 2, eventPerform, args);
}

void FieldRunner(benchmark::State& state) {
  if (const char* failure = StartGame()) return state.SkipWithError(failure);
  const QJRValue id =
      CallGlobal("input_text_create_multiline_ext",
                 {QJRValue(100.0), QJRValue(100.0), QJRValue(2150.0), QJRValue(400.0), QJRValue(1.0),
                  QJRValue(16777215.0), QJRValue(1.0), QJRValue(2150.0), QJRValue(-1.0), QJRValue(-1.0),
                  QJRValue(-1.0), QJRValue(0.0), QJRValue(0.0), QJRValue(true), QJRValue(0.0)});
  CallGlobal("input_text_set_enabled", {id, QJRValue(true)});
  CallGlobal("input_text_set_text", {id, QJRValue(Message().c_str())});
  CInstance* field = AsInstance(InstanceTarget_Find(nullptr, nullptr, id.asInt32()));
  const int keyboardString = Variable_BuiltIn_Find("keyboard_string");
  const int eventPerform = Function_FindBuiltin("event_perform");
  for (int warm = 0; warm < 2; ++warm) TypeAndStep(field, keyboardString, eventPerform);
  for (auto _ : state) TypeAndStep(field, keyboardString, eventPerform);
  QJRValue destroy;
  QJRValue target(id);
  RValue* args[] = {&target};
  QJKZL_CallLegacyFunction(AsInstance(g_pGlobal), AsInstance(g_pGlobal), destroy, 1,
                           Function_FindBuiltin("instance_destroy"), args);
}
BENCHMARK(FieldRunner)->Name("type_at_end_20k/runner")->Unit(benchmark::kMillisecond);

void FieldBaseline(benchmark::State& state) {
  ImGuiContext* const runnerContext = ImGui::GetCurrentContext();
  ImGuiContext* const context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(2560, 1440);
  io.DeltaTime = 1.0f / 60;
  io.Fonts->AddFontFromFileTTF(kFace, kPixels);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  std::vector<char> buffer(1 << 20, 0);
  const std::string text = Message();
  std::memcpy(buffer.data(), text.data(), text.size());
  bool focus = true;
  auto frame = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kBoxWidth + 40, kBoxHeight + 40));
    ImGui::Begin("form");
    if (focus) ImGui::SetKeyboardFocusHere();
    focus = false;
    ImGui::InputTextMultiline("##message", buffer.data(), buffer.size(), ImVec2(kBoxWidth, kBoxHeight));
    benchmark::DoNotOptimize(ImGui::CalcTextSize(buffer.data(), nullptr, false, kBoxWidth));
    ImGui::End();
    ImGui::Render();
  };
  for (int warm = 0; warm < 3; ++warm) frame();
  // The cursor to the end of the text, as after a paste.
  io.KeyMap[ImGuiKey_End] = 1;
  io.KeyCtrl = true;
  io.KeysDown[1] = true;
  frame();
  io.KeysDown[1] = false;
  io.KeyCtrl = false;
  frame();
  for (auto _ : state) {
    io.AddInputCharacter('x');
    frame();
  }
  ImGui::DestroyContext(context);
  ImGui::SetCurrentContext(runnerContext);
}
BENCHMARK(FieldBaseline)->Name("type_at_end_20k/baseline")->Unit(benchmark::kMillisecond);

}  // namespace
