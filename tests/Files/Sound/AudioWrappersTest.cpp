// Wrappers that do more than forward: the buffer-sound, queue and stream
// checks, play requests read from structs, and the streamed-file check.
#include <cmath>
#include <filesystem>
#include <limits>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/IO/LoadSave.h"
#include "QJAL/src/SoundApi.h"
#include "tests/Files/Sound/SoundFixture.h"
#include "tests/common/TempFileAreas.h"

namespace sound_test {
namespace {

// Works on the wrappers' own checks and conversions. Most tests feed them one bad input at a time
// and compare the exact message raised or the default answered, so a changed wording or a changed
// order of checks shows up here.
class AudioWrappersTest : public SoundTest {
 protected:
  // Size and used bytes are set apart because the wrappers measure against the used part: a
  // 64-byte buffer with 25 used bytes has data for 25.
  static int Buffer(eBuffer_Format type, int size, int used) {
    const int index = CreateBuffer(size, type, 1);
    GetIBuffer(index)->SetUsedSize(used);
    return index;
  }
};

TEST_F(AudioWrappersTest, BufferSoundChecksRunInOrderAndRaiseWhateverTheThrowFlag) {
  Audio_Init();
  Audio_ThrowOnError(false);  // argument errors are raised all the same
  const int grow = Buffer(eBuffer_Format_Grow, 64, 64);
  const int empty = Buffer(eBuffer_Format_Fixed, 64, 0);
  const int full = Buffer(eBuffer_Format_Fixed, 64, 25);
  const std::string prefix = "audio_create_buffer_sound: ";
  // The "empty before a bad format" row is wrong in its format, rate, offset, length and channels
  // as well, so its message shows that emptiness is tested first. "past the used bytes" asks for
  // 10 + 20 = 30 of 25 used bytes though the buffer is 64 long; the last row needs 10 + 12 = 22
  // and passes.
  const struct {
    const char* name;
    int buffer, format, rate, offset, length, channels;
    std::string raised;  // "" passes
  } cases[] = {
      {"no such buffer", 99, 1, 8000, 0, 8, 0, prefix + "invalid buffer id: 99\n"},
      {"a growing buffer", grow, 1, 8000, 0, 8, 0, prefix + "unsupported buffer type (buffer_grow)\n"},
      {"empty before a bad format", empty, 7, 1, -1, 0, 9,
       prefix + "buffer with index " + std::to_string(empty) + " is empty\n"},
      {"a bad format", full, 2, 8000, 0, 8, 0, prefix + "unsupported format (use buffer_u8 or buffer_s16)\n"},
      {"rate 7999", full, 1, 7999, 0, 8, 0,
       prefix + "unsupported sample rate (use a value between 8kHz and 48kHz)\n"},
      {"rate 48001", full, 4, 48001, 0, 8, 0,
       prefix + "unsupported sample rate (use a value between 8kHz and 48kHz)\n"},
      {"a negative offset", full, 1, 8000, -1, 8, 0, prefix + "offset cannot be a negative value\n"},
      {"past the used bytes", full, 1, 8000, 10, 20, 0,
       prefix + "not enough data in buffer to create sound with offset 10 length 20"},
      {"three channels", full, 1, 8000, 0, 8, 3,
       prefix + "channels should be audio_mono, audio_stereo, or audio_3d"},
      {"no length", full, 1, 8000, 0, 0, 0, prefix + "length must be greater than zero"},
      {"rate 8000", full, 1, 8000, 0, 8, 0, ""},
      {"rate 48000", full, 4, 48000, 10, 12, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // -2 is no answer the test expects, so a call that raised cannot be mistaken for one that
    // returned a sound.
    int32_t sound = -2;
    const std::string raised = Raised(
        [&] { sound = Audio_BufferSoundCreate(c.buffer, c.format, c.rate, c.offset, c.length, c.channels); });
    EXPECT_EQ(raised, c.raised);
    if (c.raised.empty()) {
      EXPECT_GE(sound, 100000);
    }
  }
  // The two passing rows both use this buffer, and the refused rows before them must not have left
  // a use behind.
  EXPECT_EQ(GetIBuffer(full)->m_RefCount, 2) << "one use per buffer sound made";
}

TEST_F(AudioWrappersTest, QueueChecksTestTheChannelsFirst) {
  Audio_Init();
  const std::string prefix = "audio_create_play_queue: ";
  // The rate of 100 is wrong too, yet the channels are reported. The next call has good channels
  // but a bad rate and format, and the rate wins; the third leaves only the format wrong.
  EXPECT_EQ(Raised([] { Audio_QueueCreate(1, 100, 3, false); }),
            prefix + "channels should be audio_mono, audio_stereo, or audio_3d");
  EXPECT_EQ(Raised([] { Audio_QueueCreate(2, 100, 1, false); }),
            prefix + "unsupported sample rate (use a value between 8kHz and 48kHz)\n");
  EXPECT_EQ(Raised([] { Audio_QueueCreate(2, 8000, 1, false); }),
            prefix + "unsupported format (use buffer_u8 or buffer_s16)");
  const int32_t queue = Audio_QueueCreate(4, 8000, 1, false);
  EXPECT_GE(queue, 200000);
  const int data = Buffer(eBuffer_Format_Fixed, 16, 16);
  // 10 + 20 = 30 bytes are asked of a buffer holding 16.
  EXPECT_EQ(Raised([&] { Audio_QueueBuffer(queue, data, 10, 20); }),
            "audio_queue_sound: not enough data in buffer to queue sound with offset 10 and length 20");
}

TEST_F(AudioWrappersTest, APlayRequestFromAStructPrefersTheEmitterAndClampsItsNumbers) {
  Audio_Init();
  const int32_t emitter = Audio_EmitterCreate();
  Audio_EmitterSetListenerMask(emitter, 6);
  // Shared by both request structs below: once beside an emitter, where it must be ignored, and
  // once alone, where it must be used.
  QJObjectBase* position = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  position->Add("x", 3.0, 0);
  position->Add("falloff_max", 50.0, 0);
  QJObjectBase* both = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  both->Add("sound", 4, 0);
  both->Add("emitter", emitter, 0);
  both->Add("position", position, 0);
  // Stays -1.0 in a request on an emitter, whereas the request at a position further down turns
  // -3.0 into 0.0.
  both->Add("offset", -1.0, 0);
  both->Add("pitch", 0.0, 0);
  both->Add("gain", std::nan(""), 0);
  QJAL_PlaybackProperties request = Audio_PlaybackPropsCreateFromObj(both);
  EXPECT_EQ(request.type, QJAL_PLAY_ON_EMITTER);
  EXPECT_EQ(request.sound, 4);
  EXPECT_EQ(request.emitter, emitter);
  EXPECT_EQ(request.listener_mask, 6u) << "the emitter's mask";
  EXPECT_EQ(request.offset, -1.0);
  // The smallest positive normal double: a pitch of zero is lifted just above zero. The NaN gain
  // below ends up as 0.0.
  EXPECT_EQ(request.pitch, 2.2250738585072014e-308);
  EXPECT_EQ(request.gain, 0.0);
  EXPECT_EQ(request.x, 0.0f) << "the position is not read";

  QJObjectBase* placed = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  placed->Add("position", position, 0);
  placed->Add("offset", -3.0, 0);
  placed->Add("listener_mask", 9, 0);
  request = Audio_PlaybackPropsCreateFromObj(placed);
  EXPECT_EQ(request.type, QJAL_PLAY_AT_POSITION);
  EXPECT_EQ(request.x, 3.0f);
  EXPECT_EQ(request.falloff_max, 50.0f);
  // The position struct has no falloff factor, so this is the default for a missing member.
  EXPECT_EQ(request.falloff_fac, 1.0f);
  EXPECT_EQ(request.offset, 0.0);
  EXPECT_EQ(request.listener_mask, 9u);
  // The position goes last and once, after the two structs that refer to it.
  for (QJObjectBase* object : {placed, both, position}) QJObjectBase::Free(object, false);
}

TEST_F(AudioWrappersTest, AStreamedSoundsFileIsLookedForAtItsFirstPlayOnly) {
  TempFileAreas areas("sound_streamed");
  gamedata::SoundListSpec sounds;
  // The sound is named by its file and the audio table is left empty, so playing it depends on
  // theme.ogg in the bundle.
  sounds.sounds = {{"snd_music", 100, "theme.ogg", 1.0f, 0, 0, 1.0f}};
  gamedata::AudioGroupListSpec groups;
  groups.names = {"audiogroup_default"};
  ASSERT_TRUE(LoadGame(sounds, groups, {}));
  Audio_Init();
  QJAL_PlaybackProperties request = Audio_PlaybackPropsCreate();
  request.sound = 0;
  const std::string path = (areas.Bundle() / "theme.ogg").string();
  // The failed search is not remembered: the same request succeeds as soon as the file exists.
  EXPECT_EQ(Raised([&] { Audio_SoundPlay(request); }),
            "Failed to find streamed sound with path '" + path + "'\n");
  // Four bytes are no playable stream, but they are enough because the wrapper asks whether the
  // file exists, not what it holds.
  ASSERT_TRUE(gamedata::WriteFile(path, {'O', 'g', 'g', 'S'}));
  EXPECT_EQ(Raised([&] { Audio_SoundPlay(request); }), "");
  std::filesystem::remove(path);
  EXPECT_EQ(Raised([&] { Audio_SoundPlay(request); }), "") << "found once, never looked for again";
  // The file areas are a local and go away before TearDown quits the library, so the voices are
  // stopped while the folders still exist.
  Audio_SoundStopAll(true);
}

TEST_F(AudioWrappersTest, AStreamIsLookedForInTheSaveAreaBeforeTheBundle) {
  TempFileAreas areas("sound_stream");
  Audio_Init();
  EXPECT_EQ(Raised([] { Audio_StreamCreate("song.ogg"); }),
            "audio_create_stream: could not find file 'song.ogg'\n");
  ASSERT_TRUE(gamedata::WriteFile((areas.Bundle() / "song.ogg").string(), {'x'}));
  // Both areas now hold the name, so the path read back from the library tells which one was
  // searched first.
  ASSERT_TRUE(gamedata::WriteFile((areas.Save() / "song.ogg").string(), {'x'}));
  runner_test::ConsoleCapture console;  // the library logs the unreadable file
  const int32_t stream = Audio_StreamCreate("song.ogg");
  ASSERT_GE(stream, 300000);
  const char* used = nullptr;
  ASSERT_EQ(QJAL_AudioGetFilepath(stream, &used), QJAL_OK);
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(std::string(used), (areas.Save() / "song.ogg").string());
  EXPECT_EQ(Audio_StreamFree(stream), 1);
  // The stream is already freed. With throwing off, the second free answers -1 where it could
  // otherwise raise.
  Audio_ThrowOnError(false);
  EXPECT_EQ(Audio_StreamFree(stream), -1);
}

TEST_F(AudioWrappersTest, FailedLookupsAnswerTheirDefaults) {
  ASSERT_TRUE(LoadTones({480}));
  Audio_Init();
  runner_test::ConsoleCapture console;
  EXPECT_EQ(Audio_Find("snd_nothing"), -1);
  EXPECT_EQ(console.Text(), "") << "Audio_Find reports nothing";
  EXPECT_EQ(Audio_Find("snd0"), 0);
  // The same missing name that Audio_Find answers quietly with -1 is raised as an error here, so
  // the two lookups are not interchangeable.
  EXPECT_NE(Raised([] { Audio_SoundGetIdFromName("snd_nothing"); }), "");
  // Ones, so that the zeros after the failed lookup must have been written by the call; emitter 77
  // was never created.
  float x = 1, y = 1, z = 1;
  Audio_ThrowOnError(false);
  Audio_EmitterGetPosition(77, x, y, z);
  EXPECT_EQ(x + y + z, 0.0f);
  // Three slots for one sound: the first becomes index 0 and the others keep their 9.
  // Audio_GroupGetAssetIds below returns a list of exactly the right length instead.
  std::vector<int32_t> list(3, 9);
  Audio_SoundList(list);
  EXPECT_EQ(list, (std::vector<int32_t>{0, 9, 9})) << "filled, never shrunk";
  EXPECT_EQ(Audio_GroupGetAssetIds(0), (std::vector<int32_t>{0}));
}

}  // namespace
}  // namespace sound_test
