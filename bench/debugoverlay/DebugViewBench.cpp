// A script debug view of 200 controls (sliders, integer sliders, check boxes
// and watches, each on its own variable of a struct, read through its debug
// reference every frame) drawn as one ImGui frame, against the same Dear
// ImGui widgets, ids and columns on plain C++ variables ("baseline"). Both
// build the frame's draw lists; nothing is rasterised.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <string>

#include "Files/Code/DebugRef.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/DebugOverlay/DebugViewControls.h"
#include "Files/DebugOverlay/DebugViews.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace {

constexpr int kEach = 50;  // of the four kinds: 200 controls

// An ImGui context of its own with a built font, no renderer.
struct Context {
  Context() {
    previous = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
  }
  ~Context() {
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
  }
  ImGuiContext* previous;
  ImGuiContext* context;
};

void Frame(void (*body)()) {
  ImGui::NewFrame();
  body();
  ImGui::Render();
}

void OurView() { DebugViews_Render(); }

struct PlainVariables {
  double reals[kEach];
  int ints[kEach];
  bool bools[kEach];
  double watched[kEach];
};
PlainVariables s_plain;

// The view's shape by hand: window, child, header, two columns, label and
// widget per control.
void PlainView() {
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Once);
  ImGui::SetNextWindowSize(ImVec2(500, 700), ImGuiCond_Once);
  static bool open = true;
  ImGui::Begin("Plain##0", &open);
  ImGui::BeginChild("##Sections");
  ImGui::PushID(1);
  ImGui::CollapsingHeader("Default", ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_AllowItemOverlap);
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 122);
  ImGui::Button("Copy##foo", ImVec2(60, 20));
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 60);
  ImGui::Button("Paste##foo", ImVec2(60, 20));
  ImGui::Columns(2, nullptr, true);
  char id[32];
  for (int i = 0; i < kEach; ++i) {
    ImGui::PushID(4 * i);
    ImGui::TextUnformatted("real");
    ImGui::NextColumn();
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(&s_plain.reals[i]));
    const double low = 0, high = 10;
    ImGui::SliderScalar(id, ImGuiDataType_Double, &s_plain.reals[i], &low, &high, "%.3f");
    ImGui::NextColumn();
    ImGui::PopID();
    ImGui::PushID(4 * i + 1);
    ImGui::TextUnformatted("int");
    ImGui::NextColumn();
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(&s_plain.ints[i]));
    ImGui::SliderInt(id, &s_plain.ints[i], 0, 100, "%d");
    ImGui::NextColumn();
    ImGui::PopID();
    ImGui::PushID(4 * i + 2);
    ImGui::TextUnformatted("bool");
    ImGui::NextColumn();
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(&s_plain.bools[i]));
    ImGui::Checkbox(id, &s_plain.bools[i]);
    ImGui::NextColumn();
    ImGui::PopID();
    ImGui::PushID(4 * i + 3);
    ImGui::TextUnformatted("watched");
    ImGui::NextColumn();
    ImGui::Text("%.2f", s_plain.watched[i]);
    ImGui::NextColumn();
    ImGui::PopID();
  }
  ImGui::Columns(1);
  ImGui::PopID();
  ImGui::EndChild();
  ImGui::End();
}

void MakeView() {
  static bool made = false;
  if (made) return;
  made = true;
  QJObjectBase* vars = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  Debug_AddView("Scripted", true, 0, 0, 500, 700);
  for (int i = 0; i < kEach; ++i) {
    const std::string n = std::to_string(i);
    const char* names[4] = {"real", "int", "bool", "watched"};
    int refs[4];
    for (int k = 0; k < 4; ++k) {
      const std::string name = names[k] + n;
      const int slot = Code_Variable_FindAlloc_Slot_From_Name(vars, name.c_str());
      QJRValue value(double(i % 10));
      Variable_SetValue_Direct(vars, slot, ARRAY_INDEX_NO_INDEX, &value);
      refs[k] = Debug_CreateRef(name.c_str(), vars, slot, kDbgRefNoIndex);
    }
    Debug_AddSlider(nullptr, refs[0], 0, 10, -1);
    Debug_AddSliderInt(nullptr, refs[1], 0, 100, -1);
    Debug_AddCheckBox(nullptr, refs[2]);
    Debug_AddWatch(nullptr, refs[3]);
  }
}

void Run(benchmark::State& state, void (*body)()) {
  Context context;
  for (int i = 0; i < 3; ++i) Frame(body);  // windows placed and sized
  for (auto _ : state) Frame(body);
  state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}

void Plain(benchmark::State& state) { Run(state, PlainView); }

void Scripted(benchmark::State& state) {
  MakeView();
  Run(state, OurView);
}

}  // namespace

BENCHMARK(Plain)->Name("debug_view_200/baseline")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(Scripted)->Name("debug_view_200/view")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
