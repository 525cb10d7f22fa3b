// The audio built-ins' fixture: the registry with the "Sound.." group, the
// real library over the offline output device at 48000 Hz, two sounds.
#pragma once

#include <string>
#include <vector>

#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Sound/SoundBuiltins.h"
#include "Files/Option/Option.h"
#include "Files/Sound/Audio_Interface.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/SoundApi.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/QJAL/WavWriter.h"

// Gives the sound tests short value makers and a fixture that runs the built-ins without a sound
// card. SetUp resets the engine, registers the functions, installs the offline device and the two
// sounds, and starts audio last; TearDown quits the library before it resets the engine and
// removes the opener. Test bodies call built-ins by name, through Raised when they want the error
// text and through Voice when they want the returned handle.
inline RValue SoundRef(int32_t index) {
  RValue value;
  RValue_SetRef(&value, REFTYPE_SOUND, index);
  return value;
}
inline RValue Undefined() {
  RValue value;
  RValue_SetUndefined(&value);
  return value;
}
inline RValue Bool(bool truth) {
  RValue value;
  RValue_SetBool(&value, truth);
  return value;
}

class SoundBuiltinsTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Audio_Reset();
    InitSoundFunctions();
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 48000); });
    // Two long WAV sounds in group 0, registered before start-up.
    int32_t group = -1;
    QJAL_GroupCreate("audiogroup_default", &group);
    // The bytes sit in a member because their address goes to the library below; they outlive the
    // QJAL_Quit in TearDown.
    block_ = qjal_test::AssetBlock(qjal_test::WavWriter::Mono16(std::vector<int16_t>(48000, 1000), 48000));
    for (int32_t i = 0; i < 2; ++i) {
      QJAL_Asset record{i == 0 ? "snd_a" : "snd_b", nullptr, QJAL_ASSET_WAV, 1.0f, 0, 0, 1.0f};
      int32_t id = -1;
      QJAL_AudioCreate(&record, &id);
    }
    QJAL_WADLoadAssetAudioData(0, 0, block_.data());
    Audio_Init();
  }
  void TearDown() override {
    QJAL_Quit();
    Audio_Reset();
    g_bWallpaperMode = false;
    SetPlatformOutputOpener(nullptr);
    BuiltinTest::TearDown();
  }
  // An empty result means that no script error was raised; other exception types pass through.
  std::string Raised(const char* name, std::vector<RValue> args) {
    try {
      Call(name, std::move(args));
    } catch (const QJKZLException& exception) {
      return exception.message();
    }
    return "";
  }
  int32_t Voice(const RValue& result) {
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    return int32_t(result.val);
  }

  std::vector<uint8_t> block_;
};
