// Arbitrary bytes as a script struct handed to the input definition: each
// member a number, an array of numbers (possibly holding a text) or a text,
// under one of a few labels. A definition that takes is then polled and read
// back for every player; a mock definition is made from the same struct.
// Script errors are expected answers; anything the sanitizers see is a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/InputPolling.h"
#include "fuzz/multiplayer/RollbackFuzzWorld.h"

namespace {

// Reads the next byte, 0 past the end.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  bool More() const { return at < size; }
};

// Codes cover every kind of input: keys, mouse buttons, pad buttons, triggers, axes, positions, wheel.
double Code(Reader& in) {
  static const double kCodes[] = {32,    37,    65,    90,    1,     5,     32769, 32775, 32776, 32785,
                                  32788, 40960, 40961, 40962, 40963, 40964, 40965, 300,   -1,    70000};
  const uint8_t pick = in.Next();
  if (pick < 200) return kCodes[pick % (sizeof kCodes / sizeof kCodes[0])];
  return double(int8_t(in.Next())) * 1000.5;
}

RValue Value(Reader& in) {
  RValue value;
  const uint8_t kind = in.Next() % 4;
  if (kind == 0) {
    RValue_SetReal(&value, Code(in));
  } else if (kind == 3) {
    QJCreateString(&value, "space");
  } else {
    const int length = in.Next() % 6;
    RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(length);
    array->m_refCount = 1;
    for (int i = 0; i < length; ++i) {
      if (kind == 2 && in.Next() == 7) {
        QJCreateString(&array->m_Array[i], "x");
      } else {
        RValue_SetReal(&array->m_Array[i], Code(in));
      }
    }
    RValue_SetArray(&value, array);
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (rollback_fuzz::LoadWorld(), true);
  (void)ready;
  static const char* const kLabels[] = {"left", "right", "up", "fire", "stick", "mouse", "w", "space"};
  Reader in{data, size};
  g_fSuppressErrors = (in.Next() & 1) != 0;
  const int players = 1 + in.Next() % 4;
  RValue holder;
  QJSetInstance(&holder);
  holder.flags = 0;
  JS_GenericObjectConstructor(holder, nullptr, nullptr, 0, nullptr);
  const int members = in.Next() % 9;
  for (int i = 0; i < members && in.More(); ++i) {
    RValue value = Value(in);
    holder.pObj->Add(kLabels[in.Next() % 8], value, MEMBER_DEFAULT);
    FREE_RValue(&value);
  }
  Rollback::InputDefinition_Reset();
  try {
    Rollback::SetInputDefinition(holder.pObj);
    Rollback::SetMockInputDefinition(1, holder.pObj);
  } catch (const QJKZLException&) {
  }
  Rollback::InitInputBuffers(players);
  Rollback::PollInput();
  if (Rollback::local_input.GetSize() > 0)
    std::memcpy(Rollback::GetInputBuffer()->GetBuffer(), Rollback::local_input.GetBuffer(),
                size_t(Rollback::local_input.GetSize()));
  Rollback::CommitInputBuffer();
  for (int player = -1; player <= players; ++player) {
    try {
      Rollback::CreateInputStruct(player, true);
    } catch (const QJKZLException&) {
    }
  }
  ScriptErrors_Reset();
  // The structs each input makes are garbage now; a long run collects them now and then.
  static int inputs = 0;
  if (++inputs % 1000 == 0) {
    DoFullGC();
    WaitForGCThread();
  }
  return 0;
}
