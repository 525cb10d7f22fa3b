// The feedback form's send over a full ring of 50 frames of 853 x 480,
// taken from the application surface of the started bundle (headless, on
// Mesa's software renderer) while the game runs:
//  - send_step: enviar_feedback on the main thread, as the press of the send
//    button calls it (the record's small ini write left out): 50 surfaces
//    read back and saved as PNG files, the archive's 51 entries listed and
//    its save started;
//  - press_to_request: the same, then the frame loop's main-thread work
//    (jobs and the asynchronous phase, without drawing) until the archive's
//    own save event says it is written, then the upload's post (the archive
//    read back, its Base64 and the form body, and the request handed to the
//    HTTP worker; the endpoint is a closed loopback port).
// The baseline does the same work on one thread with libraries: the same
// read-back of each frame, libspng encoding it, the PNG file written,
// libzip building the archive in memory from the record and the 50 PNGs,
// the archive written and read back, and a plain Base64 encoder.
//
// Each benchmark reports the process's peak resident memory while it ran
// (peak_MB, from the kernel's high-water mark reset at its start).
#include <benchmark/benchmark.h>
#include <spng.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/InstanceTarget.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/IO/LoadSave.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/AsyncPhase.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Run/JobManager.h"
#include "Files/Step/Step.h"
#include "Files/Surface/Surface.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/StartedGameBundle.h"
#include "game/code/feedback/FeedbackForm.h"

void kzl_Object_obj_ridizado_controller_Alarm_0(CInstance* self, CInstance* other);
void kzl_Object_obj_ridizado_get_Alarm_0(CInstance* self, CInstance* other);

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 50;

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

CInstance* First(const char* object) {
  return AsInstance(InstanceTarget_Find(
      nullptr, nullptr,
      Builtin("instance_find", {QJRValue(double(Object_Find(object))), QJRValue(0.0)}).asInt32()));
}

// One frame of the game, with the room change it may ask for.
void Frame() {
  DoAStep();
  DoAStep_CheckRoomChange();
}

// The kernel's high-water mark of resident memory, reset and read.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  return 0;
}

// The started game with a ring of 50 frames of play, and the player's file
// the send reads; null when it cannot run.
CInstance* Ring(benchmark::State& state) {
  static CInstance* ring = nullptr;
  static const char* failure = []() -> const char* {
    if (const char* started = bench_game::StartGameBundle("bench_feedback_")) return started;
    setenv(game_code::kFeedbackEndpointVariable, "https://127.0.0.1:9/", 1);
    setenv(game_code::kFeedbackTokenVariable, "BenchToken", 1);
    Builtin("game_set_speed", {QJRValue(60.0), QJRValue(0.0)});
    ring = First("obj_ridizado_controller");
    if (ring == nullptr) return "no frame ring in the game";
    QJMemberSet(g_pGlobal, QJMemberName("in_pause_any").Id(), QJRValue(false));
    try {
      for (int k = 0; k < kFrames + 2; ++k) {
        for (int step = 0; step < 3; ++step) Frame();
        kzl_Object_obj_ridizado_controller_Alarm_0(ring, ring);
      }
    } catch (const QJKZLException& error) {
      std::fprintf(stderr, "ring: %s\n", error.message());
      return "the ring's capture raised a script error";
    }
    if (Member(ring, "array_surfaces").pRefArray == nullptr) return "the ring holds no frames";
    Builtin("ini_open", {QJRValue(game_code::kFeedbackUserFile)});
    for (const char* key : {"id", "email", "discord", "nome"})
      Builtin("ini_write_string", {QJRValue("user"), QJRValue(key), QJRValue("bench@example.org")});
    Builtin("ini_write_string",
            {QJRValue("feedback"), QJRValue("msg"), QJRValue("A message.[|n|][|n|]fps: 60")});
    Builtin("ini_close");
    return nullptr;
  }();
  if (failure != nullptr) state.SkipWithError(failure);
  return failure != nullptr ? nullptr : ring;
}

CInstance* OpenForm() {
  const QJRValue id = Builtin("instance_create_depth", {QJRValue(0.0), QJRValue(0.0), QJRValue(-1000.0),
                                                        QJRValue(double(Object_Find("obj_ridizado_get")))});
  return AsInstance(InstanceTarget_Find(nullptr, nullptr, id.asInt32()));
}

void Send(CInstance* form) {
  QJRValue method = Member(form, "enviar_feedback"), ignored;
  QJKZL_CallMethod(form, form, ignored, 0, &method, nullptr);
}

// The frame loop's main-thread share of the archive's save, until its event
// (a minute at most).
bool AwaitArchive(CInstance* form) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < end) {
    if (Member(form, "zip_status_feedback").asReal() != feedback_form::kZipPending)
      return Member(form, "zip_status_feedback").asReal() == 0;
    if (g_pJobMan != nullptr) g_pJobMan->Process(16667);
    HandleAsyncEvents();
  }
  return false;
}

void CloseForm(CInstance* form) {
  AwaitArchive(form);
  const QJRValue zip = Member(form, "file_zip");
  const std::string archive = std::string(game_code::kFeedbackArchiveFolder) + RValue_StringText(&zip);
  Builtin("file_delete", {QJRValue(archive.c_str())});
  Builtin("instance_destroy", {QJRValue(double(form->i_id))});
  Frame();  // takes the destroyed instances out
}

void FeedbackRunner(benchmark::State& state, bool toRequest) {
  if (Ring(state) == nullptr) return;
  auto once = [&](CInstance* form) {
    Send(form);
    if (!toRequest) return true;
    if (!AwaitArchive(form)) return false;
    kzl_Object_obj_ridizado_get_Alarm_0(form, form);
    return Member(form, "http_request_save_feedback").asReal() >= 0;
  };
  for (int warm = 0; warm < 2; ++warm) {
    CInstance* form = OpenForm();
    if (!once(form)) return state.SkipWithError("the send did not reach its request");
    CloseForm(form);
  }
  ResetPeak();
  for (auto _ : state) {
    state.PauseTiming();
    CInstance* form = OpenForm();
    state.ResumeTiming();
    if (!once(form)) return state.SkipWithError("the send did not reach its request");
    state.PauseTiming();
    CloseForm(form);
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
void SendStepRunner(benchmark::State& state) { FeedbackRunner(state, false); }
void PressToRequestRunner(benchmark::State& state) { FeedbackRunner(state, true); }
BENCHMARK(SendStepRunner)
    ->Name("feedback_send_50/send_step")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(PressToRequestRunner)
    ->Name("feedback_send_50/press_to_request")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The baseline's pieces.
int PngWrite(spng_ctx*, void* user, void* data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
  return 0;
}

std::vector<uint8_t> EncodePng(const uint8_t* pixels, int w, int h) {
  std::vector<uint8_t> png;
  spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_png_stream(context, PngWrite, &png);
  spng_ihdr header{};
  header.width = uint32_t(w);
  header.height = uint32_t(h);
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(context, &header);
  spng_encode_image(context, pixels, size_t(w) * size_t(h) * 4, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  spng_ctx_free(context);
  return png;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) text += kDigits[v >> s & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
    text += kDigits[v >> 18 & 63];
    text += kDigits[v >> 12 & 63];
    text += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void FeedbackBaseline(benchmark::State& state) {
  CInstance* ring = Ring(state);
  if (ring == nullptr) return;
  const QJRValue surfaces = Member(ring, "array_surfaces");
  const fs::path folder = fs::path(LoadSave::GetSaveDirectory()) / "bench_baseline";
  fs::create_directories(folder);
  const std::vector<uint8_t> record =
      FileBytes(fs::path(LoadSave::GetSaveDirectory()) / game_code::kFeedbackUserFile);
  size_t encoded = 0;
  auto once = [&] {
    std::vector<std::vector<uint8_t>> pngs(kFrames);
    for (int k = 0; k < kFrames; ++k) {
      const int surface = QJRValue(surfaces.pRefArray->m_Array[k]).asInt32();
      const int w = GR_Surface_Get_Width(surface), h = GR_Surface_Get_Height(surface);
      uint8_t* pixels =
          Graphics::Surface_GrabRect(GR_Texture_Get_Surface(GR_Surface_Get_Texture(surface)), 0, 0, w, h);
      pngs[size_t(k)] = EncodePng(pixels, w, h);
      MemoryManager::Free(pixels);
      WriteFile(folder / ("Screen_" + std::to_string(k) + ".png"), pngs[size_t(k)]);
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_source_keep(target);
    zip_file_add(archive, game_code::kFeedbackRecordEntry,
                 zip_source_buffer(archive, record.data(), record.size(), 0), ZIP_FL_ENC_UTF_8);
    for (int k = 0; k < kFrames; ++k)
      zip_file_add(archive, ("gif_" + std::to_string(k + 1) + ".png").c_str(),
                   zip_source_buffer(archive, pngs[size_t(k)].data(), pngs[size_t(k)].size(), 0),
                   ZIP_FL_ENC_UTF_8);
    zip_close(archive);
    zip_stat_t info;
    zip_source_stat(target, &info);
    std::vector<uint8_t> bytes(info.size);
    zip_source_open(target);
    zip_source_read(target, bytes.data(), info.size);
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    WriteFile(folder / "feedback_bench.zip", bytes);
    encoded = Base64(FileBytes(folder / "feedback_bench.zip")).size();
  };
  for (int warm = 0; warm < 2; ++warm) once();
  ResetPeak();
  for (auto _ : state) once();
  benchmark::DoNotOptimize(encoded);
  state.counters["peak_MB"] = PeakMegabytes();
  fs::remove_all(folder);
}
BENCHMARK(FeedbackBaseline)
    ->Name("feedback_send_50/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
