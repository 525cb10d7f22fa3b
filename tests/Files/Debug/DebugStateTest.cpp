/*
 * Checks the snapshots of virtual machine state that the debugger asks for: globals, the instance
 * list, render states, the built-in variables of an instance and the call stack, as well as the
 * script function that lists the stack. The writers are called directly through Encoded and their
 * bytes compared or parsed in order. Call stacks come from hand-made data, either frames laid out
 * in a byte array by FakeRun or a linked chain of SQJStackTrace, so no compiled code has to run.
 */
#include <cstring>

#include "Files/Code/CompiledCode.h"
#include "Files/Code/VMExec.h"
#include "Files/Debug/DebugState.h"
#include "Files/Function/Misc/DebugBuiltins.h"
#include "tests/Files/Debug/DebugTestSupport.h"

namespace debug_test {
namespace {

using runner_test::DbgBytes;
using runner_test::DbgParse;

class DebugState : public DebugWorld {};

TEST_F(DebugState, ASnapshotBetweenStepsStartsWithEightFFBytesThenTheGlobals) {
  RValue number;
  RValue_SetReal(&number, 4);
  Variable_Global_SetVar(Id("dbg_coins"), ARRAY_INDEX_NO_INDEX, &number);
  // No code is running between steps, and the snapshot then starts with eight FF bytes where the
  // state of the running code would be.
  ASSERT_EQ(g_pCurrentExec, nullptr);
  // Only the globals are asked for. The parts that are switched off still take one zero word each,
  // which keeps the layout readable from front to back.
  const auto bytes = Encoded([](DbgWriter& out) { VM::GetRuntimeState(out, kDbgStateGlobals); });
  DbgParse parse(bytes);
  EXPECT_EQ(parse.U64(), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(parse.U32(), 1u);  // one global, by name: the debugger was sent no names
  EXPECT_EQ(parse.S32(), -1);
  EXPECT_EQ(parse.Str(), "dbg_coins");
  EXPECT_EQ(parse.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(parse.F64(), 4);
  EXPECT_EQ(parse.Str(), "");  // output
  for (int i = 0; i < 6; ++i) parse.U32();
  EXPECT_EQ(parse.U32(), 0u);  // instance list off
  EXPECT_EQ(parse.U32(), 0u);  // render states off
  EXPECT_EQ(parse.U32(), 0u);  // textures
  EXPECT_EQ(parse.U32(), 0u);  // surfaces
  EXPECT_EQ(parse.Str(), "");  // error text
  EXPECT_EQ(parse.Left(), 0u);
}

TEST_F(DebugState, TheInstanceListNamesEveryActiveInstanceWithItsObject) {
  CInstance* a = Make(misc_game::kGrand);
  CInstance* b = Make(misc_game::kChild);
  // A count comes first, then an id and an object index for each instance, in the order they were
  // made. Switched off, the list is a zero count.
  EXPECT_EQ(Encoded([](DbgWriter& out) { VM::GetAllInstanceIDs(out, true); }), DbgBytes()
                                                                                   .U32(2)
                                                                                   .U32(uint32_t(a->i_id))
                                                                                   .U32(misc_game::kGrand)
                                                                                   .U32(uint32_t(b->i_id))
                                                                                   .U32(misc_game::kChild)
                                                                                   .bytes());
  EXPECT_EQ(Encoded([](DbgWriter& out) { VM::GetAllInstanceIDs(out, false); }), DbgBytes().U32(0).bytes());
}

TEST_F(DebugState, RenderStatesAreFortyWordsEndingInZeroOrOneZero) {
  const auto enabled = Encoded([](DbgWriter& out) { VM::WriteRenderStates(out, true); });
  // One count word and 40 states make 41 words, or 164 bytes.
  ASSERT_EQ(enabled.size(), 4u * 41u);
  DbgParse parse(enabled);
  EXPECT_EQ(parse.U32(), 40u);
  // Passes over 37 states; colour, alpha and the closing zero bring the total to 40.
  for (int i = 0; i < 37; ++i) parse.U32();
  EXPECT_EQ(parse.U32(), Draw_Color);
  EXPECT_EQ(parse.U32(), uint32_t(Draw_Alpha));
  EXPECT_EQ(parse.U32(), 0u);
  EXPECT_EQ(Encoded([](DbgWriter& out) { VM::WriteRenderStates(out, false); }), DbgBytes().U32(0).bytes());
}

TEST_F(DebugState, TheInstanceRecordFillsWhatAnInstanceLacks) {
  CInstance* instance = Make(misc_game::kLoner);
  ASSERT_EQ(instance->m_pPathInfo, nullptr);
  ASSERT_EQ(instance->PhysicsObject(), nullptr);
  const auto bytes = Encoded([&](DbgWriter& out) { VM::WriteInstanceBuiltInVariables(out, instance); });
  // 79 fixed fields of 4 bytes are 316 bytes. Anything beyond them varies in size and is not
  // looked at here.
  ASSERT_GE(bytes.size(), 316u);
  auto word = [&](int field) {  // 1-based field number of the record
    uint32_t value;
    std::memcpy(&value, bytes.data() + (field - 1) * 4, 4);
    return value;
  };
  // Reads the same 4 bytes as a float. Field 39 starts at byte 38 * 4 = 152.
  auto real = [&](int field) {
    float value;
    std::memcpy(&value, bytes.data() + (field - 1) * 4, 4);
    return value;
  };
  EXPECT_EQ(word(35), 0xFFFFFFFFu);  // path_index
  EXPECT_EQ(real(39), 1.0f);         // path_scale
  for (int field = 57; field <= 74; ++field) EXPECT_EQ(word(field), 0u) << field;
  EXPECT_EQ(word(75), 0xFFFFFFFFu);  // timeline_index
  EXPECT_EQ(real(77), -1.0f);
  EXPECT_EQ(real(78), -1.0f);
  EXPECT_EQ(real(21), 1.0f);  // image_xscale
}

// A run whose stack holds `frames` call frames, each caller at depth k - 1.
struct FakeRun {
  // Frames are laid from the end of the array downwards, as the machine's stack grows. A position
  // is the distance from that end: with records of S bytes the outermost frame sits at S and
  // stores -1 as its caller, the next sits at 2S and stores S. pBP ends up at the innermost one.
  // The pointers lead into this object's own members, so a copy would still refer to the first
  // object's stack and buffer.
  explicit FakeRun(int frames) : stack(size_t(frames + 2) * sizeof(VMFrame) + 64) {
    exec.pStack = stack.data();
    exec.stackSize = int32_t(stack.size());
    exec.retCount = frames;
    int32_t callerPosition = -1;
    uint8_t* at = stack.data() + stack.size();
    for (int i = 0; i < frames; ++i) {
      at -= sizeof(VMFrame);
      auto* frame = reinterpret_cast<VMFrame*>(at);
      std::memset(frame, 0, sizeof(VMFrame));
      frame->marker = kVMFrameMarker;
      frame->returnOffset = i * 4;
      frame->savedCode = reinterpret_cast<CCode*>(&buffer);
      frame->savedBuffer = &buffer;
      frame->callerFramePosition = callerPosition;
      frame->callerArgumentsPosition = -1;
      callerPosition = int32_t(stack.data() + stack.size() - at);
    }
    exec.pBP = at;
  }
  std::vector<uint8_t> stack;
  VMBuffer buffer{};
  VMExec exec{};
};

TEST_F(DebugState, CallStacksStopAtAHundredFramesAndAtABrokenMarker) {
  // 150 frames are cut to 100. With the third of five broken, the walk keeps the two before it.
  struct Case {
    int frames;
    bool breakMarker;
    uint32_t entries;
  } cases[] = {{3, false, 3}, {150, false, 100}, {5, true, 2}};
  for (const Case& c : cases) {
    FakeRun run(c.frames);
    if (c.breakMarker) {
      // The third frame from the top is not a frame record.
      auto* top = reinterpret_cast<VMFrame*>(run.exec.pBP);
      reinterpret_cast<VMFrame*>(run.stack.data() + run.stack.size() - top->callerFramePosition)->marker = 0;
      auto* second =
          reinterpret_cast<VMFrame*>(run.stack.data() + run.stack.size() - top->callerFramePosition);
      reinterpret_cast<VMFrame*>(run.stack.data() + run.stack.size() - second->callerFramePosition)->marker =
          1;
      // Gives the second frame its marker back, so that the third, now marked 1, is the single
      // broken one and the walk ends after two entries.
      second->marker = kVMFrameMarker;
    }
    const auto bytes = Encoded([&](DbgWriter& out) { VM::WriteCallStack(out, &run.exec, true); });
    DbgParse parse(bytes);
    EXPECT_EQ(parse.U32(), 0u);  // no script arguments
    EXPECT_EQ(parse.U32(), c.entries) << c.frames;
  }
  // Without a run there is one word of all ones and no entry count.
  EXPECT_EQ(Encoded([](DbgWriter& out) { VM::WriteCallStack(out, nullptr, false); }),
            DbgBytes().U32(0xFFFFFFFF).bytes());
}

TEST_F(DebugState, DebugGetCallstackListsFramesInnermostFirstThenZero) {
  // Each record points to its caller, and lines count from zero: 9 is shown as 10 and 0 as 1. A
  // line of -1 means unknown, and the name then stands alone.
  SQJStackTrace outer{nullptr, "gml_Script_outer", 9};
  SQJStackTrace middle{&outer, "gml_Script_middle", -1};
  SQJStackTrace inner{&middle, "gml_Object_obj_Step_0", 0};
  auto texts = [](RValue& result) {
    std::vector<std::string> out;
    for (int i = 0; i < result.pRefArray->m_length; ++i) {
      const RValue& entry = result.pRefArray->m_Array[i];
      // The list ends with the number 0 rather than a string, so numbers are turned into text to
      // compare all entries alike.
      out.push_back(entry.Kind() == VALUE_STRING ? RValue_StringText(&entry)
                                                 : std::to_string(int(entry.val)));
    }
    return out;
  };
  SQJStackTrace::s_pStart = &inner;
  RValue result;
  RValue_SetUndefined(&result);
  F_VMGetCallStack(result, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(texts(result), (std::vector<std::string>{"gml_Object_obj_Step_0:1", "gml_Script_middle",
                                                     "gml_Script_outer:10", "0"}));
  // A limit of 0 leaves out every frame but keeps the closing 0.
  RValue limit;
  RValue_SetReal(&limit, 0);
  F_VMGetCallStack(result, nullptr, nullptr, 1, &limit);
  EXPECT_EQ(texts(result), (std::vector<std::string>{"0"}));
  FREE_RValue(&result);
  // The records are locals of this test, so the global start must not point to them once it
  // returns.
  SQJStackTrace::s_pStart = nullptr;
}

}  // namespace
}  // namespace debug_test
