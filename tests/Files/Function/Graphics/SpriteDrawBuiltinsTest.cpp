// The sprite drawing and texture built-ins by name, through the real batch
// into a recording back end: which frame each form draws, with what colour
// and alpha, the kinds each refuses, and the textures and UVs of frames.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/SkelScramble.h"
#include "Files/Base/Console.h"
#include "Files/Base/Setting.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Font/FontTable.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/Function/Graphics/SpriteDrawBuiltins.h"
#include "Files/Function/Graphics/TextureInfoBuiltins.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Sprite/SpriteDrawFixture.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tests/common/RecordingConsole.h"
#include "tests/common/TempFileAreas.h"

namespace {

// Each test calls a built-in by name with the three-frame sprite in slot 0, then reads what
// reached the recording back end. Requests pile up there until something clears them, so a test
// that draws more than once clears between draws or looks only at the last request. Values passed
// to Call and returned by it belong to m_kept, which frees them in TearDown.
class SpriteDrawBuiltins : public sprite_test::SpriteDrawFixture {
 protected:
  // The base fixture comes first because the sprite load and the instance need what it sets up.
  // The function table is finalized before the graphic functions are registered, and the draw
  // colour is reset so that a test that sets the alpha cannot tint the next one.
  void SetUp() override {
    SpriteDrawFixture::SetUp();
    FINALIZE_Code_Function();
    InitGraphicFunctions();
    DrawColour_Reset();
    CSprite::ms_ignoreCull = true;
    m_sprite = Load(ThreeFrames());
    m_self = std::make_unique<CInstance>(0.0f, 0.0f, 100001, -1, false);
    // The sprite loaded above sits in slot 0, so this index makes draw_self and the negative
    // sub-images work on it.
    m_self->i_spriteindex = 0;
  }
  // Takes things down in the reverse order of SetUp. The kept values go first, since they may hold
  // strings and objects that have to be freed while the runtime is still up.
  void TearDown() override {
    for (RValue& value : m_kept) FREE_RValue(&value);
    m_kept.clear();
    m_self.reset();
    DrawColour_Reset();
    FINALIZE_Code_Function();
    SpriteDrawFixture::TearDown();
  }
  // Calls the built-in with self and the arguments, as the registry does.
  const RValue& Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
    // The arguments are handed over to m_kept, so a caller must not free a text or struct after
    // passing it here. They are kept before the routine runs, and so are freed in TearDown even if
    // the call raises.
    for (const RValue& value : args) m_kept.push_back(value);
    const int index = Function_FindBuiltin(name);
    EXPECT_GE(index, 0) << name;
    RValue result;
    RValue_SetUndefined(&result);
    // The running built-in is published in g_pFunction for the length of the call and the former
    // value is put back on both ways out. Without the catch, a test that expects an error would
    // leave the pointer on the built-in that failed.
    RFunction* saved = g_pFunction;
    g_pFunction = &the_functions[index];
    try {
      the_functions[index].f_routine(result, self, nullptr, int(args.size()), args.data());
    } catch (...) {
      g_pFunction = saved;
      throw;
    }
    g_pFunction = saved;
    m_kept.push_back(result);
    // The reference points into m_kept and lasts only until the next Call, whose push_back may
    // move the storage. Read what is needed from it first, or copy the number out.
    return m_kept.back();
  }
  // A raise inside Call becomes its message, and a call that raises nothing gives an empty string,
  // so comparing with "" asserts that no error came.
  std::string Error(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
    return ErrorOf([&] { Call(name, std::move(args), self); });
  }
  // Calls the built-in as compiled code does, with the addresses of the
  // arguments (the quicker form first, where there is one); the arguments at
  // `resultAt` are the result's own address. The error raised, or "".
  std::string CompiledError(const char* name, std::vector<RValue>& args, RValue& result, CInstance* self,
                            std::initializer_list<size_t> resultAt = {}) {
    const int index = Function_FindBuiltin(name);
    EXPECT_GE(index, 0) << name;
    // These addresses point into the caller's vector, which must not grow or shrink before the
    // call returns.
    std::vector<RValue*> addresses;
    for (RValue& value : args) addresses.push_back(&value);
    // Listed positions stop pointing at their own value and share the result's storage, so a write
    // to the result changes those arguments too. With {2, 8}, both x and alpha are read from the
    // result.
    for (size_t at : resultAt) addresses[at] = &result;
    RFunction* const outside = g_pFunction;
    std::string error = ErrorOf([&] {
      QJKZL_CallLegacyFunction(self, nullptr, result, int(addresses.size()), index, addresses.data());
    });
    // Whether the call returned or raised, the function pointer has to be back at its value from
    // before.
    EXPECT_EQ(g_pFunction, outside) << name;
    return error;
  }
  // For callers that don't look at the result. Neither the arguments nor the result are freed
  // here, which suits plain numbers; a text passed this way stays the caller's to free.
  std::string CompiledError(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
    RValue result;
    RValue_SetUndefined(&result);
    return CompiledError(name, args, result, self);
  }
  static std::vector<RValue> Ns(std::initializer_list<double> values) {
    std::vector<RValue> out;
    for (double v : values) out.push_back(Number(v));
    return out;
  }
  // The frame of the last draw, the requests then forgotten.
  int Frame() {
    // The frame is read before the requests are cleared, and the clearing lets the next draw, or a
    // check that nothing was drawn, start from an empty list.
    const int frame = DrawnFrame();
    backEnd.requests.clear();
    return frame;
  }
  // Needs at least one recorded request with a vertex. Alpha is the top byte and red the lowest,
  // so opaque red reads 0xFF0000FF.
  uint32_t LastColour() const { return backEnd.requests.back().vertices.front().colour; }

  CSprite* m_sprite = nullptr;
  std::unique_ptr<CInstance> m_self;
  // Owns the arguments and results of each Call until TearDown, which keeps alive any array or
  // object that a test still points into.
  std::vector<RValue> m_kept;
};

// The instance stands on frame 1 and the last frame is 2, so the two meanings of -1 give different
// answers. Sub-image 4 wraps to 4 - 3 = 1.
TEST_F(SpriteDrawBuiltins, ANegativeSubImageIsTheInstancesFrameAndWithAStructTheLastFrame) {
  m_self->i_imageindex = 1;
  Call("draw_sprite", Ns({0, -1, 10, 10}), m_self.get());
  EXPECT_EQ(Frame(), 1);
  RValue holder;
  RValue_SetUndefined(&holder);
  JS_StandardBuiltInObjectConstructor(holder, nullptr, nullptr, 0, nullptr);
  // Compiled code may run with a struct as self, passed through the same pointer as an instance.
  // The built-in has to notice this and not read an image index from it, so -1 falls back to the
  // last frame.
  Call("draw_sprite", Ns({0, -1, 10, 10}), reinterpret_cast<CInstance*>(holder.pObj));
  EXPECT_EQ(Frame(), 2);
  FREE_RValue(&holder);
  Call("draw_sprite", Ns({0, 4, 10, 10}));
  EXPECT_EQ(Frame(), 1);  // wrapped into the three frames
}

TEST_F(SpriteDrawBuiltins, DrawSelfDrawsTheUnwrappedFrameOnceThenTheWrappedOne) {
  m_self->i_imageindex = 0.5f;  // the step wrapped 1.5 back by one frame
  // The first draw adds the delta back, 0.5 + 1 = 1.5, and shows frame 1. The second no longer
  // counts it and shows frame 0, from 0.5 alone.
  m_self->i_imagedelta = 1;
  Call("draw_self", {}, m_self.get());
  EXPECT_EQ(Frame(), 1);
  Call("draw_self", {}, m_self.get());
  EXPECT_EQ(Frame(), 0);
  m_self->i_spriteindex = -1;  // no sprite: nothing drawn, nothing raised
  EXPECT_EQ(Error("draw_self", {}, m_self.get()), "");
  EXPECT_TRUE(backEnd.requests.empty());
}

TEST_F(SpriteDrawBuiltins, PartFormsRefuseVectorSpritesWhileTheDirectEntryDrawsNothing) {
  for (int kind : {SPRITE_KIND_SWF, SPRITE_KIND_VECTOR}) {
    SCOPED_TRACE(kind);
    // Only the kind changes and the bitmap frames stay, so the refusal has to come from the kind
    // itself and not from missing picture data.
    m_sprite->i_kind = kind;
    EXPECT_EQ(Error("draw_sprite_part", Ns({0, 0, 0, 0, 4, 4, 0, 0})),
              "draw_sprite_part: not supported for vector sprites");
    EXPECT_EQ(Error("draw_sprite_general", Ns({0, 0, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1})),
              "draw_sprite_general: not supported for vector sprites");
    // The direct entry used by compiled code stays silent where the named form raises, and the
    // check below confirms that it does not draw either.
    EXPECT_EQ(ErrorOf([&] { QJKZL_draw_sprite_part(nullptr, 0, 0, 0, 0, 4, 4, 0, 0); }), "");
    EXPECT_TRUE(backEnd.requests.empty());
  }
  // Skeleton sprites are refused by another pair of forms and with their own wording, so the kinds
  // are not interchangeable in these checks.
  m_sprite->i_kind = SPRITE_KIND_SKELETON;
  EXPECT_EQ(Error("draw_sprite_pos", Ns({0, 0, 0, 0, 8, 0, 8, 8, 0, 8, 1})),
            "draw_sprite_pos: not supported for skeleton based sprites");
  EXPECT_EQ(Error("draw_sprite_stretched", Ns({0, 0, 0, 0, 8, 8})),
            "draw_sprite_stretched: not supported for skeleton based sprites");
}

// Sprite 99 does not exist and would normally raise. Getting no error shows that the missing room
// ends the call before the sprite is looked up.
TEST_F(SpriteDrawBuiltins, TiledFormsOutsideARoomReadNothingAndDrawNothing) {
  ASSERT_EQ(Run_Room, nullptr);
  EXPECT_EQ(Error("draw_sprite_tiled", Ns({99, 0, 0, 0})), "");
  EXPECT_EQ(Error("draw_sprite_tiled_ext", Ns({99, 0, 0, 0, 1, 1, 0, 1})), "");
  EXPECT_TRUE(backEnd.requests.empty());
}

// With the draw alpha at 0.5, 0.5 * 255 = 127.5 is cut to 0x7F in the short forms. Forms with an
// alpha argument ignore it: 1 gives 0xFF, and 0.25 * 255 = 63.75 gives 0x3F. draw_sprite_pos and
// draw_sprite_general belong to the second group although their names lack the ending.
TEST_F(SpriteDrawBuiltins, ShortFormsUseTheDrawAlphaAndExtFormsTheirOwn) {
  Call("draw_set_alpha", Ns({0.5}));
  const struct {
    const char* name;
    std::vector<double> args;
    uint32_t alpha;
  } cases[] = {
      {"draw_sprite_stretched", {0, 0, 0, 0, 16, 16}, 0x7F},
      {"draw_sprite_part", {0, 0, 0, 0, 4, 4, 0, 0}, 0x7F},
      {"draw_sprite_ext", {0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1}, 0xFF},
      {"draw_sprite_stretched_ext", {0, 0, 0, 0, 16, 16, 0xFFFFFF, 0.25}, 0x3F},
      {"draw_sprite_part_ext", {0, 0, 0, 0, 4, 4, 0, 0, 1, 1, 0xFFFFFF, 1}, 0xFF},
      {"draw_sprite_general",
       {0, 0, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1},
       0xFF},
      {"draw_sprite_pos", {0, 0, 0, 0, 8, 0, 8, 8, 0, 8, 1}, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RValue> args;
    for (double a : c.args) args.push_back(Number(a));
    Call(c.name, args);
    ASSERT_FALSE(backEnd.requests.empty());
    EXPECT_EQ(LastColour() >> 24, c.alpha);
    // Cleared for each case, so that the check for a recorded request cannot pass on the draw of
    // the case before.
    backEnd.requests.clear();
  }
}

TEST_F(SpriteDrawBuiltins, ExtTintsTheFrameWithItsColour) {
  Call("draw_sprite_ext", Ns({0, 0, 0, 0, 1, 1, 0, 0x0000FF, 1}));
  ASSERT_FALSE(backEnd.requests.empty());
  EXPECT_EQ(LastColour(), 0xFF0000FFu);  // red, opaque
  // The top byte 0xAA is dropped, leaving 0x00FF00, and alpha 1 supplies the new top byte, hence
  // 0xFF00FF00. No clearing is needed because LastColour looks at the newest request.
  QJKZL_draw_sprite_ext(nullptr, 0, 0, 0, 0, 1, 1, 0, 0xAA00FF00u, 1);
  EXPECT_EQ(LastColour(), 0xFF00FF00u);  // the direct entry masks the colour to 24 bits
  // Slot 7 is empty. The direct entry names the sprite number in its error, not the function.
  EXPECT_EQ(ErrorOf([] { QJKZL_draw_sprite(nullptr, 7, 0, 0, 0); }), "Unable to render sprite 7\n");
}

// A call of plain numbers only is converted in place; the same call with its
// first argument a marked number goes through the readers. Both must draw
// the same vertices and raise the same errors (a fraction naming a sprite
// truncates, as the reader truncates it).
TEST_F(SpriteDrawBuiltins, PlainNumberCallsDrawWhatTheReadersDraw) {
  // Frame 1 differs both from frame 0 and from the last frame, 2, so a sub-image resolved the
  // wrong way shows up in the vertices.
  m_self->i_imageindex = 1;
  ASSERT_EQ(Sprite_AddEmpty(), 1);  // draws nothing: a fraction must not round up to it
  // The rows sit on the edges of the conversions. Sub-image -0.25 would truncate to 0 but counts
  // as negative, while -1e-300 becomes -0 as a float and means frame 0. Colour 4294967296 + 255
  // keeps its low 32 bits, 255. For huge, infinite and NaN colours no particular result is named;
  // the paths only have to agree.
  const struct {
    const char* name;
    std::vector<double> args;
    bool fromInstance;
  } cases[] = {
      {"draw_sprite_ext", {0, 1, 10, 20, 1.5, 0.5, 30, 0x0000FF, 0.5}, false},
      {"draw_sprite_ext", {0.7, 2.9, 10.25, 20.75, -1, 2, -45, 0x00FF00, 1}, false},  // fractions truncate
      {"draw_sprite_ext", {0, -1, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, true},               // the instance's frame
      {"draw_sprite_ext", {0, -1, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, false},              // the last frame
      {"draw_sprite_ext", {0, -0.25, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, true},  // below 0 as a float too
      {"draw_sprite_ext", {0, -0.0, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, true},   // not below 0: frame 0
      {"draw_sprite_ext", {0, std::nan(""), 10, 10, 1, 1, 0, 0xFFFFFF, 1}, true},
      {"draw_sprite_ext", {0, -1e-300, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, true},  // -0 as a float
      {"draw_sprite_ext", {0, 0, 10, 10, 1, 1, 0, -1, 1}, false},
      {"draw_sprite_ext", {0, 0, 10, 10, 1, 1, 0, 4294967296.0 + 255, 1}, false},  // wraps to red
      {"draw_sprite_ext", {0, 0, 10, 10, 1, 1, 0, std::nan(""), 1}, false},
      {"draw_sprite_ext", {0, 0, 10, 10, 1, 1, 0, 1e300, 1}, false},
      {"draw_sprite_ext", {0, 0, 10, 10, 1, 1, 0, -1e300, 1}, false},
      {"draw_sprite_ext", {0, 0, 10, 10, 1, 1, 0, -9223372036854775808.0, 1}, false},  // -2^63
      {"draw_sprite_ext", {0, 0, 10, 10, 1, 1, 0, 9223372036854775808.0, 1}, false},   // 2^63
      {"draw_sprite_ext", {0, 0, 10, 10, 1, 1, 0, 9223372036854774784.0, 1}, false},   // just below 2^63
      {"draw_sprite_ext", {0, 0, 10, 10, 1, 1, 0, std::numeric_limits<double>::infinity(), 1}, false},
      {"draw_sprite_ext", {0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1, 99}, false},  // an extra argument
      {"draw_sprite_ext", {0, 0, 10, 10, 1, 1, 0, 0xFFFFFF}, false},         // alpha missing
      {"draw_sprite_ext", {99, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, false},     // no such sprite
      {"draw_sprite_ext", {-1, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, false},
      {"draw_sprite_ext", {-0.5, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, false},  // truncates to sprite 0
      {"draw_sprite_ext", {4294967296.0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, false},
      {"draw_sprite", {0, 1, 10.5, 20}, false},
      {"draw_sprite", {0.99, 1.5, 10, 20}, false},
      {"draw_sprite", {0, -1, 10, 20}, true},
      {"draw_sprite", {0, -1, 10, 20}, false},
      {"draw_sprite", {0, 1, 10}, false},  // y missing
      {"draw_sprite", {99, 1, 10, 20}, false},
      // The other forms read through the readers with a short path for the sprite.
      {"draw_sprite_stretched", {0.7, 1, 10, 20, 16, 8}, false},
      {"draw_sprite_part", {0.99, 2, 0, 0, 4, 4, 10, 20}, false},
      {"draw_sprite_part", {-0.5, 2, 0, 0, 4, 4, 10, 20}, false},
  };
  for (const auto& c : cases) {
    std::string trace = c.name;
    for (double a : c.args) trace += " " + std::to_string(a);
    SCOPED_TRACE(trace + (c.fromInstance ? " from an instance" : ""));
    CInstance* self = c.fromInstance ? m_self.get() : nullptr;
    std::vector<RValue> plain;
    for (double a : c.args) plain.push_back(Number(a));
    std::vector<RValue> marked = plain;
    // The mark changes the raw kind so that it no longer equals a plain number, which closes the
    // in-place path, while the value still reads as the same number.
    marked[0].kind |= KIND_MARK_NESTED_LIST;
    // The readers' outcome is taken first and serves as the reference for both of the plain runs
    // below.
    const std::string readError = Error(c.name, marked, self);
    const std::vector<BatchVertex> read = backEnd.Vertices();
    backEnd.requests.clear();
    // Exactly one of the two must happen. Without this, a case that neither draws nor raises would
    // compare equal on every path and prove nothing.
    EXPECT_NE(read.empty(), readError.empty()) << readError;  // it draws or it raises
    // In place from the handler's block, then from the compiled call's
    // addresses (the quicker form where there is one).
    for (const bool compiled : {false, true}) {
      SCOPED_TRACE(compiled ? "compiled" : "handler");
      // Both runs receive the same unmarked numbers and must end with the readers' error text, or
      // with none if the readers raised none.
      EXPECT_EQ(compiled ? CompiledError(c.name, plain, self) : Error(c.name, plain, self), readError);
      const std::vector<BatchVertex> converted = backEnd.Vertices();
      backEnd.requests.clear();
      // A differing count has to stop the test here, because the comparison below reads as many
      // bytes from both lists.
      ASSERT_EQ(converted.size(), read.size());
      // Calls that raised leave both lists empty, and an empty vector's data() may be null, which
      // memcmp must not be given.
      if (!read.empty()) {
        // Comparing bytes is stricter than comparing floats: -0 and 0 differ, and a NaN equals
        // another only with the same bits.
        EXPECT_EQ(std::memcmp(converted.data(), read.data(), read.size() * sizeof(BatchVertex)), 0);
      }
    }
  }
}

// What compiled code may hand draw_sprite_ext's quicker form besides plain
// numbers: an argument that is the result itself, a result holding a
// string, values of other kinds, too few values. Each call must draw, raise
// and leave the result as the copying call (the quicker form taken away)
// does.
TEST_F(SpriteDrawBuiltins, CompiledCallsDrawAsTheCopyingCallDoes) {
  RValue held = Text("held");
  RValue undefined;
  RValue_SetUndefined(&undefined);
  // The nine arguments with argument i replaced.
  const auto with = [](size_t i, RValue value) {
    // The defaults draw frame 1 of sprite 0 at (10, 20), unscaled, in opaque red, so each case
    // departs from a working call in one respect.
    std::vector<RValue> args = {Number(0), Number(1), Number(10),   Number(20), Number(1),
                                Number(1), Number(0), Number(0xFF), Number(1)};
    args[i] = value;
    return args;
  };
  std::vector<RValue> eight = with(0, Number(0));
  // Removing the last value drops alpha and leaves a call of eight arguments.
  eight.pop_back();
  enum ResultHolds { kNumber, kString };
  const struct {
    const char* label;
    std::vector<RValue> args;
    std::initializer_list<size_t> resultAt;
    ResultHolds result;
  } cases[] = {
      {"the result is x and alpha", with(0, Number(0)), {2, 8}, kNumber},
      {"the result holds a string", with(0, Number(0)), {}, kString},
      {"a text for x", with(2, Text("10")), {}, kNumber},
      {"alpha undefined", with(8, undefined), {}, kNumber},
      {"a text for the sprite", with(0, Text("0")), {}, kNumber},
      {"a negative sub-image with no self", with(1, Number(-1)), {}, kNumber},
      {"alpha missing", eight, {}, kNumber},
  };
  const int index = Function_FindBuiltin("draw_sprite_ext");
  const TQuickRoutine form = the_functions[index].f_quick;
  // Without a quicker form both passes would take the copying call and agree trivially.
  ASSERT_NE(form, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<BatchVertex> vertices[2];
    std::string errors[2];
    RValue results[2];
    int32_t heldCounts[2] = {};
    for (const bool quick : {false, true}) {
      // A null form sends the compiled call down the copying path. That pass runs first, so index
      // 0 holds the reference and index 1 the quicker form's outcome.
      the_functions[index].f_quick = quick ? form : nullptr;
      std::vector<RValue> args = c.args;  // views of the case's values
      RValue result;
      // In the first case x and alpha are both this 7. A form that cleared the result before
      // reading its arguments would draw with other values than the copying call does.
      RValue_SetReal(&result, 7);
      if (c.result == kString) QJSetString(&result, held.pRefString);  // one more count on the record
      errors[quick] = CompiledError("draw_sprite_ext", args, result, nullptr, c.resultAt);
      vertices[quick] = backEnd.Vertices();
      backEnd.requests.clear();
      results[quick] = result;
      // The count is read before the result is freed, so it tells whether the call released the
      // string or left it in the result. Freeing afterwards gives back any count still held, and
      // both passes start level.
      heldCounts[quick] = held.pRefString->m_refCount;
      FREE_RValue(&result);
    }
    EXPECT_EQ(errors[1], errors[0]);
    ASSERT_EQ(vertices[1].size(), vertices[0].size());
    if (!vertices[0].empty()) {
      EXPECT_EQ(std::memcmp(vertices[1].data(), vertices[0].data(), vertices[0].size() * sizeof(BatchVertex)),
                0);
    }
    EXPECT_EQ(results[1].kind, results[0].kind);
    // The saved results were copied before the free, so they are compared only by kind and raw
    // bits and must not be followed as pointers.
    EXPECT_EQ(results[1].v64, results[0].v64);
    EXPECT_EQ(heldCounts[1], heldCounts[0]);
  }
  the_functions[index].f_quick = form;
  for (const auto& c : cases) {
    // The argument lists above were views, so the texts in the cases are still owned here and are
    // freed this once. The loop copies each value because the table is const, but the copy refers
    // to the same record.
    for (RValue value : c.args) FREE_RValue(&value);
  }
  FREE_RValue(&held);
}

TEST_F(SpriteDrawBuiltins, FrameTexturesWrapAndUVsOfAWholePageCoverIt) {
  // Sub-image 4 wraps to frame 1, and -1 without an instance means the last frame, 2. The returned
  // reference is used up before the next Call replaces it.
  const RValue& fifth = Call("sprite_get_texture", Ns({0, 4}));
  EXPECT_EQ(fifth.Kind(), VALUE_PTR);
  EXPECT_EQ(reinterpret_cast<intptr_t>(fifth.ptr), m_sprite->GetTexture(1));
  EXPECT_EQ(reinterpret_cast<intptr_t>(Call("sprite_get_texture", Ns({0, -1})).ptr), m_sprite->GetTexture(2));
  const RValue& uvs = Call("sprite_get_uvs", Ns({0, 1}));
  ASSERT_EQ(uvs.Kind(), VALUE_ARRAY);
  // The frame is 8 pixels square at x = 8 on a page 64 pixels wide and high, so left, top, right
  // and bottom are 0.125, 0, 0.25 and 0.125.
  const std::vector<double> expected = {8.0 / 64, 0, 16.0 / 64, 8.0 / 64, 0, 0, 1, 1};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_DOUBLE_EQ(uvs.pRefArray->m_Array[i].val, expected[i]) << i;
  // A texture handle the table never handed out is not an entry.
  EXPECT_EQ(Call("texture_get_width", Ns({-1})).val, 1);
  EXPECT_EQ(Call("texture_get_height", Ns({123456789})).val, 1);
  m_sprite->i_kind = SPRITE_KIND_VECTOR;
  EXPECT_EQ(Error("sprite_get_texture", Ns({0, 0})), "sprite_get_texture: not supported for vector sprites");
  EXPECT_EQ(Error("sprite_get_uvs", Ns({0, 0})), "sprite_get_uvs: not supported for vector sprites");
  // Slot 9 is empty. The direct entry raises its own message for this, without the function's name
  // in front.
  RValue direct;
  RValue_SetUndefined(&direct);
  EXPECT_EQ(ErrorOf([&] { QJKZL_sprite_get_texture(direct, 9, 0); }),
            "Trying to get texture from non-existing sprite.");
}

// Font 7 does not exist. The extra 1 is there for the setters, so the same two arguments serve
// both the getters and the setters, and each error must begin with the name that was called.
TEST_F(SpriteDrawBuiltins, FontSwitchesNameTheirFunctionForAMissingFont) {
  for (const char* name : {"font_get_sdf_enabled", "font_get_sdf_spread", "font_enable_sdf",
                           "font_sdf_spread", "font_enable_effects"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Error(name, Ns({7, 1})), std::string(name) + "() - font not found");
  }
}

// Null means the value is not an object or has no such member. A member that exists but is
// undefined comes back as a record of undefined kind, and several tests depend on that difference.
// The pointer lasts as long as the object.
const RValue* Member(const RValue& object, const char* name) {
  return object.Kind() == VALUE_OBJECT ? object.pObj->FindValue(name) : nullptr;
}

TEST_F(SpriteDrawBuiltins, SpriteInfoDescribesEachFrameAndLeavesTheSequenceMembersUndefined) {
  const RValue& info = Call("sprite_get_info", Ns({0}));
  ASSERT_EQ(info.Kind(), VALUE_OBJECT);
  EXPECT_EQ(Member(info, "num_subimages")->val, 3);
  EXPECT_EQ(Member(info, "width")->val, 8);
  EXPECT_EQ(Member(info, "type")->val, SPRITE_KIND_BITMAP);
  EXPECT_EQ(Member(info, "transparent")->Kind(), VALUE_BOOL);
  const RValue* frames = Member(info, "frames");
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(frames->Kind(), VALUE_ARRAY);
  ASSERT_EQ(frames->pRefArray->m_length, 3);
  // The frames lie side by side on the page, each 8 wide, so the second begins at x = 8.
  EXPECT_EQ(Member(frames->pRefArray->m_Array[1], "x")->val, 8);
  EXPECT_EQ(Member(frames->pRefArray->m_Array[1], "texture")->val, page);
  // A sprite without a sequence still carries these names. They are present and undefined, not
  // left out, so both the pointer and the kind are checked.
  for (const char* name : {"nineslice", "frame_info", "messages"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(Member(info, name), nullptr);
    EXPECT_EQ(Member(info, name)->Kind(), VALUE_UNDEFINED);
  }
}

TEST_F(SpriteDrawBuiltins, ASequenceSpriteListsItsMessagesThenItsFrames) {
  CSprite carrier;
  std::vector<uint8_t> image;
  gamedata::SequenceSpec sequence = sprite_test::SpriteFramesSequence(3);
  sequence.playbackSpeed = 12;
  sequence.playbackSpeedType = 1;
  gamedata::SequenceKeySpec message;
  message.messages = {"hit", "swing"};
  // One keyframe at frame 4 carries two messages. The info flattens them into two entries, which
  // is why the second entry also reports frame 4.
  sequence.messageKeyframes = {gamedata::SequenceKeyframeSpec{4, 0, false, false, {message}}};
  ASSERT_TRUE(sprite_test::LoadSequenceSprite(carrier, sequence, image));
  CSprite* sprite = Sprite_Data(0);
  // The table's sprite only borrows the sequence. Declared after the carrier, this setting is
  // undone first and puts the old pointer back, so the carrier remains the sole owner when it is
  // destroyed.
  Setting<CSequence*> own(sprite->i_sequence, carrier.i_sequence);
  const RValue& info = Call("sprite_get_info", Ns({0}));
  ASSERT_EQ(info.Kind(), VALUE_OBJECT);
  EXPECT_EQ(Member(info, "frame_speed")->val, 12);
  EXPECT_EQ(Member(info, "frame_type")->val, 1);
  const RValue* frames = Member(info, "frame_info");
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(frames->Kind(), VALUE_ARRAY);
  ASSERT_EQ(frames->pRefArray->m_length, 3);
  for (int k = 0; k < 3; ++k) {
    const RValue& entry = frames->pRefArray->m_Array[k];
    // Three frames of length 2 start at 0, 2 and 4. The image index is stored as a 32-bit integer,
    // so it is read from v32 and not from val.
    EXPECT_EQ(Member(entry, "frame")->val, 2 * k);
    EXPECT_EQ(Member(entry, "duration")->val, 2);
    EXPECT_EQ(Member(entry, "image_index")->Kind(), VALUE_INT32);
    EXPECT_EQ(Member(entry, "image_index")->v32, k);
  }
  const RValue* messages = Member(info, "messages");
  ASSERT_NE(messages, nullptr);
  ASSERT_EQ(messages->Kind(), VALUE_ARRAY);
  ASSERT_EQ(messages->pRefArray->m_length, 2);
  EXPECT_EQ(Member(messages->pRefArray->m_Array[1], "frame")->val, 4);
  EXPECT_STREQ(Member(messages->pRefArray->m_Array[1], "message")->pRefString->get(), "swing");
}

// The strings of an array member, in order.
std::vector<std::string> Texts(const RValue* array) {
  std::vector<std::string> texts;
  // A missing member or one of another kind yields an empty list, so a test fails on the
  // comparison instead of on a null pointer.
  if (array == nullptr || array->Kind() != VALUE_ARRAY) return texts;
  for (int i = 0; i < array->pRefArray->m_length; ++i)
    texts.push_back(TextForm(array->pRefArray->m_Array[i]));
  return texts;
}

TEST_F(SpriteDrawBuiltins, SkeletonSpriteInfoListsPagesNamesBonesAndSlots) {
  gamedata::SkeletonFileSpec files = gamedata::OneRegionSkeleton("hero", 40, 20);
  gamedata::SkeletonBoneSpec arm;
  arm.name = "arm", arm.parent = "root";
  files.bones.push_back(arm);
  // The second slot hangs on the new bone and shows nothing at the start, which gives the empty
  // attachment name checked below.
  files.slots.push_back({"hand", "arm", "", ""});
  gamedata::SkeletonRegionSpec sword;
  // The sword reuses the picture named "body", so the atlas needs no second region.
  sword.slot = "hand", sword.name = "sword", sword.path = "body";
  files.skins[0].regions.push_back(sword);
  // The same sword is now in both the default skin and this one, yet the slot must list its name
  // only once.
  files.skins.push_back({"knight", {sword}, {}});
  std::string json = gamedata::SkeletonJsonText(files), atlas = gamedata::SkeletonAtlasText(files);
  std::vector<uint8_t> jsonBytes(json.begin(), json.end()), atlasBytes(atlas.begin(), atlas.end());
  // The skeleton loader takes its texts scrambled, so both are converted in place in byte copies
  // before they are handed over.
  skel::SkelText_Scramble(jsonBytes.data(), jsonBytes.size());
  skel::SkelText_Scramble(atlasBytes.data(), atlasBytes.size());
  const int index = Sprite_AddEmpty();
  CSprite* sprite = Sprite_Data(index);
  sprite->i_kind = SPRITE_KIND_SKELETON;
  sprite->i_skeleton =
      new CSkeletonSprite(jsonBytes.data(), uint32_t(jsonBytes.size()), atlasBytes.data(),
                          uint32_t(atlasBytes.size()), {{m_sprite->i_pageEntries[1], 40, 20, 0}});
  ASSERT_TRUE(sprite->i_skeleton->HasData());

  const RValue& info = Call("sprite_get_info", Ns({double(index)}));
  ASSERT_EQ(info.Kind(), VALUE_OBJECT);
  EXPECT_EQ(Member(info, "type")->val, SPRITE_KIND_SKELETON);
  EXPECT_EQ(Member(info, "num_atlas")->Kind(), VALUE_INT32);
  EXPECT_EQ(Member(info, "num_atlas")->v32, 1);
  const RValue* textures = Member(info, "atlas_textures");
  ASSERT_NE(textures, nullptr);
  ASSERT_EQ(textures->pRefArray->m_length, 1);
  EXPECT_EQ(textures->pRefArray->m_Array[0].val, m_sprite->i_pageEntries[1]->tp);
  EXPECT_EQ(Member(info, "premultiplied")->Kind(), VALUE_BOOL);
  EXPECT_EQ(Member(info, "premultiplied")->val, 0);
  EXPECT_EQ(Texts(Member(info, "animation_names")), std::vector<std::string>{"idle"});
  EXPECT_EQ(Texts(Member(info, "skin_names")), (std::vector<std::string>{"default", "knight"}));
  const RValue* bones = Member(info, "bones");
  ASSERT_NE(bones, nullptr);
  ASSERT_EQ(bones->pRefArray->m_length, 2);
  // A root bone has a parent member that is undefined, whereas a child names its parent as text.
  EXPECT_EQ(Member(bones->pRefArray->m_Array[0], "parent")->Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(TextForm(*Member(bones->pRefArray->m_Array[1], "parent")), "root");
  EXPECT_EQ(Member(bones->pRefArray->m_Array[1], "index")->Kind(), VALUE_INT32);
  const RValue* slots = Member(info, "slots");
  ASSERT_NE(slots, nullptr);
  ASSERT_EQ(slots->pRefArray->m_length, 2);
  const RValue& hand = slots->pRefArray->m_Array[1];
  EXPECT_EQ(TextForm(*Member(hand, "bone")), "arm");
  EXPECT_EQ(TextForm(*Member(hand, "attachment")), "");
  // Unlike the undefined members elsewhere, this one is left out entirely.
  EXPECT_EQ(Member(hand, "dark_red"), nullptr);
  EXPECT_EQ(Texts(Member(hand, "attachments")), std::vector<std::string>{"sword"});
  EXPECT_EQ(Member(info, "nineslice")->Kind(), VALUE_UNDEFINED);
}

TEST_F(SpriteDrawBuiltins, ASpriteFontsGlyphsHoldOnlyTheirFrame) {
  // The characters are mapped to the sprite's frames in order, "a" to 0 and "b" to 1.
  const int font = Font_AddSpriteExt(0, "ab", true, 0);
  ASSERT_GE(font, 0);
  const RValue& info = Call("font_get_info", Ns({double(font)}));
  ASSERT_EQ(info.Kind(), VALUE_OBJECT);
  // The sprite is given as a typed reference: the type fills the upper 32 bits and the index the
  // lower ones, which are zero here for slot 0.
  EXPECT_EQ(uint64_t(Member(info, "spriteIndex")->v64), uint64_t(REFTYPE_SPRITE) << 32);
  const RValue* glyphs = Member(info, "glyphs");
  ASSERT_NE(glyphs, nullptr);
  const RValue* b = Member(*glyphs, "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Member(*b, "char")->val, 1);
  // A glyph drawn from a sprite frame has no position of its own, so the member is missing and not
  // set to 0.
  EXPECT_EQ(Member(*b, "x"), nullptr);
  EXPECT_TRUE(Font_Delete(font));
}

// A spread outside 2 to 32 is a console note, not an error, and the font
// keeps its spread; only fonts rendered at run time take one.
TEST_F(SpriteDrawBuiltins, AnSdfSpreadOutOfRangeIsNotedAndChangesNothing) {
  // Paired with the finalize call at the end of the test, since this test renders a font at run
  // time.
  Font_Init();
  TempFileAreas areas("graphic_sdf");
  // The font file has to be installed on the machine, since copy_file throws when its source is
  // missing. The copy goes into the bundle area, where Font_Add finds it by its bare name.
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", areas.Bundle() / "face.ttf");
  const int font = Font_Add("face.ttf", 12, false, false, 32, 127);
  ASSERT_GE(font, 0);
  // The number is copied out because the returned reference does not survive the calls that
  // follow.
  const double spread = Call("font_get_sdf_spread", Ns({double(font)})).val;
  RecordingConsole debug;
  // Swapped in only now, so the recorded text holds nothing from loading the font. Being declared
  // after the recorder, the setting is undone before the recorder is destroyed.
  Setting<tagIConsole*> console(dbg_csol, &debug);
  EXPECT_EQ(Error("font_sdf_spread", Ns({double(font), 33})), "");
  EXPECT_EQ(debug.text,
            "font_sdf_spread() - specified spread value 33 out of range (must be between 2 and 32)\n");
  EXPECT_EQ(Call("font_get_sdf_spread", Ns({double(font)})).val, spread);
  // The upper limit itself is accepted, so the range includes 32.
  Call("font_sdf_spread", Ns({double(font), 32}));
  EXPECT_EQ(Call("font_get_sdf_spread", Ns({double(font)})).val, 32);
  Call("font_enable_sdf", Ns({double(font), 1}));
  EXPECT_EQ(Call("font_get_sdf_enabled", Ns({double(font)})).val, 1);
  // A spread of 8 lies within the range, so the refusal below rests on the kind of font alone.
  // This one is a raised error, unlike the console note for a bad number.
  const int sprites = Font_AddSpriteExt(0, "ab", true, 0);
  EXPECT_EQ(
      Error("font_sdf_spread", Ns({double(sprites), 8})),
      "font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using font_add()");
  EXPECT_TRUE(Font_Delete(sprites));
  EXPECT_TRUE(Font_Delete(font));
  FINALIZE_Font_Main();
}

}  // namespace

namespace {

// The effect settings go in through font_enable_effects' struct, clamped
// key by key, and come back out through font_get_info.
TEST_F(SpriteDrawBuiltins, EffectSettingsGoInClampedAndComeBackInFontInfo) {
  const int font = Font_AddSpriteExt(0, "ab", true, 0);
  ASSERT_GE(font, 0);
  // Fetches fresh info each time. The reference leads into the info object and not into m_kept's
  // own storage, so it stays usable across later calls, and it keeps showing the settings as they
  // were when fetched.
  const auto settings = [&]() -> const RValue& {
    const RValue* params = Member(Call("font_get_info", Ns({double(font)})), "effectParams");
    EXPECT_NE(params, nullptr);
    return *params;
  };
  {
    const RValue& defaults = settings();
    ASSERT_EQ(defaults.Kind(), VALUE_OBJECT);
    // The defaults include the alpha byte: 4294967295 is 0xFFFFFFFF, opaque white, and 4278190080
    // is 0xFF000000, opaque black.
    EXPECT_EQ(Member(defaults, "coreColour")->val, 4294967295.0);
    EXPECT_EQ(Member(defaults, "glowEnd")->val, 32);
    EXPECT_EQ(Member(defaults, "dropShadowColour")->val, 4278190080.0);
    EXPECT_EQ(Member(defaults, "outlineEnable")->Kind(), VALUE_BOOL);
    // The American spelling is accepted on the way in but not reported, and the on/off switch is a
    // member of the font info, beside these settings.
    EXPECT_EQ(Member(defaults, "coreColor"), nullptr);
    EXPECT_EQ(Member(defaults, "effectsEnabled"), nullptr);
  }

  RValue given;
  RValue_SetUndefined(&given);
  JS_StandardBuiltInObjectConstructor(given, nullptr, nullptr, 0, nullptr);
  // The values are chosen to hit the limits: 40 comes back as 32, -5 as 0 and NaN as 0, while the
  // shadow offset of -1000 passes unchanged.
  given.pObj->Add("thickness", 40.0, MEMBER_DEFAULT);
  given.pObj->Add("coreColor", 255.0, MEMBER_DEFAULT);
  given.pObj->Add("glowColour", 65280.0, MEMBER_DEFAULT);
  given.pObj->Add("glowColor", 1.0, MEMBER_DEFAULT);  // the British key wins
  given.pObj->Add("glowStart", -5.0, MEMBER_DEFAULT);
  given.pObj->Add("coreAlpha", std::nan(""), MEMBER_DEFAULT);
  given.pObj->Add("outlineEnable", true, MEMBER_DEFAULT);
  given.pObj->Add("dropShadowOffsetX", -1000.0, MEMBER_DEFAULT);
  given.pObj->Add("effectsEnabled", false, MEMBER_DEFAULT);       // never read from the struct
  Call("font_enable_effects", {Number(font), Number(1), given});  // the call's arguments are kept and freed

  // The switch follows the second argument, 1, although the struct says false.
  EXPECT_EQ(Member(Call("font_get_info", Ns({double(font)})), "effectsEnabled")->val, 1);
  const RValue& set = settings();
  struct Expected {
    const char* key;
    // Besides the given keys, the table checks glowEnd and outlineDistance, which were not in the
    // struct and must keep their defaults.
    double value;
  } const table[] = {
      {"thickness", 32},     {"coreColour", 255},  {"glowColour", 65280}, {"glowStart", 0},
      {"coreAlpha", 0},      {"outlineEnable", 1}, {"glowEnd", 32},       {"dropShadowOffsetX", -1000},
      {"outlineDistance", 1}};
  for (const Expected& row : table) {
    SCOPED_TRACE(row.key);
    ASSERT_NE(Member(set, row.key), nullptr);
    EXPECT_EQ(Member(set, row.key)->val, row.value);
  }

  // Without a struct only the switch changes.
  Call("font_enable_effects", Ns({double(font), 0, 5}));
  EXPECT_EQ(Member(Call("font_get_info", Ns({double(font)})), "effectsEnabled")->val, 0);
  // The third argument, 5, is not a struct, so the thickness set earlier survives while the
  // effects are switched off.
  EXPECT_EQ(Member(settings(), "thickness")->val, 32);
  EXPECT_TRUE(Font_Delete(font));
}

}  // namespace
