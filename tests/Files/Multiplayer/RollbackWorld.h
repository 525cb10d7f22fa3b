// A headless room for the rollback state suites: three objects (a managed
// one whose events record themselves and whose Step runs the test's action,
// an unmanaged one, a managed persistent one), two rooms with two instance
// layers each (the game starts in the first), loaded through the real loaders and started, and a curve from
// the data file. Also a byte builder for hand-made sections.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Instance/Instance.h"
#include "tests/common/ChunkDriver.h"

namespace rollback_test {

enum : int {
  kUnit = 0,    // managed; records Create, Destroy, CleanUp; Step runs OnStep(), other 77/78 OnOther()
  kPlain = 1,   // not managed
  kKeeper = 2,  // managed and persistent
};
constexpr int kInstancesLayer = 10;
constexpr int kUpperLayer = 11;

// "destroy #100003", "cleanup #100003", ...
std::vector<std::string>& Trace();
using StepAction = void (*)(CInstance* self);
StepAction& OnStep();
// Runs in obj_unit's Create event, after it is recorded.
using CreateAction = void (*)(CInstance* self);
CreateAction& OnCreate();
// The rollback start and rollback events (other events 77 and 78) of obj_unit.
using OtherAction = void (*)(CInstance* self, int subtype);
OtherAction& OnOther();

// Little-endian section bytes built by hand.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes& u8(uint32_t v) {
    data.push_back(uint8_t(v));
    return *this;
  }
  Bytes& raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    data.insert(data.end(), b, b + n);
    return *this;
  }
  Bytes& s16(int16_t v) { return raw(&v, 2); }
  Bytes& u32(uint32_t v) { return raw(&v, 4); }
  Bytes& s32(int32_t v) { return raw(&v, 4); }
  Bytes& u64(uint64_t v) { return raw(&v, 8); }
  Bytes& f32(float v) { return raw(&v, 4); }
  Bytes& f64(double v) { return raw(&v, 8); }
  Bytes& text(const char* t) { return raw(t, std::strlen(t) + 1); }
  Bytes& add(const Bytes& other) { return raw(other.data.data(), other.data.size()); }
};

// "" when the bytes are equal, else where they first differ (for golden sections
// longer than the few bytes a failure message shows).
inline std::string Difference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  if (actual == expected) return "";
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  std::string text = "sizes " + std::to_string(actual.size()) + "/" + std::to_string(expected.size()) +
                     ", first difference at " + std::to_string(at) + ":";
  for (size_t i = at; i < at + 24; ++i)
    text += " " + (i < actual.size() ? std::to_string(actual[i]) : "-") + "/" +
            (i < expected.size() ? std::to_string(expected[i]) : "-");
  return text;
}

class RollbackWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An instance in the room at (x, y), on the Instances layer, marked as created
  // (its Create event is not run).
  CInstance* Make(int object, float x = 0, float y = 0);
  // The section and its id list.
  std::vector<uint8_t> Save(std::vector<int32_t>* ids = nullptr);
  // Loads a section with the list (null: without one).
  bool Load(const std::vector<uint8_t>& section, const std::vector<int32_t>* ids);
  // Removes marked instances as the frame's end does.
  void RemoveMarked();
  // The id of the registered test function (a built-in).
  static int TestFunction();
  // The instance record of `instance` up to and without its variable count,
  // built field by field from its members.
  static Bytes RecordHead(CInstance* instance);

  std::unique_ptr<runner_test::Image> m_file;
};

// Runs the test's step actions through the frame loop's step.
void RunStep();

}  // namespace rollback_test
