// The two passes over the game data file.
#include "Files/Base/Console.h"
#include "Files/Base/DebugCollectors.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/Collector.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Collision/CollisionInit.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Event/EventInit.h"
#include "Files/Extension/ExtensionBinding.h"
#include "Files/Extension/ExtensionPackage.h"
#include "Files/Function/DataStructures/MotionGridConversion.h"
#include "Files/Function/Misc/ResourceCounts.h"
#include "Files/GameFlow/GameFlowServices.h"
#include "Files/GameFlow/GameRun.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/Graphics/EmbeddedImages.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/Motion/MotionDataGrids.h"
#include "Files/Motion/MotionInit.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleEmitter.h"
#include "Files/Particle/ParticleModule.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Path/PathMain.h"
#include "Files/Room/LayerManager.h"
#include "Files/RoomDraw/RoomDraw.h"
#include "Files/Runner/ChunkWalk.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Header.h"
#include "Files/Runner/ResourceCounters.h"
#include "Files/Runner/RunnerInterfaceTable.h"
#include "Files/Runner/SmallChunks.h"
#include "Files/Runner/StartupModules.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "Files/SequenceRoom/SequenceRoom.h"
#include "Files/Shader/ShaderTable.h"
#include "Files/Surface/Surface.h"
#include "Files/Tags/TagManager.h"
#include "Files/UILayer/UILayerModule.h"
#include "Files/Variable/GlobalVariables.h"

int32_t g_ppQJStringCount = 0;
// Points just past the count word of the string chunk, into the loaded image, so it must not
// outlive that image.
const uint8_t* g_ppQJString = nullptr;
bool g_fCompiledToVM = false;
const uint8_t* g_pVariableChunk = nullptr;
uint32_t g_VariableChunkWords = 0;

namespace {

// Room switches and restarts are told to the debugger link as kind-2 tags.
void TagRoomChangeForDebugger(const char* text) { Debug_AddTag(2, "%s", text); }

// For chunks that need no work in the second pass, some of them because the first pass has read
// them. Without an entry their tags would count as unknown and make LoadGameData return false.
ChunkResult Nothing(uint8_t*, uint32_t, uint8_t*) { return ChunkResult::Loaded; }

// The particle shapes bind their embedded images as soon as the images exist.
ChunkResult EmbeddedImagesWithParticleShapes(uint8_t* chunk, uint32_t length, uint8_t* base) {
  const ChunkResult result = EmbeddedImages_Load(chunk, length, base);
  // Runs whatever the load answered; the load's own result is still what the caller gets.
  Part_SetupEmbeddedImages();
  return result;
}

ChunkResult NineSlice(uint8_t*, uint32_t, uint8_t*) {
  // Answers Loaded after the message, so a game with this chunk still loads.
  dbg_csol->Output("Nine-slice resource type not handled yet\n");
  return ChunkResult::Loaded;
}

bool& LoadersReady() {
  static bool ready = false;
  return ready;
}

// A tag that a loader module registered before keeps its loader, as if this
// module's loaders had been there first and been replaced.
void InstallOwnLoader(uint32_t tag, ChunkLoader loader) {
  if (FindChunkLoader(tag) == nullptr) RegisterChunkLoader(tag, loader);
}

void InstallOwnLoaders() {
  InstallOwnLoader(ChunkTag("GEN8"), MalformedUnlessLoaded<Header_Load>);
  InstallOwnLoader(ChunkTag("GLOB"), MalformedUnlessLoaded<GlobalScripts_Load>);
  InstallOwnLoader(ChunkTag("KZEN"), MalformedUnlessLoaded<GameEndScripts_Load>);
  InstallOwnLoader(ChunkTag("FEAT"), MalformedUnlessLoaded<FeatureFlags_Load>);
  InstallOwnLoader(ChunkTag("TPAG"), MalformedUnlessLoaded<TexturePages_Load>);
  InstallOwnLoader(ChunkTag("TXTR"), MalformedUnlessLoaded<Texture_Load>);
  InstallOwnLoader(ChunkTag("TGIN"), TextureGroupInfo_Load);
  InstallOwnLoader(ChunkTag("EMBI"), EmbeddedImagesWithParticleShapes);
  InstallOwnLoader(ChunkTag("NINE"), NineSlice);
  for (const uint32_t tag : {ChunkTag("STRG"), ChunkTag("VARI"), ChunkTag("EXTN"), ChunkTag("DAFL"),
                             ChunkTag("HELP"), ChunkTag("RASP"), ChunkTag("PSPS"), ChunkTag("STAT")})
    InstallOwnLoader(tag, Nothing);
  LoadersReady() = true;
}

void EnsureLoaders() {
  if (!LoadersReady()) InstallOwnLoaders();
}

// A count word followed by that many words must fit the chunk.
bool CountedWordsFit(const uint8_t* chunk, uint32_t length, uint32_t& count) {
  // A 12-byte chunk has 3 words, so the count may be at most 2. Adding in 64 bits matters: a count
  // of 0xFFFFFFFF plus 1 would wrap to 0 in 32 bits and pass.
  if (!Chunk_Word(chunk, length, 0, count)) return false;
  return uint64_t(count) + 1 <= uint64_t(length) / 4;
}

bool IsHeaderTag(uint32_t tag) {
  return tag == ChunkTag("GEN7") || tag == ChunkTag("GEN8") || tag == ChunkTag("GENL");
}

// The record of a chunk's leading offset list that holds `offset`, or -1.
int64_t RecordHolding(const uint8_t* chunk, uint32_t length, uint32_t offset) {
  uint32_t count;
  if (offset == 0 || !Chunk_Word(chunk, length, 0, count)) return -1;
  // Entry i is word i + 1 of the chunk, so i + 2 words must be present before it is read. This
  // bound also holds when the count itself is too large. Only an exact match with a listed offset
  // names a record.
  for (uint32_t i = 0; uint64_t(i) + 2 <= uint64_t(length) / 4 && i < count; ++i)
    if (ReadU32LE(chunk + 4 + size_t(i) * 4) == offset) return i;
  return -1;
}

// One line saying which chunk was refused and the first check that failed
// while it was read.
void ReportRefusedChunk(uint32_t tag, const uint8_t* data, uint32_t length) {
  const WadProblem& problem = Wad_Problem();
  // Steps back over the chunk's tag and length: data 0x208 bytes into the image is reported as
  // 0x200, where the chunk begins.
  const unsigned at = unsigned(data - 8 - g_pWADBaseAddress);
  if (problem.text.empty()) {
    dbg_csol->Output("Chunk %s at 0x%x: its contents failed the loader's checks\n", TagText(tag).text, at);
    return;
  }
  // The header is the one chunk that does not open with a counted list.
  const int64_t record = IsHeaderTag(tag) ? -1 : RecordHolding(data, length, problem.offset);
  if (record >= 0)
    dbg_csol->Output("Chunk %s at 0x%x: record %lld %s\n", TagText(tag).text, at,
                     static_cast<long long>(record), problem.text.c_str());
  else
    dbg_csol->Output("Chunk %s at 0x%x: %s\n", TagText(tag).text, at, problem.text.c_str());
}

bool ReadFirstPassChunk(uint32_t tag, uint8_t* data, uint32_t length) {
  // An empty chunk is accepted unread, so the branches below have at least one byte.
  if (length == 0) return true;
  if (IsHeaderTag(tag)) {
    init_csol->Output("Get Header Information\n");
    return Header_ReadFirstPass(data, length);
  }
  if (tag == ChunkTag("CODE")) {
    init_csol->Output("Code_Load()\n");
    // Game scripts are always natively compiled here; the record list is
    // still kept, since code indexes find their compiled function by the
    // record's name.
    g_fCompiledToVM = true;
    return Code_Load(data, length, g_pWADBaseAddress);
  }
  if (tag == ChunkTag("STRG")) {
    init_csol->Output("ID_STRG\n");
    uint32_t count = 0;
    if (!CountedWordsFit(data, length, count)) {
      dbg_csol->Output("String table count runs past its chunk\n");
      // ReportRefusedChunk prints this text after the false return. Offset 0 means no particular
      // record, so its record search is skipped.
      Wad_NoteProblem(0, "its string count %u runs past the chunk", count);
      return false;
    }
    g_ppQJStringCount = int32_t(count);
    g_ppQJString = data + 4;
    return true;
  }
  if (tag == ChunkTag("VARI")) {
    init_csol->Output("VARI_Load()\n");
    // A chunk too small to hold variables answers false without being
    // broken; a broken one fails the second pass (g_bVariableChunkOk).
    VARI_Load(data, length, g_pWADBaseAddress);
    g_pVariableChunk = data;
    // Counted in whole words; up to 3 trailing bytes are left out.
    g_VariableChunkWords = length / 4;
    return true;
  }
  if (tag == ChunkTag("EXTN")) {
    // A failed load refuses the file before the interface is handed over or the extensions are
    // prepared.
    if (!Extension_Load(data, length, g_pWADBaseAddress)) return false;
    Extension_SetRunnerInterface(Runner_InterfaceTable());
    Extension_PrePrepare();
  }
  return true;
}

bool FirstPassChunk(uint32_t tag, uint8_t* data, uint32_t length) {
  // Cleared for each chunk, so that a problem noted in an earlier one is not blamed on this one.
  Wad_ClearProblem();
  if (ReadFirstPassChunk(tag, data, length)) return true;
  ReportRefusedChunk(tag, data, length);
  return false;
}

// Joins the compiled tables to the loaded code records by name. The two lists end differently:
// ppFuncs at a null entry, so a table holding only null is empty, and pKZLFuncs after nCodeFuncs
// rows.
void BindCompiledCode(const SLLVMVars* vars) {
  Variable_BindRecords(vars);
  if (vars->ppFuncs != nullptr) {
    for (SLLVMFuncRecord** f = vars->ppFuncs; *f != nullptr; ++f) {
      int index;
      Code_Function_Find((*f)->pName, &index);
      (*f)->index = index;
    }
  }
  if (vars->pKZLFuncs != nullptr) {
    for (int32_t i = 0; i < vars->nCodeFuncs; ++i) {
      SKZLFunction& entry = vars->pKZLFuncs[i];
      // A row without a script record has nowhere to store an index.
      if (entry.script == nullptr) continue;
      int index;
      Code_Function_Find(entry.name, &index);
      // Index 0 or a negative one leaves the script's id as it was.
      if (index > 0) entry.script->id = index;
    }
  }
}

}  // namespace

void ResetChunkLoaders() {
  // Must come first: InstallOwnLoader skips a tag that already has a loader, so without the
  // clearing the old entries would stay.
  ClearChunkLoaders();
  InstallOwnLoaders();
}

bool GetResolution(uint8_t* image, uint32_t length) {
  Wad_SetImage(image, length);
  // A file cut inside its 8-byte container header is truncated, not empty.
  if (image != nullptr && length > 0 && length < 8) {
    dbg_csol->Output("Game file too short for its container header (%u bytes)\n", length);
    return false;
  }
  // Null, an empty file and a bare 8-byte header hold no chunks and count as success; 1 to 7 bytes
  // failed above, and the walk needs at least 9.
  if (image == nullptr || length < 9) return true;
  return WalkChunks(image, length, FirstPassChunk);
}

// Runs the modules' set-up, prepares the globals and the collector, loads the chunks and then
// binds the compiled code. The set-up runs even for a null image, though the answer is then false.
bool LoadGameData(uint8_t* image, uint32_t length) {
  init_csol->Output("initialise everything! %p, %u\n", static_cast<void*>(image), length);
  Sprite_Init();
  Tileset_Init();
  Path_Init();
  Audio_RegisterChunkLoaders();
  Shader_Init();
  Script_Init();
  Font_Init();
  TimeLine_Init();
  Object_Init();
  Event_Init();
  Collision_Init();
  Motion_Init();
  DsGrid_SetMotionGridConversion(Motion_Grid_from_dsGrid);  // ds_grid_to_mp_grid
  Room_Init();
  CLayerManager::Init();
  RoomDraw_Init();
  Surface_Init();
  GameFlow_Init();
  GameFlow_Services().debugTag = TagRoomChangeForDebugger;
  GameFlow_Services().deleteVirtualKeys = DeleteAllVirtualKeys;
  Effects_Init();
  UILayers_Init();
  Particle_Init();
  ResourceCounts_SetCounter(CountedTable::ParticleSystems, CountParticleSystems);
  ResourceCounts_SetCounter(CountedTable::ParticleTypes, CountParticleTypes);
  ResourceCounts_SetCounter(CountedTable::ParticleEmitters, [](int& maxIndex, int& allocatedSize) {
    // Emitters report only how many are active; the index stays at -1 and the size at 0.
    maxIndex = -1;
    allocatedSize = 0;
    return ParticleEmitters_Active();
  });
  ResourceCounters_Install();
  Option_Init();
  Tags_Init();
  Sequence_Init();
  SequenceRoom_Init();
  g_CM.Clean();
  CreateDefaultCamera();

  if (g_pLLVMVars != nullptr) {
    // The tables get their size before the global records are bound to them.
    Variable_SizeTables(g_pLLVMVars);
    Variable_BindGlobalRecords(g_pLLVMVars);
  }
  // Objects made while the game loads start in the oldest generation.
  GC_SetLoadGeneration(true);
  Create_StandardBuiltInObjectPrototype();
  Variable_CreateGlobalObject(g_pLLVMVars);
  // Registered as a root before the collector thread is started, so the thread begins with the
  // global object already known.
  g_GCGens[4].AddRoot(g_pGlobal);
  StartGCThread();

  if (image == nullptr) {
    // The load generation is switched off on this early return as well as at the end; otherwise
    // later objects would still be made as load-time ones.
    GC_SetLoadGeneration(false);
    return false;
  }
  Wad_SetImage(image, length);
  // Called after the module set-up on purpose: a module that has registered a loader for a tag
  // keeps it, and these fill only the gaps.
  EnsureLoaders();

  // Both flags make the result false, but only failed skips the closing set-up and bindings; a
  // file with an unknown chunk still gets them.
  bool unknown = false;
  bool failed = false;
  if (length > 8) {
    bool walked = WalkChunks(image, length, [&](uint32_t tag, uint8_t* data, uint32_t size) {
      const TagText name(tag);
      // Dividing by 1048576 gives megabytes: 2621440 bytes print as 2.50MB.
      init_csol->Output("Process Chunk: %s   %u  (%4.2fMB)\n", name.text, size, double(size) / 1048576.0);
      // Checked before the lookup, so an empty chunk with an unknown tag does not fail the load.
      if (size == 0) return true;
      const ChunkLoader loader = FindChunkLoader(tag);
      if (loader == nullptr) {
        dbg_csol->Output("unknown Chunk %s:%d\n", name.text, int32_t(tag));
        unknown = true;
        return true;
      }
      // A refused chunk leaves its defaults; only a malformed one fails the load.
      Wad_ClearProblem();
      if (loader(data, size, image) == ChunkResult::Malformed) {
        ReportRefusedChunk(tag, data, size);
        dbg_csol->Output("Chunk %s could not be loaded\n", name.text);
        failed = true;
      }
      // The callback returns true even after a malformed chunk, so the walk goes on and later bad
      // chunks are reported in the same run.
      return true;
    });
    // A false walk is a failure of its own, since the callback does not ask it to stop.
    failed = failed || !walked;
  }
  if (!failed) {
    SetupFallbackTexture();
    Font_Setup_SDF_Shader();
    // Left until the chunks are loaded, because it looks up function records by name and writes
    // their indexes into the compiled tables.
    if (g_pLLVMVars != nullptr) BindCompiledCode(g_pLLVMVars);
  }
  GC_SetLoadGeneration(false);
  return !unknown && !failed;
}

// With no file in the buffer this still runs the modules' set-up, then answers false.
bool RunnerLoadWad() {
  init_csol->Output("LoadGameData()\n");
  return LoadGameData(g_pGameFileBuffer, g_GameFileLength);
}
