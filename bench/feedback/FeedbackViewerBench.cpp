// The developers' feedback viewer and the match replay in the started
// bundle (headless, Mesa's software renderer):
//  - viewer_frames/alarm_0: the viewer's Alarm 0 over 20 entries of 50
//    frames of 853 x 480 already unzipped, every frame loaded with
//    sprite_add (the sprites freed outside the timing);
//  - viewer_frames/baseline: the same 1000 files read and decoded to RGBA
//    by libspng on one thread.
//  - replay_markers/draw_50k: one frame of the replay's 50 000 markers (one
//    record of 50 000 positions), their Draw Begin, Draw and Draw End into a
//    surface: milliseconds per frame, no baseline.
// Each benchmark reports the process's peak resident memory while it ran
// (peak_MB, from the kernel's high-water mark reset at its start).
#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/InstanceTarget.h"
#include "Files/Code/ScriptException.h"
#include "Files/IO/LoadSave.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Step/Step.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/StartedGameBundle.h"
#include "game/code/feedback/FeedbackForm.h"

// Three runners share one started game: each calls Viewer first, which on its first use starts the
// bundle, writes the frames and makes the viewer instance, and afterwards hands back the same
// result. Each runner then does one untimed pass, resets the kernel's peak, runs its timed loop
// and reads the peak before cleaning up. The game's event functions are called directly with
// instance pointers, while Builtin, Member, SetMember and Make reach everything else by name.
// FreshEntries puts the viewer's script data back to its starting state between alarm runs.
void kzl_Object_obj_ridizado_show_all_Alarm_0(CInstance* self, CInstance* other);
void kzl_Object_obj_data_analytics_view_auxiliar_Draw_72(CInstance* self, CInstance* other);
void kzl_Object_obj_data_analytics_view_auxiliar_Draw_0(CInstance* self, CInstance* other);
void kzl_Object_obj_data_analytics_view_auxiliar_Draw_73(CInstance* self, CInstance* other);

namespace {

constexpr int kEntries = 20, kFrames = 50, kFrameWidth = 853, kFrameHeight = 480, kMarkers = 50000;

// Takes the values by copy so the pointers handed to the call refer to storage that lives until it
// returns. The global instance stands in as both self and other. A script exception ends the whole
// program, since a benchmark that went on after it would time the wrong work.
QJRValue Builtin(const char* name, std::vector<QJRValue> values = {}) {
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue result;
  try {
    QJKZL_CallLegacyFunction(global, global, result, int(pointers.size()), Function_FindBuiltin(name),
                             pointers.data());
  } catch (const QJKZLException& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.message());
    std::abort();
  }
  return result;
}
QJRValue Member(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
void SetMember(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
// The builtin returns an instance id as a number, which is then looked up to get the pointer. The
// result can be null, so callers check it before use.
CInstance* Make(const char* object) {
  const QJRValue id = Builtin("instance_create_depth", {QJRValue(0.0), QJRValue(0.0), QJRValue(0.0),
                                                        QJRValue(double(Object_Find(object)))});
  return AsInstance(InstanceTarget_Find(nullptr, nullptr, id.asInt32()));
}

// Writing 5 sets the high-water mark back to the memory resident now, not to zero, so a later peak
// still includes whatever was loaded before. The temporary stream flushes and closes at the end of
// the statement.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
// The kernel gives VmHWM in kB, and atof skips the blanks before the number and stops at the unit:
// 204800 kB comes back as 200. Without such a line the result is 0.
double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  return 0;
}

// Called by spng for each piece of encoded output; returning 0 tells it the write succeeded.
int PngWrite(spng_ctx*, void* user, void* data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
  return 0;
}

// A frame of the size the form saves, with a pattern that changes per frame
// (so the files are not all alike to the decoder).
std::vector<uint8_t> FramePng(int k) {
  std::vector<uint8_t> pixels(size_t(kFrameWidth) * kFrameHeight * 4);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      uint8_t* p = &pixels[(size_t(y) * kFrameWidth + x) * 4];
      // The casts wrap at 256. For x = 200, y = 10, k = 2 the pixel is 206, 22 and (200 ^ 10) + 14
      // = 208.
      p[0] = uint8_t(x + k * 3);
      p[1] = uint8_t(y * 2 + k);
      p[2] = uint8_t((x ^ y) + k * 7);
      p[3] = 255;
    }
  std::vector<uint8_t> png;
  spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
  // The stream has to be set before encoding starts, as the encoder sends its output there.
  spng_set_png_stream(context, PngWrite, &png);
  spng_ihdr header{};
  header.width = kFrameWidth;
  header.height = kFrameHeight;
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(context, &header);
  // SPNG_FMT_PNG means the pixels are already laid out as the header describes, here 4 bytes each,
  // so the buffer must be exactly 853 x 480 x 4 = 1637760 bytes. The finalize flag writes the
  // closing chunk.
  spng_encode_image(context, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  spng_ctx_free(context);
  return png;
}

// The frames leave the save area with the program.
struct FramesRemoved {
  // Stays empty until Viewer sets it, so a run that fails to start the game deletes nothing.
  std::string folder;
  ~FramesRemoved() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
} s_framesRemoved;

// Entries count from 0 but frames from 1, so the first file is feedbacks/unzip_0/gif_1.png. The
// top folder must match the one Viewer registers for removal.
std::string FramePath(int entry, int k) {
  return "feedbacks/unzip_" + std::to_string(entry) + "/gif_" + std::to_string(k) + ".png";
}

// The started game with the 1000 frames on disk and one viewer holding 20
// entries that wait for their frames.
CInstance* Viewer(benchmark::State& state) {
  static CInstance* viewer = nullptr;
  // The lambda runs once, on the first call, and its outcome is kept: after a failure each later
  // benchmark is skipped with the same message instead of trying again.
  static const char* failure = []() -> const char* {
    if (const char* started = bench_game::StartGameBundle("bench_feedback_viewer_")) return started;
    unsetenv(game_code::kFeedbackEndpointVariable);
    // Set before the first file is written, so a setup that stops halfway is still cleaned up at
    // exit.
    s_framesRemoved.folder = LoadSave::GetSaveFileName("feedbacks");
    for (int k = 1; k <= kFrames; ++k) {
      // Encoded once per frame number and written to all 20 entries: 50 encodings give the 1000
      // files.
      const std::vector<uint8_t> png = FramePng(k);
      for (int i = 0; i < kEntries; ++i) {
        const std::filesystem::path path = LoadSave::GetSaveFileName(FramePath(i, k).c_str());
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
      }
    }
    viewer = Make("obj_ridizado_show_all");
    if (viewer == nullptr) return "no viewer";
    return nullptr;
  }();
  if (failure != nullptr) state.SkipWithError(failure);
  return failure != nullptr ? nullptr : viewer;
}

// Entries whose frame arrays are empty again, the sprites of the last run freed.
void FreshEntries(CInstance* viewer) {
  const QJRValue old = Member(viewer, "dados_feedbacks");
  if (old.Kind() == VALUE_ARRAY)
    for (int i = 0; i < old.pRefArray->m_length; ++i) {
      // Index 13 is where the loop below puts each entry's frame list, after twelve texts (0 to
      // 11) and the -1 (12). The two places must change together.
      const RValue& frames = old.pRefArray->m_Array[i].pRefArray->m_Array[13];
      for (int k = 0; k < frames.pRefArray->m_length; ++k)
        Builtin("sprite_delete", {QJRValue(frames.pRefArray->m_Array[k])});
    }
  QJRValue entries = Builtin("array_create", {QJRValue(0.0)});
  for (int i = 0; i < kEntries; ++i) {
    QJRValue entry = Builtin("array_create", {QJRValue(0.0)});
    for (int e = 0; e < 12; ++e) Builtin("array_push", {entry, QJRValue("x")});
    Builtin("array_push", {entry, QJRValue(-1.0)});
    Builtin("array_push", {entry, Builtin("array_create", {QJRValue(0.0)})});
    Builtin("array_push", {entries, entry});
  }
  SetMember(viewer, "dados_feedbacks", entries);
  SetMember(viewer, "max_frames", QJRValue(double(kFrames)));
}

void AlarmRunner(benchmark::State& state) {
  CInstance* viewer = Viewer(state);
  if (viewer == nullptr) return;
  // The alarm fills the frame lists, so they are emptied before each call.
  FreshEntries(viewer);
  kzl_Object_obj_ridizado_show_all_Alarm_0(viewer, viewer);  // warm-up
  ResetPeak();
  for (auto _ : state) {
    state.PauseTiming();
    // Deletes the sprites of the previous call, or of the warm-up, while the clock is stopped.
    FreshEntries(viewer);
    state.ResumeTiming();
    kzl_Object_obj_ridizado_show_all_Alarm_0(viewer, viewer);
  }
  state.counters["peak_MB"] = PeakMegabytes();
  // Frees the last iteration's sprites, after the peak is read, so they do not weigh on later
  // benchmarks.
  FreshEntries(viewer);
}

void BaselineRunner(benchmark::State& state) {
  // Only the files on disk are needed here, not the viewer itself.
  if (Viewer(state) == nullptr) return;
  std::vector<uint8_t> image(size_t(kFrameWidth) * kFrameHeight * 4);
  auto once = [&image] {
    for (int i = 0; i < kEntries; ++i)
      for (int k = 1; k <= kFrames; ++k) {
        std::ifstream in(LoadSave::GetSaveFileName(FramePath(i, k).c_str()), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        spng_ctx* context = spng_ctx_new(0);
        spng_set_png_buffer(context, file.data(), file.size());
        spng_decode_image(context, image.data(), image.size(), SPNG_FMT_RGBA8, 0);
        spng_ctx_free(context);
      }
    benchmark::DoNotOptimize(image.data());
  };
  once();
  ResetPeak();
  for (auto _ : state) once();
  state.counters["peak_MB"] = PeakMegabytes();
}

void MarkersRunner(benchmark::State& state) {
  CInstance* viewer = Viewer(state);
  if (viewer == nullptr) return;
  std::string record = "T_1*\nSIM*\n";
  // Marker 1234 becomes s34*M|1234|234*FPS|60|60*. The names repeat every 200 markers, and the
  // numbers stay below 1900 and 1000, within the 1920 x 1080 surface.
  for (int i = 0; i < kMarkers; ++i)
    record += std::string("s") + std::to_string(i % 200) + "*M|" + std::to_string(i % 1900) + "|" +
              std::to_string(i % 1000) + "*FPS|60|60*\n";
  CInstance* view = Make("obj_data_analytics_view");
  if (view == nullptr) return state.SkipWithError("no replay view");
  QJRValue records = Builtin("array_create", {QJRValue(0.0)});
  Builtin("array_push", {records, QJRValue(record.c_str())});
  // The records go into the global before the method that builds the view is called, as it gets no
  // arguments.
  QJMemberSet(g_pGlobal, QJMemberName("da_view_array_dados").Id(), records);
  QJRValue method = QJMemberGet(g_pGlobal, QJMemberName("data_analytics_create_view_partida").Id()), ignored;
  QJKZL_CallMethod(view, view, ignored, 0, &method, nullptr);
  // Set after the method has run, so nothing that call does can overwrite it.
  QJMemberSet(g_pGlobal, QJMemberName("da_player_step").Id(), QJRValue(1000.0));
  std::vector<CInstance*> markers;
  const QJRValue object(double(Object_Find("obj_data_analytics_view_auxiliar")));
  // Ids are resolved to pointers here once, which keeps the lookups out of the timed frames.
  for (int i = 0, n = Builtin("instance_number", {object}).asInt32(); i < n; ++i)
    markers.push_back(AsInstance(InstanceTarget_Find(
        nullptr, nullptr, Builtin("instance_find", {object, QJRValue(double(i))}).asInt32())));
  // With fewer markers the figure would describe a lighter frame, so the benchmark is skipped.
  if (int(markers.size()) != kMarkers) return state.SkipWithError("the markers were not made");
  const QJRValue surface = Builtin("surface_create", {QJRValue(1920.0), QJRValue(1080.0)});
  auto frame = [&] {
    Builtin("surface_set_target", {surface});
    // Each event runs over all markers before the next event starts, 150000 calls a frame in
    // total.
    for (CInstance* m : markers) kzl_Object_obj_data_analytics_view_auxiliar_Draw_72(m, m);
    for (CInstance* m : markers) kzl_Object_obj_data_analytics_view_auxiliar_Draw_0(m, m);
    for (CInstance* m : markers) kzl_Object_obj_data_analytics_view_auxiliar_Draw_73(m, m);
    Builtin("surface_reset_target");
  };
  frame();
  ResetPeak();
  for (auto _ : state) frame();
  state.counters["peak_MB"] = PeakMegabytes();
  Builtin("surface_free", {surface});
  Builtin("instance_destroy", {object});
  Builtin("instance_destroy", {QJRValue(double(view->i_id))});
}

// Elapsed time is used so that waiting on files or other threads counts too, not just the main
// thread's CPU time.
BENCHMARK(BaselineRunner)
    ->Name("viewer_frames/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(AlarmRunner)
    ->Name("viewer_frames/alarm_0")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(MarkersRunner)
    ->Name("replay_markers/draw_50k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
