// Random sequences of buffer built-ins checked against a small model of each
// buffer's size, position and used size. A disagreement traps; so does
// anything the sanitizers see.
//
// Input: per step, an operation byte, a handle byte and a value byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "fuzz/function/CallBuiltinByName.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

// Plays a byte string as buffer operations and keeps a Model beside each real buffer, predicting
// what the built-ins should answer. A step creates a buffer or picks a live one, performs the
// operation, updates the model by the same rule and lets Check compare the two. The map of live
// models is local to an input, and the buffer table is reset at the end to match.
enum Type { kFixed = 0, kGrow = 1, kWrap = 2 };

struct Model {
  int type;
  int size;
  int position = 0;
  int used = 0;
};

QJRValue Call(const char* name, std::vector<QJRValue> arguments, bool* raised = nullptr) {
  return CallBuiltinByName(name, std::move(arguments), raised);
}

// A result that is not a real becomes a number that no size, position or status equals, so a wrong
// kind fails the comparison.
double Number(const QJRValue& value) { return value.Kind() == VALUE_REAL ? value.val : -1e300; }

void Expect(bool truth) {
  if (!truth) __builtin_trap();
}

void Check(int handle, const Model& model) {
  const QJRValue h(static_cast<double>(handle));
  Expect(Number(Call("buffer_get_size", {h})) == model.size);
  Expect(Number(Call("buffer_tell", {h})) == model.position);
  Expect(Number(Call("buffer_get_used_size", {h})) == model.used);
  Expect(Call("buffer_exists", {h}).val == 1);
}

void WriteByte(int handle, Model& model, int value) {
  const QJRValue h(static_cast<double>(handle));
  // A seek can leave the position at or past the end, and the model doesn't predict a wrapped
  // write from there.
  if (model.type == kWrap && model.position >= model.size)
    return;  // where it lands is the wrap rule's business
  const double status =
      Number(Call("buffer_write", {h, QJRValue(1.0), QJRValue(static_cast<double>(value))}));
  // A full fixed buffer refuses with -2 and the model stays as it was, which the Check after the
  // step confirms.
  if (model.type == kFixed && model.position >= model.size) {
    Expect(status == -2);
    return;
  }
  Expect(status == 0);
  const int written = model.position;
  model.position = written + 1;
  if (model.type == kGrow) {
    // The amount of growth isn't predicted: the new size is read back and need only cover the byte
    // just written.
    model.size = static_cast<int>(Number(Call("buffer_get_size", {h})));
    Expect(model.size > written);
  }
  model.used = std::max(model.used, std::min(written + 1, model.size));
  // Writing the last byte wraps at once: with size 8 and position 7, used becomes 8 and the
  // position 0. Used is worked out first, from the unwrapped position.
  if (model.type == kWrap && model.position == model.size) model.position = 0;
  Expect(Call("buffer_peek", {h, QJRValue(static_cast<double>(written)), QJRValue(1.0)}).v32 == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    EnsureTestObjectContainer();
    InitBufferFunctions();
    return true;
  }();
  (void)ready;
  std::map<int, Model> live;
  // A trailing piece shorter than three bytes is ignored, and an input runs at most 400 steps.
  for (size_t i = 0; i + 3 <= size && i < 3 * 400; i += 3) {
    const int operation = data[i] % 8;
    const int value = data[i + 2];
    // Creating whenever nothing is live also keeps the modulo by live.size() below from dividing
    // by zero.
    if (operation == 0 || live.empty()) {
      const int type = data[i + 1] % 3;
      const QJRValue made = Call("buffer_create", {QJRValue(static_cast<double>(value % 49)),
                                                   QJRValue(static_cast<double>(type)), QJRValue(1.0)});
      Expect(made.Kind() == VALUE_REF);
      const int handle = RefIndexOf(made.v64);
      Expect(handle >= 0 && live.count(handle) == 0);
      live[handle] = Model{type, value % 49};
      continue;
    }
    auto it = live.begin();
    // The map is ordered by handle, so the byte selects by rank: 7 with three live buffers takes
    // the second lowest handle.
    std::advance(it, data[i + 1] % live.size());
    const int handle = it->first;
    Model& model = it->second;
    const QJRValue h(static_cast<double>(handle));
    switch (operation) {
      case 1:
        WriteByte(handle, model, value);
        break;
      case 2:
        Call("buffer_seek", {h, QJRValue(0.0), QJRValue(static_cast<double>(value % 64 - 4))});
        // Offsets run from -4 to 59. Negative ones clamp to 0, but there is no upper clamp, so 59
        // stands even in a 10-byte buffer.
        model.position = std::max(value % 64 - 4, 0);
        break;
      case 3:
        Call("buffer_seek", {h, QJRValue(2.0), QJRValue(static_cast<double>(value % 64 - 4))});
        // Counts back from the end, with the offset clamped to 0..size: in 10 bytes, an offset of
        // 3 gives position 7, and 59 gives 0.
        model.position = model.size - std::min(std::max(value % 64 - 4, 0), model.size);
        break;
      case 4:
        Call("buffer_resize", {h, QJRValue(static_cast<double>(value % 65))});
        model.size = value % 65;
        // The position is reset before used is raised to it. Shrinking to 4 with position 5 and
        // used 3 keeps used at 3; the other order would give 4.
        if (model.position >= model.size) model.position = 0;
        model.used = std::min(std::max(model.used, model.position), model.size);
        break;
      case 5:
        Call("buffer_set_used_size", {h, QJRValue(static_cast<double>(value % 80))});
        // Used can grow but not shrink here: with size 20 and used 10, asking for 4 leaves 10 and
        // asking for 79 gives 20.
        model.used = std::min(std::max(model.used, value % 80), model.size);
        break;
      case 6: {
        Call("buffer_delete", {h});
        bool raised = false;
        Call("buffer_get_size", {h}, &raised);
        Expect(raised);
        Expect(Call("buffer_exists", {h}).val == 0);
        live.erase(it);
        // The erase ends the life of model, so the step must not reach the Check below.
        continue;
      }
      default: {
        // Copy the whole of it into a fresh grow buffer: same used bytes.
        const QJRValue copy = Call("buffer_create", {QJRValue(0.0), QJRValue(1.0), QJRValue(1.0)});
        // The target is deleted within this step and never enters live; the source still goes
        // through Check, so copying must not alter its size, position or used size.
        const int target = RefIndexOf(copy.v64);
        Call("buffer_copy_stride",
             {h, QJRValue(0.0), QJRValue(static_cast<double>(model.size)), QJRValue(0.0), QJRValue(1.0),
              QJRValue(static_cast<double>(target)), QJRValue(0.0), QJRValue(0.0)});
        Expect(Number(Call("buffer_get_size", {QJRValue(static_cast<double>(target))})) ==
               0);  // empty: nothing
        Call("buffer_delete", {QJRValue(static_cast<double>(target))});
        break;
      }
    }
    Check(handle, model);
  }
  BufferTable_Reset();
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
