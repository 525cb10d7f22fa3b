// Audio groups: loading on a loader thread, the load and unload queues the
// host drains, unloading that waits for fading voices, and the group calls.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "LibraryFixture.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/PlaybackProperties.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"
#include "QJAL/src/Thread.h"
#include "VorbisFixture.h"

namespace qjal_test {
namespace {

// Thread hooks whose threads wait at a gate before they run, so a test can
// look at a group while its loader has not finished. Installed before
// start-up, as a host installs its hooks.
class LoaderGate {
 public:
  // The gate is closed before the hooks go in, so the first thread made through them already
  // waits. The table is static and so stays valid after this returns.
  static void Install() {
    Close();
    static const qjal_thrd_fns_t fns = {Create, qjal::default_thread::join, qjal::default_thread::sleep,
                                        qjal::default_thread::stop_requested};
    QJAL_SetThreadFunctions(&fns);
  }
  // Hooks change only while no library thread runs.
  static void Uninstall() { QJAL_SetThreadFunctions(nullptr); }
  // Holds back only threads that have not passed the gate yet; those already running their entry
  // are not affected.
  static void Close() {
    std::lock_guard<std::mutex> hold(s_lock);
    s_open = false;
  }
  static void Open() {
    {
      std::lock_guard<std::mutex> hold(s_lock);
      s_open = true;
    }
    // Wakes all waiters, since a loader and decoding threads may be held at the same time. The
    // lock is released first so that a woken thread can take it straight away.
    s_changed.notify_all();
  }

 private:
  // Carries the library's own entry and argument through the gate. It lives on the heap because
  // Create() may return long before the new thread reads it; Run() deletes it.
  struct Start {
    qjal_thread_entry entry;
    void* argument;
  };
  static void Create(void** handle, qjal_thread_entry entry, void* argument) {
    qjal::default_thread::create(handle, Run, new Start{entry, argument});
  }
  // The inner block gives the lock back before the entry runs. Kept any longer, it would block
  // Open(), Close() and every other thread at the gate for as long as this one lives. Because the
  // wait has a condition, a gate opened beforehand lets the thread through without any
  // notification.
  static void Run(void* start) {
    {
      std::unique_lock<std::mutex> hold(s_lock);
      s_changed.wait(hold, [] { return s_open; });
    }
    auto* s = static_cast<Start*>(start);
    s->entry(s->argument);
    delete s;
  }
  static inline std::mutex s_lock;
  static inline std::condition_variable s_changed;
  static inline bool s_open = true;
};

constexpr int32_t kGroup = 1;

class AudioGroupTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // Leaves the gate closed, so a test that starts the library sees its loader held until it
    // calls LoaderGate::Open() or Load().
    LoaderGate::Install();
  }
  void TearDown() override {
    LoaderGate::Open();  // the decoding threads wait at the gate too, and shutdown joins them
    LibraryTest::TearDown();
    LoaderGate::Uninstall();
    // One test switches the decoders to the caller's thread; the setting is global and would
    // otherwise carry over into the next test.
    Engine::SetThreadMode(Engine::THREAD_MODE);
  }

  // Registers a group-1 asset for entry `index` of the group image.
  static int32_t AddGroupAsset(const char* name, int32_t index, double duration = 1.0) {
    QJAL_Asset record{name, nullptr, QJAL_ASSET_WAV, 1.0f, kGroup, index, static_cast<float>(duration)};
    int32_t id = -1;
    EXPECT_EQ(QJAL_AudioCreate(&record, &id), QJAL_OK);
    return id;
  }
  // A group image of entries (u32 length + WAV bytes) whose addresses are
  // handed over as the host hands them, entry by entry.
  void BuildImage(const std::vector<std::vector<uint8_t>>& wavs) {
    image_.clear();
    std::vector<size_t> offsets;
    for (const auto& wav : wavs) {
      offsets.push_back(image_.size());
      const std::vector<uint8_t> block = AssetBlock(wav);
      image_.insert(image_.end(), block.begin(), block.end());
    }
    offsets_ = offsets;
    Reattach();
  }
  // Hands the image's entries to their sounds, as the host does before every
  // load: an unload detaches them from the image it gives back.
  void Reattach() {
    for (size_t i = 0; i < offsets_.size(); ++i)
      ASSERT_EQ(QJAL_WADLoadAssetAudioData(kGroup, static_cast<int32_t>(i), image_.data() + offsets_[i]),
                QJAL_OK);
  }
  // A constant level at 48000 Hz, so the frame count sets the length: 96000 frames last 2 seconds
  // and 4800 last a tenth of a second.
  static std::vector<uint8_t> Tone(int frames) {
    return WavWriter::Mono16(std::vector<int16_t>(static_cast<size_t>(frames), 12000), 48000);
  }
  static int32_t State(int32_t group) {
    int32_t state = -1;
    EXPECT_EQ(QJAL_GroupGetLoadState(group, &state), QJAL_OK);
    return state;
  }
  // Ticks until the group leaves the loading state (the loader has finished).
  static void TickUntilLoaded(int32_t group) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (State(group) == QJAL_AGRP_LOADING && std::chrono::steady_clock::now() < deadline) {
      QJAL_Tick();
      std::this_thread::yield();
    }
    ASSERT_EQ(State(group), QJAL_AGRP_LOADED);
  }
  // Empties the queue and returns the handles in the order they were popped. The -7 is no group
  // handle, so the check after the loop can tell that the failing last pop wrote nothing: the
  // variable still holds the last handle, or -7 if there was none.
  static std::vector<int32_t> DrainLoaded() {
    std::vector<int32_t> handles;
    int32_t handle = -7;
    while (QJAL_GroupPopLoadQueue(&handle) == QJAL_OK) handles.push_back(handle);
    EXPECT_EQ(handle, handles.empty() ? -7 : handles.back()) << "an empty pop leaves the output alone";
    return handles;
  }
  static std::vector<void*> DrainUnloaded() {
    std::vector<void*> images;
    void* image = nullptr;
    while (QJAL_GroupPopUnloadQueue(&image) == QJAL_OK) images.push_back(image);
    return images;
  }
  // Keeps only the lines that begin with "Audio group". Taking the log empties it, so each call
  // sees the lines since the previous take and anything filtered out is gone too.
  static std::vector<std::string> GroupLog() {
    std::vector<std::string> texts;
    for (const LogLine& line : LogCapture::Take()) {
      if (line.text.rfind("Audio group", 0) == 0) texts.push_back(line.text);
    }
    return texts;
  }
  // The assets are registered before group 1 exists and name it by number, so the group has to
  // come out as kGroup; the assertion guards that. Start() runs with the gate closed, which shows
  // that group 0 is loaded without waiting for a thread from these hooks.
  void StartWithGroup() {
    a_ = AddGroupAsset("snd_a", 0, 2.0);
    b_ = AddGroupAsset("snd_b", 1);
    int32_t group = -1;
    ASSERT_EQ(QJAL_GroupCreate("audiogroup_music", &group), QJAL_OK);
    ASSERT_EQ(group, kGroup);
    BuildImage({Tone(96000), Tone(4800)});
    Start();
    ASSERT_EQ(DrainLoaded(), std::vector<int32_t>{0}) << "group 0 loaded once at start-up";
  }
  // Opens the gate and leaves it open, so loads later in the same test are not held.
  void Load() {
    LoaderGate::Open();
    ASSERT_EQ(QJAL_GroupLoad(kGroup, reinterpret_cast<char*>(image_.data())), QJAL_OK);
    TickUntilLoaded(kGroup);
  }

  std::vector<uint8_t> image_;
  std::vector<size_t> offsets_;
  int32_t a_ = -1, b_ = -1;
};

TEST_F(AudioGroupTest, SoundsPlayOnlyOnceTheLoaderHasFinished) {
  StartWithGroup();
  int32_t count = 0;
  ASSERT_EQ(QJAL_GroupGetNumAssets(kGroup, &count), QJAL_OK);
  EXPECT_EQ(count, 2) << "assets registered before their group join it";
  ASSERT_EQ(QJAL_GroupLoad(kGroup, reinterpret_cast<char*>(image_.data())), QJAL_OK);
  EXPECT_EQ(State(kGroup), QJAL_AGRP_LOADING);
  // The refused second load must not disturb the first one: the state stays LOADING, and in the
  // end the handle is queued once.
  EXPECT_EQ(QJAL_GroupLoad(kGroup, reinterpret_cast<char*>(image_.data())), QJAL_ERR_INVALID_REQUEST);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Failed to load audio group\n");
  EXPECT_EQ(State(kGroup), QJAL_AGRP_LOADING);
  // Ticking alone cannot finish the load. Until the loader has run, progress stays at 0, sounds of
  // the group do not play and the load queue stays empty.
  QJAL_Tick();
  double progress = -1.0;
  ASSERT_EQ(QJAL_GroupGetLoadProgress(kGroup, &progress), QJAL_OK);
  EXPECT_EQ(progress, 0.0);
  EXPECT_EQ(State(kGroup), QJAL_AGRP_LOADING) << "the loader is held at the gate";
  EXPECT_EQ(Play(a_), -1);
  EXPECT_TRUE(DrainLoaded().empty());

  LoaderGate::Open();
  TickUntilLoaded(kGroup);
  EXPECT_EQ(DrainLoaded(), std::vector<int32_t>{kGroup});
  EXPECT_TRUE(Audio_GetSound(a_)->HasValidBuffer());
  EXPECT_NE(Play(a_), -1);
  ASSERT_EQ(QJAL_GroupGetLoadProgress(kGroup, &progress), QJAL_OK);
  EXPECT_EQ(progress, 100.0);
  EXPECT_EQ(QJAL_GroupLoad(kGroup, reinterpret_cast<char*>(image_.data())), QJAL_ERR_INVALID_REQUEST);
  EXPECT_EQ(State(kGroup), QJAL_AGRP_LOADED);
  EXPECT_EQ(GroupLog(),
            (std::vector<std::string>{"Audio group 1 -> Loading...\n", "Audio group 1 -> Loaded\n"}));
}

TEST_F(AudioGroupTest, UnloadingWaitsForTheLastFadingVoiceThenReturnsTheImageOnce) {
  StartWithGroup();
  Load();
  DrainLoaded();
  const int32_t voice = Play(a_);
  ASSERT_NE(voice, -1);
  Render(480);
  // Drops the lines of the start and the load, so the final log check sees only the unloading.
  LogCapture::Take();
  ASSERT_EQ(QJAL_GroupUnload(kGroup), QJAL_OK);
  EXPECT_EQ(State(kGroup), QJAL_AGRP_UNLOADING);
  EXPECT_TRUE(VoiceOf(voice)->m_stopping) << "the group's voices fade out";
  QJAL_Tick();
  EXPECT_EQ(State(kGroup), QJAL_AGRP_UNLOADING) << "the fade has not ended";
  EXPECT_TRUE(DrainUnloaded().empty());
  EXPECT_EQ(QJAL_GroupUnload(kGroup), QJAL_ERR_INVALID_REQUEST);

  // Renders 32000 frames, far fewer than the 96000 of the sound, so the voice ends through its
  // fade and not by running out. The group still changes state only in the QJAL_Tick() that
  // follows.
  for (int i = 0; i < 20; ++i) Render(1600);
  QJAL_Tick();
  EXPECT_EQ(State(kGroup), QJAL_AGRP_UNLOADED);
  // The popped pointer is the one given to QJAL_GroupLoad(). The memory belongs to the host, which
  // may release it only after this pop, and it comes back exactly once: the next tick queues
  // nothing more.
  EXPECT_EQ(DrainUnloaded(), std::vector<void*>{image_.data()});
  EXPECT_FALSE(Audio_GetSound(a_)->HasValidBuffer()) << "the mixer buffers went with the image";
  QJAL_Tick();
  EXPECT_TRUE(DrainUnloaded().empty());
  EXPECT_EQ(Play(a_), -1);
  EXPECT_EQ(GroupLog(),
            (std::vector<std::string>{"Audio group 1 -> Unloading...\n", "Audio group 1 -> Unloaded\n"}));
}

// The decoders run when the test says (QJAL_SubTick): a task of a
// compressed sound outlives its voice until its thread notices, and it reads
// from the group image all the while.
TEST_F(AudioGroupTest, TheImageStaysUntilNoDecoderReadsFromIt) {
  // Set before Start() so that no decoding thread runs by itself; a decoder task then advances
  // only inside QJAL_SubTick(), which fixes the moment it notices that its voice has ended.
  Engine::SetThreadMode(THREAD_MODE_CALLER);
  QJAL_Asset record{"snd_ogg", nullptr, QJAL_ASSET_COMPRESSED, 1.0f, kGroup, 0, 1.0f};
  int32_t ogg = -1, group = -1;
  ASSERT_EQ(QJAL_AudioCreate(&record, &ogg), QJAL_OK);
  ASSERT_EQ(QJAL_GroupCreate("audiogroup_music", &group), QJAL_OK);
  BuildImage({EncodeSine(48000, 1, 48000)});
  Start();
  Load();
  const int32_t voice = Play(ogg);
  ASSERT_NE(voice, -1);
  ASSERT_EQ(QJAL_GroupUnload(kGroup), QJAL_OK);
  // Enough frames for the fade to finish. The voice is inactive afterwards, but its task still
  // counts as a reader of the image, so the tick must not hand the image back yet.
  for (int i = 0; i < 20; ++i) Render(1600);
  QJAL_Tick();
  EXPECT_FALSE(VoiceOf(voice)->m_active);
  EXPECT_EQ(State(kGroup), QJAL_AGRP_UNLOADING) << "its task has not run since";
  EXPECT_TRUE(DrainUnloaded().empty());
  QJAL_SubTick();  // the task sees its voice gone and finishes
  QJAL_Tick();
  EXPECT_EQ(State(kGroup), QJAL_AGRP_UNLOADED);
  EXPECT_EQ(DrainUnloaded(), std::vector<void*>{image_.data()});
}

TEST_F(AudioGroupTest, LoadUnloadLoadQueuesTheHandleTwiceAndTheImageOnce) {
  StartWithGroup();
  Load();
  ASSERT_EQ(QJAL_GroupUnload(kGroup), QJAL_OK);
  QJAL_Tick();  // nothing plays: unloaded at once
  ASSERT_EQ(State(kGroup), QJAL_AGRP_UNLOADED);
  // The unload detached the sounds from the image. Without this the second load would still
  // succeed but find no data to prepare, and the play at the end would fail.
  Reattach();
  Load();
  // Neither queue was drained in between, so the handle waits there once for each load, while the
  // single unload gave one image.
  EXPECT_EQ(DrainLoaded(), (std::vector<int32_t>{kGroup, kGroup}));
  EXPECT_EQ(DrainUnloaded(), std::vector<void*>{image_.data()});
  EXPECT_NE(Play(b_), -1) << "the second load prepared the sounds again";
}

TEST_F(AudioGroupTest, TheDefaultGroupStaysLoaded) {
  Start();
  EXPECT_EQ(DrainLoaded(), std::vector<int32_t>{0});
  EXPECT_EQ(QJAL_GroupUnload(0), QJAL_ERR_INVALID_REQUEST);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Failed to unload audio group\n");
  EXPECT_EQ(State(0), QJAL_AGRP_LOADED);
  double progress = 0.0;
  ASSERT_EQ(QJAL_GroupGetLoadProgress(0, &progress), QJAL_OK);
  EXPECT_EQ(progress, 100.0);
}

TEST_F(AudioGroupTest, AHandleThatNamesNoGroup) {
  Start();
  const char* name = nullptr;
  ASSERT_EQ(QJAL_GroupGetName(7, &name), QJAL_OK);
  EXPECT_STREQ(name, "<undefined>");
  double progress = -1.0;
  ASSERT_EQ(QJAL_GroupGetLoadProgress(7, &progress), QJAL_OK);
  EXPECT_EQ(progress, 0.0);
  // The calls run while the table is being filled, in the order written, so the message read after
  // the loop is the one left by the last of them.
  const struct {
    const char* call;
    qjal_result_t result;
  } refusals[] = {
      {"state",
       [] {
         int32_t state = 0;
         return QJAL_GroupGetLoadState(7, &state);
       }()},
      {"destroy", QJAL_GroupDestroy(7)},
      {"gain", QJAL_GroupSetGain(7, 0, 0.5f)},
      {"assets",
       [] {
         int32_t count = 0;
         return QJAL_GroupGetNumAssets(7, &count);
       }()},
  };
  for (const auto& row : refusals) {
    SCOPED_TRACE(row.call);
    EXPECT_EQ(row.result, QJAL_ERR_INVALID_INDEX);
  }
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Index did not map to an existing audio group\n");
  EXPECT_EQ(QJAL_GroupLoad(7, nullptr), QJAL_ERR_INVALID_REQUEST);
  EXPECT_EQ(QJAL_GroupGetName(0, nullptr), QJAL_ERR_NULL_PARAMETER);
}

TEST_F(AudioGroupTest, AnEntryWithoutDataPreparesNothingAndTheGroupStillLoads) {
  StartWithGroup();
  // Replaces the address that BuildImage() handed over for entry 1, so it has to come after
  // StartWithGroup() and before the load.
  ASSERT_EQ(QJAL_WADLoadAssetAudioData(kGroup, 1, nullptr), QJAL_OK);  // an entry of offset 0
  Load();
  EXPECT_TRUE(Audio_GetSound(a_)->HasValidBuffer());
  EXPECT_FALSE(Audio_GetSound(b_)->HasValidBuffer());
  EXPECT_EQ(Play(b_), -1);
}

TEST_F(AudioGroupTest, AssetIdsFollowTheAssetTable) {
  StartWithGroup();
  const int32_t later = AddGroupAsset("snd_later", 2);
  int32_t count = 0;
  ASSERT_EQ(QJAL_GroupGetNumAssets(kGroup, &count), QJAL_OK);
  EXPECT_EQ(count, 3) << "an asset made after its group joins it";
  // Three assets less one leaves two, and the ids come in table order: b_ first, then the later
  // one. The array is sized from the count because the call receives no length.
  ASSERT_EQ(QJAL_AudioFree(a_), QJAL_OK);
  ASSERT_EQ(QJAL_GroupGetNumAssets(kGroup, &count), QJAL_OK);
  ASSERT_EQ(count, 2);
  std::vector<int32_t> ids(2, -1);
  ASSERT_EQ(QJAL_GroupGetAssetIds(kGroup, ids.data()), QJAL_OK);
  EXPECT_EQ(ids, (std::vector<int32_t>{b_, later}));
  int32_t untouched = -3;
  // An unknown group is not an error here; the call succeeds and writes nothing.
  EXPECT_EQ(QJAL_GroupGetAssetIds(9, &untouched), QJAL_OK);
  EXPECT_EQ(untouched, -3);
}

TEST_F(AudioGroupTest, TheGroupGainScalesItsVoicesAndRamps) {
  StartWithGroup();
  Load();
  const int32_t voice = Play(a_);
  // A ramp time of 0 applies the gain at once. The asset's own gain is 1, so the voice's result is
  // the group's 0.25 alone.
  ASSERT_EQ(QJAL_GroupSetGain(kGroup, 0, 0.25f), QJAL_OK);
  EXPECT_FLOAT_EQ(AudioPropsCalc::CalcGain(VoiceOf(voice)), 0.25f);
  // The target is limited to 0 before the ramp starts: halfway through, 0.25 has fallen to 0.125.
  // An unlimited -2 would give -0.875 at that point. After 1100 ms the ramp is over and the gain
  // is exactly 0. The tick after each advance brings the gain up to date.
  ASSERT_EQ(QJAL_GroupSetGain(kGroup, 1000, -2.0f), QJAL_OK);  // ramps to 0
  Advance(500);
  QJAL_Tick();
  float gain = 0.0f;
  ASSERT_EQ(QJAL_GroupGetGain(kGroup, &gain), QJAL_OK);
  EXPECT_NEAR(gain, 0.125f, 1e-6f);
  Advance(600);
  QJAL_Tick();
  ASSERT_EQ(QJAL_GroupGetGain(kGroup, &gain), QJAL_OK);
  EXPECT_EQ(gain, 0.0f);
}

TEST_F(AudioGroupTest, StopAllFadesOnlyTheGroupsVoices) {
  const int32_t other = AddTone("snd_default", 96000);
  StartWithGroup();
  Load();
  const int32_t mine = Play(a_), theirs = Play(other);
  // Both voices are running before the stop, so the one in the default group proves that the call
  // picks voices by group.
  Render(480);
  ASSERT_EQ(QJAL_GroupStopAll(kGroup), QJAL_OK);
  EXPECT_TRUE(VoiceOf(mine)->m_stopping);
  EXPECT_TRUE(VoiceOf(theirs)->IsLive());
  EXPECT_EQ(QJAL_GroupStopAll(5), QJAL_OK);
}

TEST_F(AudioGroupTest, DestroyingALoadedGroupReturnsItsImage) {
  StartWithGroup();
  Load();
  // Nothing is playing, so the image is queued within this call and no tick is needed. Only the
  // default group is left afterwards.
  ASSERT_EQ(QJAL_GroupDestroy(kGroup), QJAL_OK);
  EXPECT_EQ(DrainUnloaded(), std::vector<void*>{image_.data()});
  int32_t groups = 0;
  ASSERT_EQ(QJAL_GroupGetCount(&groups), QJAL_OK);
  EXPECT_EQ(groups, 1);
}

}  // namespace
}  // namespace qjal_test
