// The audio front end over the real library on the offline output device
// (the test renders it) with a clock the test moves. Game data comes from
// the writer and goes through the chunk loaders; console lines and posted
// asynchronous events are collected.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Code/ScriptException.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sound/Audio_Interface.h"
#include "QJAL/src/Clock.h"
#include "QJAL/src/EngineApi.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "tests/Files/AsyncEvent/AsyncTestSupport.h"
#include "tests/QJAL/WavWriter.h"
#include "tests/common/ChunkDriver.h"
#include "tests/common/ConsoleCapture.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/SoundWriter.h"

namespace sound_test {

// One delivered asynchronous event, its map read while it was alive.
struct Event {
  int subtype;
  int map;
  std::string Text(const char* key) const { return texts.at(key); }
  double Number(const char* key) const { return numbers.at(key); }
  std::map<std::string, std::string> texts;
  std::map<std::string, double> numbers;
};

// A mono 16-bit WAV image of `frames` frames at 48 kHz.
inline std::vector<uint8_t> Tone(int frames) {
  return qjal_test::WavWriter::Mono16(std::vector<int16_t>(size_t(frames), 8000), 48000);
}

class SoundTest : public ::testing::Test {
 protected:
  static inline int64_t s_now = 0;
  // Keys the collected events are read with.
  static inline const std::vector<std::string> kNumberKeys = {
      "sound_id",  "asset_id",       "was_stopped",   "group_id", "queue_id",
      "buffer_id", "queue_shutdown", "channel_index", "data_len"};
  static inline const std::vector<std::string> kTextKeys = {"type", "event_type", "status"};
  static inline std::vector<Event>* s_events = nullptr;

  void SetUp() override {
    Audio_Reset();
    s_now = 1'000'000'000;
    qjal::clock::set_source([] { return s_now; });
    UseOfflineDevice();
    Audio_RegisterChunkLoaders();
    s_events = &events_;
  }
  void TearDown() override {
    QJAL_Quit();
    void* image = nullptr;
    while (QJAL_GroupPopUnloadQueue(&image) == QJAL_OK) MemoryManager::Free(image);
    Audio_Reset();
    SetPlatformOutputOpener(nullptr);
    qjal::clock::set_source(nullptr);
    ClearChunkLoaders();
    Wad_SetImage(nullptr, 0);
    HttpRequests_Clear(true);
    DataStructures_Reset();
    BufferTable_Reset();
    s_events = nullptr;
  }

  static void UseOfflineDevice() {
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 48000); });
  }
  static void UseNullDevice() {
    SetPlatformOutputOpener([]() -> ALCdevice_struct* { return nullptr; });
  }

  // Loads a game data file holding the three audio chunks; the image lives
  // as long as the test (group 0's data stays in it).
  bool LoadGame(const gamedata::SoundListSpec& sounds, const gamedata::AudioGroupListSpec& groups,
                const gamedata::AudioDataSpec& data) {
    gamedata::GameDataWriter writer;
    gamedata::WriteSounds(writer, sounds);
    gamedata::WriteAudioGroups(writer, groups);
    gamedata::WriteAudioData(writer, data);
    image_ = std::make_unique<runner_test::Image>(writer.Finish());
    return runner_test::DriveChunks(*image_);
  }

  // Group 0 with `count` WAV sounds "snd0".. of the given lengths in frames.
  bool LoadTones(const std::vector<int>& frames,
                 std::vector<std::string> groupNames = {"audiogroup_default"}) {
    gamedata::SoundListSpec sounds;
    gamedata::AudioDataSpec data;
    for (size_t i = 0; i < frames.size(); ++i) {
      gamedata::SoundSpec sound;
      sound.name = "snd" + std::to_string(i);
      sound.dataIndex = int32_t(i);
      sound.duration = float(frames[i]) / 48000.0f;
      sounds.sounds.push_back(sound);
      data.entries.push_back(Tone(frames[i]));
    }
    gamedata::AudioGroupListSpec groups;
    groups.names = std::move(groupNames);
    return LoadGame(sounds, groups, data);
  }

  ALCdevice_offline* Device() const { return static_cast<ALCdevice_offline*>(QJAL_DeviceGetPtr()); }

  // Delivers every posted event and keeps what its map held.
  std::vector<Event>& Deliver() {
    events_.clear();
    AsyncQueue_Deliver([](int subtype) {
      Event event{subtype, g_HTTP_AsyncLoad, {}, {}};
      for (const std::string& key : kNumberKeys) {
        const double n = async_test::MapNumber(g_HTTP_AsyncLoad, key.c_str());
        if (n != -1) event.numbers[key] = n;  // -1: the key is absent
      }
      for (const std::string& key : kTextKeys) {
        const std::string text = async_test::MapText(g_HTTP_AsyncLoad, key.c_str());
        if (text != "<none>") event.texts[key] = text;
      }
      s_events->push_back(event);
    });
    return events_;
  }

  // The delivered events of one subtype (group 0's loaded event, say,
  // arrives with the first tick after start-up).
  std::vector<Event> Deliver(int subtype) {
    std::vector<Event> kept;
    for (const Event& event : Deliver())
      if (event.subtype == subtype) kept.push_back(event);
    return kept;
  }

  // The message a raised script error carried, or "" when nothing was raised.
  template <typename Call>
  static std::string Raised(Call call) {
    try {
      call();
    } catch (const QJKZLException& exception) {
      return exception.message();
    }
    return "";
  }

  std::unique_ptr<runner_test::Image> image_;
  std::vector<Event> events_;
};

}  // namespace sound_test
