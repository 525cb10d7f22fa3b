// Calls the audio built-ins through the registry with arbitrary arguments:
// any count up to fourteen for the variable ones (past every play
// function's optional arguments), values of every kind, sound references
// among them, AudioBus and effect structs and plain structs with the members
// audio_play_sound_ext and the effect makers read, on the library over the
// offline device with two sounds. After the call one value is written into a
// bus's effects or an effect's property. Script errors are expected answers;
// anything the sanitizers see is a fault.
//
// Input: a byte choosing the built-in, a byte giving the argument count, then
// per argument a kind byte and its payload; then the write: a byte choosing
// the target and index or property, and the value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Sound/SoundBuiltins.h"
#include "Files/Sound/AudioStructs.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Variable/VariableAccess.h"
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
// Kept for every run: two buses, a Delay and an EQ (whose bands are
// reachable through it).
std::vector<QJObjectBase*> s_structs;

constexpr const char* kMemberNames[] = {
    "sound",  "priority", "loop",     "gain", "offset", "pitch", "listener_mask", "emitter", "position",
    "bypass", "time",     "feedback", "mix",  "cutoff", "eq1",   "hicut",         "effects", "factor"};

QJRValue ObjectArgument(QJObjectBase* object) {
  QJRValue value;
  value.kind = VALUE_OBJECT;
  value.pObj = object;
  return value;
}

// A plain struct with up to four members named as the readers expect.
QJRValue PlainStruct(Input& input) {
  QJObjectBase* object = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  const int count = input.Byte() % 5;
  for (int i = 0; i < count; ++i) {
    const char* name = kMemberNames[input.Byte() % std::size(kMemberNames)];
    QJRValue member = input.Byte() % 4 == 0 && !s_structs.empty()
                          ? ObjectArgument(s_structs[input.Byte() % s_structs.size()])
                          : Argument(input, 1);
    object->Add(name, member, MEMBER_DEFAULT);
  }
  return ObjectArgument(object);
}

QJRValue SoundArgument(Input& input) {
  QJRValue value;
  switch (input.Byte() % 5) {
    case 3:
      return s_structs.empty() ? QJRValue() : ObjectArgument(s_structs[input.Byte() % s_structs.size()]);
    case 4:
      return PlainStruct(input);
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
  EnsureTestObjectContainer();  // the kept structs go into it
  for (QJObjectBase* made :
       {static_cast<QJObjectBase*>(Audio_BusCreate()), static_cast<QJObjectBase*>(Audio_BusCreate()),
        static_cast<QJObjectBase*>(Audio_EffectStructCreate(1, nullptr)),
        static_cast<QJObjectBase*>(Audio_EffectStructCreate(AUDIO_EFFECT_EQ, nullptr))}) {
    AddGlobalObject(made);
    s_structs.push_back(made);
  }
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
  // One write into a kept struct: an effects element (index -1 to 8, or the
  // whole property) or an effect property.
  {
    QJObjectBase* target = s_structs[input.Byte() % s_structs.size()];
    const int choice = input.Byte();
    const char* name = target->m_kind == OBJECT_KIND_AUDIO_BUS
                           ? (choice % 3 == 0 ? "gain" : "effects")
                           : kMemberNames[choice % std::size(kMemberNames)];
    const int index = choice % 11 == 10 ? ARRAY_INDEX_NO_INDEX : choice % 11 - 1;
    QJRValue value = SoundArgument(input);
    try {
      Variable_SetValue_Direct(target, QJObject_MemberIdOfName(name),
                               std::string(name) == "effects" ? index : ARRAY_INDEX_NO_INDEX, &value);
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
