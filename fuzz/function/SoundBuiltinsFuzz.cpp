// Calls the audio built-ins through the registry with arbitrary arguments:
// any count up to fourteen for the variable ones (past every play
// function's optional arguments), values of every kind, sound references
// among them, on the library over the offline device with two sounds. Script errors are expected answers;
// anything the sanitizers see is a fault.
//
// Input: a byte choosing the built-in, a byte giving the argument count, then
// per argument a kind byte and its payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Sound/SoundBuiltins.h"
#include "Files/Sound/Audio_Interface.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/InputApi.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/QueueApi.h"
#include "QJAL/src/SoundApi.h"
#include "QJAL/src/VoiceApi.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "tests/QJAL/WavWriter.h"

namespace {

int s_channelNum = -1;  // the registry index of audio_channel_num

QJRValue SoundArgument(Input& input) {
  QJRValue value;
  switch (input.Byte() % 3) {
    case 0:
      value.kind = VALUE_REF;
      value.v64 = MakeRefPayload(REFTYPE_SOUND, static_cast<int8_t>(input.Byte() % 4) - 1);
      return value;
    case 1:
      return QJRValue(double(BASE_SOUND_INDEX + input.Byte() % 8));  // a voice handle
    default:
      return Argument(input, 0);
  }
}

std::vector<int> Targets() {
  g_fInhibitDefaultOutput = true;
  static std::vector<uint8_t> block =
      qjal_test::AssetBlock(qjal_test::WavWriter::Mono16(std::vector<int16_t>(4800, 1000), 48000));
  SetPlatformOutputOpener(
      []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 48000); });
  SetCaptureDeviceLister([] { return std::vector<std::string>{}; });
  int32_t group = -1, id = -1;
  QJAL_GroupCreate("audiogroup_default", &group);
  for (int32_t i = 0; i < 2; ++i) {
    QJAL_Asset record{i == 0 ? "snd_a" : "snd_b", nullptr, QJAL_ASSET_WAV, 1.0f, 0, i, 0.1f};
    QJAL_AudioCreate(&record, &id);
    QJAL_WADLoadAssetAudioData(0, i, block.data());
  }
  Audio_Init();
  // The library's tables are made on first use: made now, they outlive the
  // shutdown registered next.
  Audio_Voices();
  Audio_Emitters();
  int32_t count = 0;
  QJAL_QueueGetNumEvents(&count);
  QJAL_InputGetSlotCount(&count);
  QJAL_AudioSetGain(0, 1, 1.0f);  // the list of ramping gains
  std::atexit([] { Audio_Quit(); });
  InitSoundFunctions();
  s_channelNum = Function_FindBuiltin("audio_channel_num");
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i) targets.push_back(i);
  return targets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Targets();
  Input input(data, size);
  const int index = targets[input.Byte() % targets.size()];
  // Compiled code passes a fixed-count built-in exactly its count.
  const int fixed = the_functions[index].f_argnumb;
  const int count = fixed >= 0 ? fixed : input.Byte() % 15;
  {
    std::vector<QJRValue> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(SoundArgument(input));
    // Each voice count rebuilds the library's voice and queue pools; counts
    // in the thousands only repeat that work at a memory cost the run cannot
    // afford, so the count stays below 64.
    if (index == s_channelNum && count == 1) arguments[0] = QJRValue(double(input.Byte() % 64));
    std::vector<RValue*> pointers;
    for (QJRValue& argument : arguments) pointers.push_back(&argument);
    QJRValue result;
    try {
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, count, index, pointers.data());
    } catch (const QJKZLException&) {
    }
  }
  // Voices end and events go out as in a frame; the events are dropped.
  static_cast<ALCdevice_offline*>(QJAL_DeviceGetPtr())->Render(256);
  Audio_Tick();
  AsyncQueue_Deliver([](int) {});
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
