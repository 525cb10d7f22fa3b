/*
 * Checks, before bytecode is run, that the types on the stack agree on every path through it.
 * Starting with an empty stack at offset 0, a work list follows each reachable instruction,
 * applies its effect to a model of the stack that holds entry types only, and joins the outcome
 * into the next instruction and the branch target. Two paths that meet with different stacks, a
 * pop of the wrong type, a target between instructions or a stack that grows too deep reject the
 * code. Accepted code gets tables with the stack shape before and after each instruction.
 */
#include "Files/Code/VMVerify.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/VMExec.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMVariables.h"
#include "Files/Code/VMWith.h"

namespace {

bool IsNumber(uint32_t type) { return type == VM_TYPE_DOUBLE || type == VM_TYPE_INT || type == VM_TYPE_LONG; }

// Type of arithmetic on two numbers: a double on either side wins, two ints stay int, and a long
// with an int or another long gives long. Anything that is not a number gives -1.
int32_t NumberResult(uint32_t left, uint32_t right) {
  if (!IsNumber(left) || !IsNumber(right)) return -1;
  if (left == VM_TYPE_DOUBLE || right == VM_TYPE_DOUBLE) return VM_TYPE_DOUBLE;
  if (left == VM_TYPE_INT && right == VM_TYPE_INT) return VM_TYPE_INT;
  return VM_TYPE_LONG;
}

// Packs two types into one number with a hex digit each, so that the cases below can be read as
// left then right: left 2 and right 6 make 0x26.
uint32_t Pair(uint32_t left, uint32_t right) { return left * 16 + right; }

// What one instruction does to the stack: the shape after it and where
// control goes next.
struct Step {
  // Cleared when the instruction does not fit the stack it finds, which rejects the whole code.
  bool ok = true;
  // Both this and branches are set for a conditional branch, and neither for a return or exit,
  // after which the path simply ends.
  bool fallsThrough = true;
  bool branches = false;
  int32_t shape = 0;
  int32_t branchShape = -1;  // when the branch leaves another shape than the fall-through
};

// Holds each stack shape as a node: the type of the top entry plus the node of the stack below it.
// Equal stacks share one node, so comparing two whole stacks is comparing two numbers. Nodes are
// only added, never changed, which is why shapes stored earlier stay valid.
class Verifier {
 public:
  Verifier(const uint8_t* code, const int32_t* index) : m_code(code), m_index(index) {
    // Node 0 is the empty stack and has no parent. Each node has its depth at the same position in
    // m_depth, so the two vectors must grow together.
    m_nodes.push_back({-1, 0}), m_depth.push_back(0);
  }

  int32_t Push(int32_t parent, uint32_t type) {
    // The parent sits above the low byte and the type within it: parent 5 with type 2 gives 0x502.
    // A type therefore has to fit in a byte, or two different stacks could get the same key.
    const uint64_t key = (uint64_t(uint32_t(parent)) << 8) | type;
    auto found = m_interned.find(key);
    if (found != m_interned.end()) return found->second;
    const auto node = int32_t(m_nodes.size());
    m_nodes.push_back({parent, uint8_t(type)});
    m_depth.push_back(m_depth[size_t(parent)] + VM_ShapeSize(type));
    m_interned.emplace(key, node);
    return node;
  }
  bool Empty(int32_t node) const { return node == 0; }
  uint32_t Top(int32_t node) const { return m_nodes[size_t(node)].type; }
  int32_t Parent(int32_t node) const { return m_nodes[size_t(node)].parent; }
  int32_t Depth(int32_t node) const { return m_depth[size_t(node)]; }

  // The shape below the top entry when it has type; -1 otherwise.
  int32_t Pop(int32_t node, uint32_t type) const {
    // The node itself must not be -1, as Top would index outside the table. Callers that pop twice
    // test the first result before the second pop.
    return !Empty(node) && Top(node) == type ? Parent(node) : -1;
  }
  // The shape below the top entry when it takes 4 bytes.
  int32_t PopWord(int32_t node) const {
    return !Empty(node) && ParamSizeOnStack(Top(node)) == 4 ? Parent(node) : -1;
  }

  // Works out what one instruction does to the stack node. The operand is read only after its size
  // has been checked. Returning the step unchanged means that the instruction leaves the stack as
  // it is and goes on to the next one.
  Step Effect(uint32_t word, const uint8_t* operand, int32_t node) {
    Step step;
    step.shape = node;
    const uint32_t t1 = VM_Type1(word);
    const uint32_t t2 = VM_Type2(word);
    switch (VM_Slot(word)) {
      case VM_OP_PUSH:
        if (t1 <= VM_TYPE_BOOL || t1 == VM_TYPE_STRING || t1 == VM_TYPE_DEBUG_STRING) {
          // The constant is the operand: without one the handler would read
          // the next instruction or past the end.
          if (VM_OperandSize(word) < uint32_t(t1 == VM_TYPE_DOUBLE || t1 == VM_TYPE_LONG ? 8 : 4))
            return Fail();
          step.shape = Push(node, t1 == VM_TYPE_DEBUG_STRING ? VM_TYPE_STRING : t1);
        } else if (t1 == VM_TYPE_IMMEDIATE) {
          // The value is in the low half of the word itself, so there is no operand to check, and
          // it lands on the stack as an int.
          step.shape = Push(node, VM_TYPE_INT);
        } else if (t1 == VM_TYPE_VARIABLE) {
          return PushVariable(word, operand, node);
        }
        return step;
      case VM_OP_PUSH_LOCAL:
      case VM_OP_PUSH_GLOBAL:
      case VM_OP_PUSH_BUILTIN:
        // The id is the operand: a type whose operand is shorter than a
        // word would have the handler read the next instruction or past the end.
        if (VM_OperandSize(word) < 4) return Fail();
        step.shape = Push(node, VM_TYPE_VARIABLE);
        return step;
      case VM_OP_POP:
        return PopVariable(word, operand, node);
      case VM_OP_PUSH_IMMEDIATE:
        step.shape = Push(node, VM_TYPE_INT);
        return step;
      case VM_OP_DUP:
        return Dup(word, node);
      case VM_OP_CONV:
        if (t1 > VM_TYPE_STRING || t2 > VM_TYPE_STRING) return step;
        return Replace(step, Pop(node, t1), t2);
      case VM_OP_MUL:
      case VM_OP_DIV:
      case VM_OP_REM:
      case VM_OP_MOD:
      case VM_OP_ADD:
      case VM_OP_SUB:
      case VM_OP_AND:
      case VM_OP_OR:
      case VM_OP_XOR:
      case VM_OP_SHL:
      case VM_OP_SHR:
      case VM_OP_SET: {
        if (t1 > VM_TYPE_STRING || t2 > VM_TYPE_STRING) return Fail();
        // The right operand is on top and has type t1; the left one lies beneath with type t2.
        // That is why t1 is popped first while the result type is asked for with t2 in front.
        const int32_t below = Pop(node, t1);
        const uint32_t result =
            VM_Slot(word) == VM_OP_SET ? VM_TYPE_BOOL : VM_BinaryStackType(VM_Slot(word), t2, t1);
        return Replace(step, below < 0 ? -1 : Pop(below, t2), result);
      }
      case VM_OP_NEG:
      case VM_OP_NOT:
        if (t1 > VM_TYPE_STRING) return step;
        // A string does not keep its type here: the result is left as a variable. The other types
        // are replaced by themselves.
        return Replace(step, Pop(node, t1), t1 == VM_TYPE_STRING ? VM_TYPE_VARIABLE : t1);
      case VM_OP_BRANCH:
        step.fallsThrough = false;
        step.branches = true;
        return step;
      case VM_OP_BRANCH_TRUE:
      case VM_OP_BRANCH_FALSE:
        step.branches = true;
        // The condition is gone on both ways out, so the target and the next instruction receive
        // the same popped shape.
        step.shape = PopWord(node);
        step.ok = step.shape >= 0;
        return step;
      case VM_OP_POP_NULL:
      case VM_OP_POP_NULL_2:
        // Break words arrive under these slots too and have effects of their own, so they must be
        // sorted out before the word is taken as a plain discard.
        if (VM_IsBreakWord(word)) return Break(word, operand, node);
        if (t1 > VM_TYPE_STRING) return step;
        step.shape = Pop(node, t1);
        step.ok = step.shape >= 0;
        return step;
      case VM_OP_CALL:
        return Call(word, node);
      case VM_OP_RET:
        // The returned value stays on top until the frame is left.
        // The whole byte is the type here, as the handler reads it.
        step.fallsThrough = false;
        if (((word >> 16) & 0xFFu) == VM_TYPE_IMMEDIATE) {
          // This form returns without a value on the stack, so the shape after it has one variable
          // more than before.
          step.shape = Push(node, VM_TYPE_VARIABLE);
        } else if (((word >> 16) & 0xFFu) <= VM_TYPE_STRING) {
          // Only checks that a value of the right type is there. The shape keeps it, so the shape
          // after a return still counts the returned value.
          step.ok = Pop(node, t1) >= 0;
        }
        return step;
      case VM_OP_EXIT:
        step.fallsThrough = false;
        return step;
      case VM_OP_PUSH_ENV: {
        int32_t below = -1;
        // With bit 23 set the target is a single variable. Otherwise it is a 4-byte word, which
        // may have a variable beneath it; whether it does depends on the surrounding code, so
        // VM_WithTakesValue is asked with this instruction's offset.
        if ((word & (1u << 23)) != 0) {
          below = Pop(node, VM_TYPE_VARIABLE);
        } else {
          below = PopWord(node);
          // The operand starts 4 bytes after its instruction: an operand at offset 44 belongs to
          // the instruction at 40.
          const auto at = int32_t(operand - 4 - m_code);
          if (below >= 0 && VM_WithTakesValue(m_code, m_index, at)) below = Pop(below, VM_TYPE_VARIABLE);
        }
        // Both ways carry the record, as the pop-environment at the target expects it on top even
        // when the block never ran.
        step.branches = true;  // no target: straight to the pop-environment
        return Replace(step, below, kVMShapeWithRecord);
      }
      case VM_OP_POP_ENV:
        // Going on past the block removes the record. Going round again keeps it, so the branch
        // gets the shape from before the pop, the same one the block was first entered with. The
        // 0xF0 form leaves the block and has no way back.
        step.shape = Pop(node, kVMShapeWithRecord);
        step.ok = step.shape >= 0;
        if (((word >> 16) & 0xFFu) != 0xF0u) {
          step.branches = true;  // back to the block's start for the next target
          step.branchShape = node;
        }
        return step;
      default:
        // Variable access and with-environments: their handlers end
        // the run until they exist, so nothing follows them.
        step.fallsThrough = false;
        return step;
    }
  }

  // Public because VM_VerifyStack copies the nodes out once the walk is over.
  std::vector<VMStackShapes::Node> m_nodes;
  std::vector<int32_t> m_depth;

 private:
  static Step Fail() {
    Step step;
    step.ok = false;
    return step;
  }
  // Takes the result of a pop untested: -1 becomes a failed step, so callers can chain the pop and
  // the push in one expression.
  Step Replace(Step step, int32_t below, uint32_t type) {
    if (below < 0) return Fail();
    step.shape = Push(below, type);
    return step;
  }

  // The index and scope words and scope values of a variable reference,
  // popped from node; -1 when the stack does not hold them.
  int32_t PopReference(uint32_t word, const uint8_t* operand, int32_t node, bool push) {
    // A word without this bit has no operand, so there is no reference to read and nothing to pop.
    // Callers have already refused words that have the bit but too short an operand.
    if ((word & 0x40000000u) == 0) return node;
    uint32_t reference;
    std::memcpy(&reference, operand, 4);
    // The index and scope words lie above the scope values and go first, 4 bytes at a time: 8
    // bytes are two words. Each value beneath must be a variable.
    for (int32_t bytes = VM_ReferenceBytes(word, reference, push); bytes > 0 && node >= 0; bytes -= 4)
      node = PopWord(node);
    for (int32_t i = VM_ReferenceValues(word, reference); i > 0 && node >= 0; --i)
      node = Pop(node, VM_TYPE_VARIABLE);
    return node;
  }

  Step PushVariable(uint32_t word, const uint8_t* operand, int32_t node) {
    Step step;
    if ((word & 0x40000000u) != 0 && VM_OperandSize(word) < 4) return Fail();
    return Replace(step, PopReference(word, operand, node, true), VM_TYPE_VARIABLE);
  }

  Step PopVariable(uint32_t word, const uint8_t* operand, int32_t node) {
    Step step;
    // The first type tells the order on the stack, the second the type of the stored value. In the
    // variable layout the reference parts are on top and the value beneath; in the int layout the
    // value is on top, so the pops are made the other way round.
    const uint32_t layout = VM_Type1(word);
    const uint32_t type = VM_Type2(word);
    if (layout == VM_TYPE_IMMEDIATE) return Shuffle(word, node);
    if ((word & 0x40000000u) == 0 || VM_OperandSize(word) < 4) return Fail();
    if (layout == VM_TYPE_VARIABLE) {
      int32_t below = PopReference(word, operand, node, false);
      if (below < 0) return Fail();
      if (type == 8) return Replace(step, below, VM_TYPE_VARIABLE);  // the deletion form leaves a result
      // This form takes no value, so only the parts of the reference leave the stack.
      if (type == 9) {
        step.shape = below;
        return step;
      }
      step.shape = StoredType(type) ? Pop(below, type) : -1;
      step.ok = step.shape >= 0;
      return step;
    }
    if (layout != VM_TYPE_INT || !StoredType(type)) return Fail();
    const int32_t below = Pop(node, type);
    step.shape = below < 0 ? -1 : PopReference(word, operand, below, false);
    step.ok = step.shape >= 0;
    return step;
  }
  static bool StoredType(uint32_t type) { return type <= VM_TYPE_STRING && type != VM_TYPE_FLOAT; }

  // Only the exchange of the top entry with the same number of bytes beneath
  // it, the stack pointer staying, is taken: other distances would cut
  // entries apart.
  Step Shuffle(uint32_t word, int32_t node) {
    Step step;
    const uint32_t type = VM_Type2(word);
    const int32_t size = ParamSizeOnStack(type);
    // The low byte is the distance in 4-byte units and must match the entry: a 16-byte entry needs
    // 4. The next byte must be 0.
    if (size == 0 || int8_t(word & 0xFFu) * 4 != size || ((word >> 8) & 0xFFu) != 0) return Fail();
    int32_t at = Pop(node, type);
    std::vector<uint32_t> beneath;  // top first
    int32_t bytes = 0;
    // Gathers whole entries until the size is reached. With a 4-byte entry on top and a 16-byte
    // one beneath, bytes becomes 16 and the check below refuses it, as the exchange would split
    // that entry. A failed first pop skips the loop and is refused there too.
    while (at > 0 && bytes < size) {
      beneath.push_back(Top(at));
      bytes += VM_ShapeSize(Top(at));
      at = Parent(at);
    }
    if (at < 0 || bytes != size) return Fail();
    at = Push(at, type);
    // Goes from the deepest entry to the topmost, so the gathered entries keep their order: a
    // variable above four ints ends up below the same four ints.
    for (size_t i = beneath.size(); i-- > 0;) at = Push(at, beneath[i]);
    step.shape = at;
    return step;
  }

  // A call takes its arguments (and for a value call the callee and the
  // receiver), all variables, and leaves one variable.
  Step Call(uint32_t word, int32_t node) {
    Step step;
    int32_t count = int32_t(word & 0xFFFFu);
    if (VM_Type1(word) == 2) {
      if (VM_OperandSize(word) < 4) return Fail();
    } else if (VM_Type1(word) == VM_TYPE_VARIABLE) {
      // The callee and the receiver are popped as well, so a value call with 3 arguments takes 5
      // variables.
      count += 2;
    } else {
      step.fallsThrough = false;  // raises
      step.shape = node;
      return step;
    }
    int32_t at = node;
    for (int32_t i = 0; i < count; ++i) {
      at = Pop(at, VM_TYPE_VARIABLE);
      if (at < 0) return Fail();
    }
    step.shape = Push(at, VM_TYPE_VARIABLE);
    return step;
  }

  Step Dup(uint32_t word, int32_t node) {
    Step step;
    step.shape = node;
    const uint32_t type = (word >> 16) & 0xFFu;
    if (type > VM_TYPE_STRING) return step;
    std::vector<uint32_t> top;  // top entry first
    // With bit 15 clear, the low 15 bits are the number of entries to copy less one, so 0 copies
    // one entry. All of them are checked before the copies are pushed onto the untouched stack.
    if ((word & 0x8000u) == 0) {
      const uint32_t count = (word & 0x7FFFu) + 1;
      int32_t at = node;
      for (uint32_t i = 0; i < count; ++i) {
        at = Pop(at, type);
        if (at < 0) return Fail();
      }
      for (uint32_t i = 0; i < count; ++i) step.shape = Push(step.shape, type);
      return step;
    }
    if (type != VM_TYPE_INT && type != VM_TYPE_VARIABLE) return step;  // raises, moves nothing
    // The low 11 bits count the entries taken from the top and the next 4 bits those beneath them.
    // Low bits 0x8801 mean one and one, which swaps the two topmost entries.
    const uint32_t moved = word & 0x7FFu;
    const uint32_t passed = (word >> 11) & 0xFu;
    const int32_t unit = type == VM_TYPE_INT ? 4 : 16;
    int32_t at = node;
    for (uint32_t i = 0; i < moved + passed; ++i) {
      // Only the size has to match here, as the move works on bytes. The type of each entry is
      // kept and goes along with it.
      if (Empty(at) || ParamSizeOnStack(Top(at)) != unit) return Fail();
      top.push_back(Top(at));
      at = Parent(at);
    }
    // The moved entries go beneath the passed ones, keeping their order.
    for (uint32_t i = moved; i-- > 0;) at = Push(at, top[i]);
    for (uint32_t i = moved + passed; i-- > moved;) at = Push(at, top[i]);
    step.shape = at;
    return step;
  }

  Step Break(uint32_t word, const uint8_t*, int32_t node) {
    Step step;
    step.shape = node;
    switch (VM_BreakKind(word)) {
      case VM_BREAK_CHECK_INDEX:
        // The index is checked where it lies and stays on the stack for the instruction that uses
        // it.
        step.ok = !Empty(node) && Top(node) == VM_TYPE_INT;
        return step;
      case VM_BREAK_SET_OWNER:
        step.shape = PopWord(node);
        step.ok = step.shape >= 0;
        return step;
      case VM_BREAK_IS_NULLISH:
        if (Empty(node) || Top(node) != VM_TYPE_VARIABLE) return Fail();
        // The tested variable stays, and the answer is added above it.
        step.shape = Push(node, VM_TYPE_BOOL);
        return step;
      case VM_BREAK_PUSH_REFERENCE:
        if (VM_OperandSize(word) < 4) return Fail();
        step.shape = Push(node, VM_TYPE_VARIABLE);
        return step;
      case VM_BREAK_IS_STATIC_OK:
        step.shape = Push(node, VM_TYPE_BOOL);
        return step;
      case VM_BREAK_SET_STATIC_OK:
        return step;
      case VM_BREAK_PUSH_ELEMENT:
      case VM_BREAK_PREPARE_CONTAINER: {
        // The index and the array's variable become one variable.
        const int32_t below = PopWord(node);
        return Replace(step, below < 0 ? -1 : Pop(below, VM_TYPE_VARIABLE), VM_TYPE_VARIABLE);
      }
      case VM_BREAK_POP_ELEMENT: {
        // The index, the reference and the value all go.
        int32_t below = PopWord(node);
        for (int i = 0; i < 2 && below >= 0; ++i) below = Pop(below, VM_TYPE_VARIABLE);
        step.shape = below;
        step.ok = below >= 0;
        return step;
      }
      default:
        return step;
    }
  }

  const uint8_t* m_code;
  // One element for each 4 bytes of code: the number of the instruction starting there, or a
  // negative value where none does.
  const int32_t* m_index;
  std::unordered_map<uint64_t, int32_t> m_interned;
};

// The constant a push and a conversion to a variable leave as one argument:
// conv is the number of the conversion; false for any other form.
bool ConstantArgument(const uint8_t* code, const std::vector<int32_t>& offsets, int32_t conv,
                      int32_t& value) {
  // The push is the instruction just before the conversion in code order, so the first instruction
  // cannot be a match.
  if (conv < 1) return false;
  uint32_t convert;
  uint32_t push;
  std::memcpy(&convert, code + offsets[size_t(conv)], 4);
  std::memcpy(&push, code + offsets[size_t(conv) - 1], 4);
  if (VM_Slot(convert) != VM_OP_CONV || VM_Type2(convert) != VM_TYPE_VARIABLE) return false;
  const uint8_t* operand = code + offsets[size_t(conv) - 1] + 4;
  if (VM_Slot(push) == VM_OP_PUSH_IMMEDIATE || (VM_Slot(push) == VM_OP_PUSH && VM_Type1(push) == 15)) {
    // The constant is the signed low half of the word: 0xFFFF gives -1. The conversion must then
    // read an int, since that is what the push leaves.
    value = int16_t(push & 0xFFFFu);
    return VM_Type1(convert) == VM_TYPE_INT;
  }
  if (VM_Slot(push) != VM_OP_PUSH || VM_Type1(push) != VM_Type1(convert) || VM_OperandSize(push) == 0)
    return false;
  if (VM_Type1(push) == VM_TYPE_INT) {
    std::memcpy(&value, operand, 4);
    return true;
  }
  if (VM_Type1(push) == VM_TYPE_DOUBLE) {
    double number;
    std::memcpy(&number, operand, 8);
    // Written as a negated test so that a value that is not a number fails as well. The bounds
    // keep the conversion to int32_t defined, and -1 has to pass because it stands for no target.
    if (!(number >= -1 && number < 2147483647.0)) return false;
    value = int32_t(number);
    return true;
  }
  return false;
}

// A call of the try hook names its catch and finally code by constants; they
// are entered with the stack below the hook's arguments and the thrown value
// on top. False when the targets are not constants.
bool TryTargets(const uint8_t* code, const std::vector<int32_t>& offsets, int32_t number,
                int32_t targets[2]) {
  // Each argument is a push followed by a conversion. With the call as instruction 10, the
  // conversions are 9 and 7 and their pushes 8 and 6. Other code in between breaks the pattern and
  // gives false.
  return ConstantArgument(code, offsets, number - 1, targets[0]) &&
         ConstantArgument(code, offsets, number - 3, targets[1]);
}

bool IsTryHookCall(uint32_t word, const uint8_t* operand, int32_t hook) {
  // A negative hook means that no such function was found, so no call matches. Requiring exactly
  // two arguments is what lets the caller find the stack beneath them by going down two entries.
  if (hook < 0 || VM_Slot(word) != VM_OP_CALL || VM_Type1(word) != 2 || (word & 0xFFFFu) != 2) return false;
  int32_t function;
  std::memcpy(&function, operand, 4);
  return function == hook;
}

}  // namespace

// Type left by a binary operation on two plain types, or -1 when the pair has no result. The order
// of the operands counts: adding 0x06 has a result, while 0x60 falls to NumberResult and gives -1.
int32_t VM_BinaryResult(uint32_t slot, uint32_t left, uint32_t right) {
  switch (slot) {
    case VM_OP_ADD:
      switch (Pair(left, right)) {
        case 0x06:
          return VM_TYPE_DOUBLE;
        case 0x26:
          return VM_TYPE_INT;
        case 0x36:
          return VM_TYPE_LONG;
        case 0x66:
          return VM_TYPE_STRING;
        default:
          return NumberResult(left, right);
      }
    case VM_OP_SUB:
    case VM_OP_DIV:
    case VM_OP_REM:
    case VM_OP_MOD:
      // Strings are read as doubles first.
      return NumberResult(left == VM_TYPE_STRING ? 0 : left, right == VM_TYPE_STRING ? 0 : right);
    case VM_OP_MUL:
      // A number on the left and a string on the right give a string. With the string on the left
      // there is no result.
      if (Pair(left, right) == 0x06 || Pair(left, right) == 0x26) return VM_TYPE_STRING;
      return NumberResult(left, right);
    case VM_OP_AND:
    case VM_OP_OR:
    case VM_OP_XOR:
      if (Pair(left, right) == 0x44) return VM_TYPE_BOOL;
      if (slot != VM_OP_XOR && (Pair(left, right) == 0x04 || Pair(left, right) == 0x40))
        return VM_TYPE_DOUBLE;
      // For the bit operations a long wins over a double, the reverse of arithmetic, so this pair
      // must be caught before NumberResult would answer double.
      if (Pair(left, right) == 0x03 || Pair(left, right) == 0x30) return VM_TYPE_LONG;
      return NumberResult(left, right);
    case VM_OP_SHL:
    case VM_OP_SHR:
      return NumberResult(left, right);
    default:
      return -1;
  }
}

// On failure shapes is left untouched. On success it receives new arrays that VM_FreeShapes
// releases. The index must map each 4 bytes of code to an instruction number below count, or to a
// negative value.
bool VM_VerifyStack(const uint8_t* code, int32_t size, int32_t count, const int32_t* index,
                    VMStackShapes* shapes) {
  Verifier verifier(code, index);
  // The shape each instruction starts with; -1 means that no path has reached it, and it stays so
  // for dead code.
  std::vector<int32_t> entry(size_t(count), -1);
  std::vector<int32_t> exit(size_t(count), -1);
  std::vector<int32_t> offsets(size_t(count), 0);
  for (int32_t at = 0; at < size; at += 4)
    if (index[at / 4] >= 0) offsets[size_t(index[at / 4])] = at;
  int32_t end = -1;
  std::vector<int32_t> work;
  // Joins a path into an instruction (or the end); shapes must agree.
  auto join = [&](int64_t target, int32_t shape) {
    // The end of the code is a legal target without an instruction of its own, so its shape is
    // kept apart. All paths that run off the end must agree as well.
    if (target == size) {
      if (end >= 0 && end != shape) return false;
      end = shape;
      return true;
    }
    // The range is tested before the index is read. A target inside an operand has no instruction
    // number and is refused, so control cannot land in the middle of an instruction.
    if (target < 0 || target > size || (target & 3) != 0 || index[target / 4] < 0) return false;
    int32_t& known = entry[size_t(index[target / 4])];
    if (known >= 0) return known == shape;
    known = shape;
    // Queued only when its shape first becomes known. Each instruction is therefore handled once
    // at most, and the walk ends even when the code loops.
    work.push_back(index[target / 4]);
    return true;
  };
  const int32_t tryHook = Function_FindBuiltin("@@try_hook@@");
  if (!join(0, 0)) return false;
  while (!work.empty()) {
    const int32_t number = work.back();
    work.pop_back();
    const int32_t at = offsets[size_t(number)];
    uint32_t word;
    std::memcpy(&word, code + at, 4);
    const Step step = verifier.Effect(word, code + at + 4, entry[size_t(number)]);
    // The depth limit is held against the shape after each instruction, so a path that keeps
    // growing the stack is refused.
    if (!step.ok || step.shape < 0 || verifier.Depth(step.shape) > kVMMaxVerifiedDepth) return false;
    exit[size_t(number)] = step.shape;
    // Comes after the step has been accepted, which guarantees that the call has its 4-byte
    // operand and both arguments.
    if (IsTryHookCall(word, code + at + 4, tryHook)) {
      int32_t targets[2];
      if (!TryTargets(code, offsets, number, targets)) return false;
      // The code named by the hook is reached by a throw, not by a branch, so it is joined by
      // hand: the stack without the two arguments, plus one variable. A target of -1 is skipped.
      const int32_t below = verifier.Parent(verifier.Parent(entry[size_t(number)]));
      for (int32_t target : targets)
        if (target != -1 && !join(target, verifier.Push(below, VM_TYPE_VARIABLE))) return false;
    }
    if (step.branches &&
        !join(VM_BranchTarget(word, at), step.branchShape >= 0 ? step.branchShape : step.shape))
      return false;
    // The next instruction starts after the word and its operand: at offset 20 with an 8-byte
    // operand that is 32.
    if (step.fallsThrough && !join(int64_t(at) + 4 + VM_OperandSize(word), step.shape)) return false;
  }
  for (int32_t i = 0; i < count; ++i)
    if (exit[size_t(i)] < 0) exit[size_t(i)] = entry[size_t(i)];
  // Nothing is written to shapes before this point, where no check is left that could fail.
  shapes->nodeCount = int32_t(verifier.m_nodes.size());
  shapes->nodes = new VMStackShapes::Node[verifier.m_nodes.size()];
  std::memcpy(shapes->nodes, verifier.m_nodes.data(), verifier.m_nodes.size() * sizeof(VMStackShapes::Node));
  shapes->entry = new int32_t[size_t(count) + 1];
  shapes->exit = new int32_t[size_t(count) + 1];
  std::copy(entry.begin(), entry.end(), shapes->entry);
  std::copy(exit.begin(), exit.end(), shapes->exit);
  shapes->end = end;
  return true;
}

// Deletes the structure along with its arrays, so it must have been made with new and must not be
// used afterwards. Null is accepted.
void VM_FreeShapes(VMStackShapes* shapes) {
  if (shapes == nullptr) return;
  delete[] shapes->nodes;
  delete[] shapes->entry;
  delete[] shapes->exit;
  delete shapes;
}
