// Writing vertices (position, colour, texture coordinate: 20 bytes each)
// through the checking and fast built-ins, called through the registry as
// compiled code calls them, and through the compiled entries; and submitting
// 100k vertices copied into the batch and from a frozen buffer. The floor is
// the same bytes appended to a std::vector<uint8_t> and copied with memcpy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Buffers/VertexBufferBuiltins.h"
#include "Files/Function/Shaders/VertexFormatBuiltins.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexDraw.h"
#include "Files/Vertex/VertexFormat.h"
#include "Files/Vertex/VertexWrite.h"
#include "opengl/BenchContext.h"

namespace {

// Runs before main, so the memory manager is ready before any benchmark allocates a buffer or
// format.
const bool g_memoryReady = (MemoryManager::Init(), true);

// At 20 bytes a vertex, one pass writes 20,000,000 bytes.
constexpr int kVertices = 1000000;
constexpr int kSubmitted = 100000;

// The format and one buffer, made once through the built-ins.
struct Setup {
  int format = -1;
  int buffer = -1;
};

// The order of the Add calls is the order in which every writer below has to supply its values:
// two floats, a colour, two floats, or 8 + 4 + 8 = 20 bytes. The id is read only after
// AddVertexFormat has taken the format. Being a function-local static, the setup happens once,
// however often benchmarks ask for it.
Setup& Shared() {
  static Setup setup = [] {
    InitVertexFormats();
    InitBufferVertexFunctions();
    auto* format = new VertexFormat();
    format->Add(kVertexFloat2, kVertexUsagePosition, 1);
    format->Add(kVertexColour, kVertexUsageColour, 2);
    format->Add(kVertexFloat2, kVertexUsageTexCoord, 4);
    AddVertexFormat(format);
    CreateNativeVertexFormat(&format->m_Native);
    return Setup{format->m_ID, AllocBufferVertex(256)};
  }();
  return setup;
}

// Grows the vector, then copies into the new tail. The value must not lie inside the vector,
// because resize may move its storage. The zero fill done by resize is part of the floor's cost.
void Append(std::vector<uint8_t>& bytes, const void* value, size_t size) {
  const size_t at = bytes.size();
  bytes.resize(at + size);
  std::memcpy(bytes.data() + at, value, size);
}

void WriteBaseline(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  auto pass = [&] {
    // Keeps the capacity, so passes after the first append without reallocating.
    bytes.clear();
    for (int i = 0; i < kVertices; ++i) {
      const float position[2] = {float(i), 2};
      const uint32_t colour = 0xFF00FF00u;
      const float uv[2] = {0.5f, float(i)};
      Append(bytes, position, sizeof(position));
      Append(bytes, &colour, sizeof(colour));
      Append(bytes, uv, sizeof(uv));
    }
  };
  // An untimed pass, so that the vector's growth is not measured.
  pass();
  for (auto _ : state) {
    pass();
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(WriteBaseline)->Name("write_1M/baseline")->Unit(benchmark::kMillisecond)->Iterations(5);

// Leaves the result and arguments alone, so a call to it costs only the path that leads there.
void F_Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Through the registry: the variants `checking` installs, or (`dispatch`) a
// built-in that does nothing, which shows what the registry call itself costs.
void WriteRegistry(benchmark::State& state, bool checking, bool dispatch) {
  const Setup& setup = Shared();
  // Comes before the lookups below, so that the names are resolved with the chosen variants
  // installed.
  Setup_VertexBufferFunctions(checking);
  // The function can be entered more than once, so the built-in is added only when the name is not
  // yet found.
  if (dispatch && Function_FindBuiltin("bench_nothing") < 0)
    Function_Add("bench_nothing", F_Nothing, 3, true);
  const int nothing = Function_FindBuiltin("bench_nothing");
  const int position = dispatch ? nothing : Function_FindBuiltin("vertex_position");
  const int colour = dispatch ? nothing : Function_FindBuiltin("vertex_colour");
  const int texcoord = dispatch ? nothing : Function_FindBuiltin("vertex_texcoord");
  QJRValue buffer;
  RValue_SetRef(&buffer, REFTYPE_VERTEX_BUFFER, setup.buffer);
  QJRValue a(0.0), b(0.0);
  // Holds pointers, so changing a.val and b.val in the loop changes the arguments without building
  // the array again. Both values stay reals, as they were constructed, and only their number is
  // replaced.
  RValue* arguments[] = {&buffer, &a, &b};
  QJRValue result;
  auto pass = [&] {
    // Begin and end also run in the dispatch variant, which then makes its 3,000,000 calls per
    // pass without writing a vertex.
    QJKZL_vertex_begin(setup.buffer, setup.format);
    for (int i = 0; i < kVertices; ++i) {
      a.val = i;
      b.val = 2;
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 3, position, arguments);
      a.val = 0x00FF00;
      b.val = 1;
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 3, colour, arguments);
      a.val = 0.5;
      b.val = i;
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 3, texcoord, arguments);
    }
    QJKZL_vertex_end(setup.buffer);
  };
  // An untimed pass lets the buffer reach its full size before measuring.
  pass();
  for (auto _ : state) {
    pass();
    benchmark::DoNotOptimize(GetBufferVertex(setup.buffer)->m_pData);
  }
  // The installed variants are global state: the checking ones are put back so that later
  // benchmarks do not inherit the fast ones.
  Setup_VertexBufferFunctions(true);
}
BENCHMARK_CAPTURE(WriteRegistry, checking, true, false)
    ->Name("write_1M/checking")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(WriteRegistry, fast, false, false)
    ->Name("write_1M/fast")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// Here `checking` has no effect on the calls measured, as all three indices lead to F_Nothing.
BENCHMARK_CAPTURE(WriteRegistry, dispatch, true, true)
    ->Name("write_1M/registry_call_alone")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Writes the same values as WriteRegistry, but as plain C++ arguments, with no function index and
// no RValue array. Its distance from the fast variant is therefore the price of going through the
// registry.
void WriteCompiled(benchmark::State& state) {
  const Setup& setup = Shared();
  auto pass = [&] {
    QJKZL_vertex_begin(setup.buffer, setup.format);
    for (int i = 0; i < kVertices; ++i) {
      QJKZL_vertex_position(setup.buffer, float(i), 2);
      QJKZL_vertex_colour(setup.buffer, 0x00FF00, 1);
      QJKZL_vertex_texcoord(setup.buffer, 0.5f, float(i));
    }
    QJKZL_vertex_end(setup.buffer);
  };
  pass();
  for (auto _ : state) {
    pass();
    benchmark::DoNotOptimize(GetBufferVertex(setup.buffer)->m_pData);
  }
}
BENCHMARK(WriteCompiled)->Name("write_1M/QJKZL")->Unit(benchmark::kMillisecond)->Iterations(5);

// A closed buffer of 100k vertices, all at the origin (nothing to fill).
int SubmitBuffer(bool frozen) {
  const Setup& setup = Shared();
  // A buffer separate from the shared one, which the caller has to free.
  const int index = AllocBufferVertex(256);
  QJKZL_vertex_begin(index, setup.format);
  for (int i = 0; i < kSubmitted; ++i) {
    QJKZL_vertex_position(index, 0, 0);
    QJKZL_vertex_colour(index, 0xFFFFFF, 1);
    QJKZL_vertex_texcoord(index, 0, 0);
  }
  QJKZL_vertex_end(index);
  // Freezing comes after vertex_end, once all the vertices are in.
  if (frozen) _FreezeBuffer(*GetBufferVertex(index));
  return index;
}

void SubmitBaseline(benchmark::State& state) {
  // 100,000 * 20 = 2,000,000 bytes, the size of the submitted vertices. Both vectors are filled on
  // construction, so their memory has been touched before timing starts.
  std::vector<uint8_t> source(size_t(kSubmitted) * 20, 1), destination(source.size());
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::DoNotOptimize(destination.data());
  }
}
BENCHMARK(SubmitBaseline)->Name("submit_100k/baseline")->Unit(benchmark::kMicrosecond);

void Submit(benchmark::State& state, bool frozen) {
  // Returns before anything is allocated, so a failed open leaves nothing to free.
  if (!OpenBenchContext(state)) return;
  const int index = SubmitBuffer(frozen);
  // One submit and flush ahead of the loop keep first-use work out of the timing.
  QJKZL_Vertex_Submit(index, kPrimTriangleList, -1, 0, -1);
  Graphics::Flush();
  for (auto _ : state) QJKZL_Vertex_Submit(index, kPrimTriangleList, -1, 0, -1);
  // The batch's own draws are not the submit's: flushed outside the timing.
  Graphics::Flush();
  // With no fixed iteration count the library may call this repeatedly, and each call makes its
  // own buffer.
  FreeBufferVertex(index);
}
BENCHMARK_CAPTURE(Submit, copied, false)->Name("submit_100k/copied")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Submit, frozen, true)->Name("submit_100k/frozen")->Unit(benchmark::kMicrosecond);

}  // namespace
