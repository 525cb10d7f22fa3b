/*
 * Builds the list of labelled input codes from a script struct, derives the byte size of one
 * player's record from it, and owns the buffers that carry those records. The definition has to be
 * settled before InitInputBuffers, which sizes the buffers from input_size. Each frame the session
 * fills combined_scratch_buffer, and CommitInputBuffer then shifts the frame's records into the
 * per-player current and previous buffers. InputPolling reads and writes the bits by walking the
 * same sorted definition.
 */
#include "Files/Multiplayer/InputDefinition.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Files/Base/Console.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Variable/VariableNames.h"

namespace Rollback {

// These widths are part of the record layout, so all peers need the same values. Polling scales an
// axis to 0..500, which fits 9 bits (up to 511), and a trigger to 0..250, which fits 8 (up to
// 255).
int axis_bits = 9;
int trigger_bits = 8;
int mouse_bits = 14;

std::vector<InputEntry> definition;
int32_t input_size = 0;
std::unordered_map<int32_t, std::vector<InputEntry>> input_mocks;
int32_t num_players = 0;
InputBuffer local_input;
std::vector<std::unique_ptr<InputBuffer>> player_input;
std::vector<std::unique_ptr<InputBuffer>> player_input_last;
InputBuffer combined_input;
InputBuffer combined_scratch_buffer;

namespace {

constexpr const char* kNotReal = "Input definition with label %s is not a real value or array of reals.";

bool IsNumber(const RValue& value) {
  const uint32_t kind = value.Kind();
  return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

// The struct's variables in the order its member map keeps them.
template <typename Visit>
void ForEachVariable(QJObjectBase* def, Visit visit) {
  // A struct without a map has no variables. The loop covers the whole capacity because used slots
  // are scattered; hash 0 marks a free one. Unset variables are skipped, so a struct holding
  // nothing else counts as empty.
  StructVarsMap* members = def->m_qjvarsMap;
  if (members == nullptr) return;
  for (int i = 0; i < members->capacity(); ++i) {
    const StructVarsMap::Element& element = members->ElementAt(i);
    if (element.hash == 0 || element.cell->Kind() == VALUE_UNSET) continue;
    visit(element.id, *element.cell);
  }
}

int VariableCount(QJObjectBase* def) {
  int count = 0;
  ForEachVariable(def, [&count](int, const RValue&) { ++count; });
  return count;
}

}  // namespace

void InputBuffer::SetSize(int n) {
  if (n == size) return;
  delete[] data;
  // The trailing parentheses zero the new array. Zero or a negative n leaves a null pointer with
  // size 0, which the other methods tolerate.
  data = n > 0 ? new unsigned char[static_cast<size_t>(n)]() : nullptr;
  size = n > 0 ? n : 0;
}

void InputBuffer::Clear() {
  if (data != nullptr) std::memset(data, 0, static_cast<size_t>(size));
}

void InputBuffer::SetBit(unsigned bit, bool on) {
  // Positions past the end are ignored here and read as false in GetBit, so an empty buffer is
  // never dereferenced. Bit 10, for example, is byte 1 with mask 4.
  if (bit / 8 >= static_cast<unsigned>(size)) return;
  const unsigned char mask = static_cast<unsigned char>(1u << (bit % 8));
  if (on) {
    data[bit / 8] |= mask;
  } else {
    data[bit / 8] &= static_cast<unsigned char>(~mask);
  }
}

bool InputBuffer::GetBit(unsigned bit) const {
  if (bit / 8 >= static_cast<unsigned>(size)) return false;
  return (data[bit / 8] >> (bit % 8)) & 1u;
}

int GetInputBits(int code) {
  if (code >= kMouseButtonFirst && code <= kMouseButtonLast) return 1;
  // Must come before the pad button test: that range, 32769 to 32784, includes both triggers,
  // which would otherwise get a single bit.
  if (code == kPadTriggerLeft || code == kPadTriggerRight) return trigger_bits;
  if (code >= kPadAxisFirst && code <= kPadAxisLast) return axis_bits;
  if (code >= kPadButtonFirst && code <= kPadButtonLast) return 1;
  // Room coordinates take a full 32 bits so that negative values survive the trip.
  if (code == kMouseRoomX || code == kMouseRoomY) return 32;
  if (code == kMouseWindowX || code == kMouseWindowY) return mouse_bits;
  return 1;
}

int BitsNeeded(unsigned n) {
  int bits = 0;
  // Counts shifts until nothing is left, giving the place of the highest set bit: 250 needs 8
  // bits, 500 needs 9 and 512 needs 10.
  for (; n != 0; n >>= 1) ++bits;
  return bits;
}

bool compareInput(const InputEntry& a, const InputEntry& b) { return a.code < b.code; }

// Sorting makes the record layout depend on the codes alone, not on the order in which the
// struct's map happens to yield its variables.
void SortInputDefinitions() { std::stable_sort(definition.begin(), definition.end(), compareInput); }

void SetInputDefinition(QJObjectBase* def) {
  if (def == nullptr || VariableCount(def) == 0) {
    QJError("Empty input definition.");
    return;
  }
  // An empty struct was refused above and leaves the old definition in place; from here on the old
  // one is gone.
  definition.clear();
  std::set<int32_t> seen;
  int total = 0;
  bool failed = false;
  ForEachVariable(def, [&](int id, const RValue& value) {
    // ForEachVariable cannot be stopped early, so after an error the remaining visits do nothing.
    if (failed) return;
    const char* label = Code_Variable_Find_Name(def, id);
    if (label == nullptr) label = "";
    std::vector<int32_t> codes;
    if (IsNumber(value)) {
      codes.push_back(static_cast<int32_t>(REAL_RValue_Ex(&value)));
    } else if (value.Kind() == VALUE_ARRAY && value.pRefArray != nullptr) {
      const RefDynamicArrayOfRValue* array = value.pRefArray;
      // Each element becomes its own entry under the same label. A variable left = [37, 65] yields
      // two entries, which CreateInputStruct merges back into one value.
      for (int32_t i = 0; i < array->m_length; ++i) {
        const RValue& element = array->m_Array[i];
        if (!IsNumber(element)) {
          failed = true;
          QJError(kNotReal, label);
          return;
        }
        codes.push_back(static_cast<int32_t>(REAL_RValue_Ex(&element)));
      }
    } else {
      failed = true;
      QJError(kNotReal, label);
      return;
    }
    for (int32_t code : codes) {
      // The set spans the whole struct, so a code may not appear under two different labels
      // either.
      if (!seen.insert(code).second) {
        failed = true;
        QJError("Input definition contains constant %d twice which is not allowed.", code);
        return;
      }
      total += GetInputBits(code);
      dbg_csol->Output("Pushing '%s' with keycode '%d' to input definition, size %d bits.\n", label, code,
                       total);
      definition.push_back({label, code});
    }
  });
  if (failed) return;
  SortInputDefinitions();
  // Rounds up to whole bytes: 8 bits give 1 byte, 9 give 2.
  input_size = (total + 7) / 8;
}

void MakeDefaultInputDefinition() {
  if (!definition.empty()) return;
  definition = {{"w", 87}, {"a", 65},     {"s", 83},  {"d", 68},    {"z", 90},    {"x", 88},
                {"c", 67}, {"space", 32}, {"up", 38}, {"left", 37}, {"down", 40}, {"right", 39}};
  SortInputDefinitions();
  // Counting entries is enough here because every default is a keyboard key of one bit: twelve
  // entries make (12 + 7) / 8 = 2 bytes.
  input_size = (static_cast<int32_t>(definition.size()) + 7) / 8;
}

void SetMockInputDefinition(int player, QJObjectBase* def) {
  if (def == nullptr || VariableCount(def) == 0) {
    QJError("Empty mock input definition for player_id %d.", player);
    return;
  }
  // Collected in a local list and stored only at the end, so a failed call keeps the player's
  // earlier mocks.
  std::vector<InputEntry> list;
  bool failed = false;
  ForEachVariable(def, [&](int id, const RValue& value) {
    if (failed) return;
    if (!IsNumber(value)) {
      failed = true;
      QJError("Mock definition contains non-real value.");
      return;
    }
    const char* label = Code_Variable_Find_Name(def, id);
    if (label == nullptr) label = "";
    const auto code = static_cast<int32_t>(REAL_RValue_Ex(&value));
    dbg_csol->Output("Pushing '%s' with keycode '%d' to mock input definition for player_id %d.\n", label,
                     code, player);
    list.push_back({label, code});
  });
  if (failed) return;
  input_mocks[player] = std::move(list);
}

void InitInputBuffers(int players) {
  if (players < 0) players = 0;
  num_players = players;
  local_input.SetSize(input_size);
  // resize adds null entries for new players, which get a buffer here; entries beyond the new
  // count are freed.
  for (auto* list : {&player_input, &player_input_last}) {
    list->resize(static_cast<size_t>(players));
    for (auto& entry : *list) {
      if (entry == nullptr) entry = std::make_unique<InputBuffer>();
      entry->SetSize(input_size);
    }
  }
  combined_input.SetSize(players * input_size);
  combined_scratch_buffer.SetSize(players * input_size);
}

void ResetInputBuffers() {
  input_mocks.clear();
  player_input.clear();
  player_input_last.clear();
  // With no players, CreateInputStruct refuses every id until InitInputBuffers runs again.
  num_players = 0;
}

// The order matters: combined_input still holds the last committed frame and is copied to the
// previous records before the scratch bytes overwrite it at the end. Player i's record starts at i
// * input_size, so with 2-byte records player 1 owns bytes 2 and 3.
void CommitInputBuffer() {
  if (input_size <= 0) return;
  const auto record = static_cast<size_t>(input_size);
  for (int i = 0; i < num_players; ++i) {
    const size_t at = static_cast<size_t>(i) * record;
    // Stops at the first record that would not fit whole, rather than copying part of it.
    if (at + record > static_cast<size_t>(combined_input.size) ||
        at + record > static_cast<size_t>(combined_scratch_buffer.size))
      break;
    if (static_cast<size_t>(i) < player_input_last.size() && player_input_last[i]->size >= input_size)
      std::memcpy(player_input_last[i]->data, combined_input.data + at, record);
    if (static_cast<size_t>(i) < player_input.size() && player_input[i]->size >= input_size)
      std::memcpy(player_input[i]->data, combined_scratch_buffer.data + at, record);
  }
  if (combined_input.size == combined_scratch_buffer.size && combined_input.size > 0)
    std::memcpy(combined_input.data, combined_scratch_buffer.data, static_cast<size_t>(combined_input.size));
}

int GetInputSize() { return input_size; }
InputBuffer* GetInputBuffer() { return &combined_scratch_buffer; }
InputBuffer* GetInputState() { return &combined_input; }

void InputDefinition_Reset() {
  definition.clear();
  input_size = 0;
  // Leaves the local and combined buffers allocated, hence the explicit SetSize(0) calls below.
  ResetInputBuffers();
  local_input.SetSize(0);
  combined_input.SetSize(0);
  combined_scratch_buffer.SetSize(0);
}

}  // namespace Rollback
