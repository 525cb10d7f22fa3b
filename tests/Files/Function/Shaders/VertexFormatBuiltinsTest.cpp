// The vertex-format built-ins through the registry: building, errors, ids,
// deletion and the info struct.
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "tests/Files/Function/Common/NameListSupport.h"
#include "tests/Files/Function/Common/VertexTestSupport.h"

namespace {

using VertexFormatBuiltins = VertexBuiltinTest;

// Builds vertex formats through the script built-ins and checks them both from the script side,
// through the info struct, and in the engine's format table. One format at a time is under
// construction: begin opens it, the adds append elements, and end closes it and gives a reference
// whose lower half is the id used for lookup and deletion. MemberOf reads one number out of an
// info struct; a missing member is reported and read as -1, so the test goes on without following
// a null pointer.
double MemberOf(const RValue& object, const char* name) {
  const RValue* member = object.pObj->FindValue(name);
  EXPECT_NE(member, nullptr) << name;
  return member != nullptr ? member->val : -1;
}

TEST_F(VertexFormatBuiltins, NamesAreRegisteredInTheirOrder) {
  FINALIZE_Code_Function();
  // Registers afresh, so the list compared is the one InitVertexFormats makes.
  InitVertexFormats();
  EXPECT_EQ(RegisteredNames(), ReadNameList("vertex_format_names.txt"));
}

TEST_F(VertexFormatBuiltins, EndGivesAFormatReferenceAndInfoListsItsElements) {
  const RValue format = Format({"position", "colour", "texcoord"});
  ASSERT_EQ(format.Kind(), VALUE_REF);
  // The reference type sits in the upper 32 bits and the id in the lower ones. 16777216 is the
  // first id a test gets; the next format gets 16777217.
  EXPECT_EQ(format.v64, (int64_t(REFTYPE_VERTEX_FORMAT) << 32) | 16777216);
  const RValue& info = Call("vertex_format_get_info", {format});
  ASSERT_EQ(info.Kind(), VALUE_OBJECT);
  // Position takes 8 bytes, colour 4 and texcoord 8, together 20.
  EXPECT_EQ(MemberOf(info, "stride"), 20);
  EXPECT_EQ(MemberOf(info, "num_elements"), 3);
  const RValue* elements = info.pObj->FindValue("elements");
  ASSERT_NE(elements, nullptr);
  ASSERT_EQ(elements->Kind(), VALUE_ARRAY);
  ASSERT_EQ(elements->pRefArray->m_length, 3);
  // Each offset is the sum of the sizes before it: 0, then 8, then 8 + 4 = 12.
  const double expected[3][4] = {{1, 2, 8, 0}, {2, 5, 4, 8}, {4, 2, 8, 12}};  // usage, type, size, offset
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RValue& element = elements->pRefArray->m_Array[i];
    EXPECT_EQ(MemberOf(element, "usage"), expected[i][0]);
    EXPECT_EQ(MemberOf(element, "type"), expected[i][1]);
    EXPECT_EQ(MemberOf(element, "size"), expected[i][2]);
    EXPECT_EQ(MemberOf(element, "offset"), expected[i][3]);
  }
  // A plain number is taken as the id; an unknown id leaves the result alone.
  EXPECT_EQ(Call("vertex_format_get_info", {Number(16777216)}).Kind(), VALUE_OBJECT);
  // Only one format has been built at this point, so the id after it is still unknown.
  EXPECT_EQ(Call("vertex_format_get_info", {Number(16777217)}).Kind(), VALUE_UNDEFINED);

  // A format ended without any element is accepted and takes no bytes.
  const RValue empty = Format({});
  EXPECT_EQ(GetVertexFormat(RefIndexOf(empty.v64))->m_ByteSize, 0);
  EXPECT_EQ(GetVertexFormat(RefIndexOf(empty.v64))->m_NumElements, 0);
}

TEST_F(VertexFormatBuiltins, TheSameListTwiceGivesTwoEqualFormats) {
  const RValue a = Format({"position_3d", "normal", "color", "textcoord"});
  const RValue b = Format({"position_3d", "normal", "color", "textcoord"});
  // Equal element lists are not merged: each end gives a new id, and only Equals shows that the
  // two match.
  EXPECT_NE(RefIndexOf(a.v64), RefIndexOf(b.v64));
  EXPECT_TRUE(GetVertexFormat(RefIndexOf(a.v64))->Equals(*GetVertexFormat(RefIndexOf(b.v64))));
  // The back end was asked for both native descriptions.
  EXPECT_NE(GetVertexFormat(RefIndexOf(a.v64))->m_Native.native, nullptr);
  // In the order added: position_3d 12, normal 12, color 4 and textcoord 8, which makes 36.
  EXPECT_EQ(VertexFormats_Size(RefIndexOf(b.v64)), 12 + 12 + 4 + 8);
}

TEST_F(VertexFormatBuiltins, StateErrorsLeaveTheConstructionAsItWas) {
  // The message cannot be built from the name called: vertex_format_add_color reports itself as
  // add_colour, and add_texcoord as add_textcoord. Hence both texts are written out in each row.
  const struct {
    const char* name;
    const char* message;
  } idle[] = {
      {"vertex_format_end", "vertex_format_end(): Can't end format, you haven't started one yet."},
      {"vertex_format_add_position", "vertex_format_add_position(): haven't started a new format."},
      {"vertex_format_add_position_3d", "vertex_format_add_position_3d(): haven't started a new format."},
      {"vertex_format_add_normal", "vertex_format_add_normal(): haven't started a new format."},
      {"vertex_format_add_color", "vertex_format_add_colour(): haven't started a new format."},
      {"vertex_format_add_texcoord", "vertex_format_add_textcoord(): haven't started a new format."},
  };
  for (const auto& c : idle) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Error(c.name), c.message);
  }
  // Kept out of the table above, whose calls pass no arguments, because this one is given a type
  // and a usage.
  EXPECT_EQ(Error("vertex_format_add_custom", {Number(1), Number(1)}),
            "vertex_format_add_custom(): haven't started a new format.");
  // The refused call must not open a construction, or the proper begin on the next line would be
  // refused as well.
  EXPECT_EQ(Error("vertex_format_begin", {Number(1)}), "vertex_format_begin(): Illegal argument count");
  Call("vertex_format_begin");
  Call("vertex_format_add_position");
  EXPECT_EQ(Error("vertex_format_begin"),
            "vertex_format_begin(): Can't start a new format, still creating another one.");
  // The format under construction survived the refused begin.
  const RValue format = Call("vertex_format_end");
  EXPECT_EQ(GetVertexFormat(RefIndexOf(format.v64))->m_ByteSize, 8);
}

TEST_F(VertexFormatBuiltins, TypedAddsStopAt32WhileCustomAddsGoOnWithBitZero) {
  Call("vertex_format_begin");
  // Each element takes one bit of a 32-bit mask, and 32 normals use them all up.
  for (int i = 0; i < 32; ++i) Call("vertex_format_add_normal");
  EXPECT_EQ(Error("vertex_format_add_normal"), "vertex_format_add_normal(): Too many elements");
  EXPECT_EQ(Error("vertex_format_add_colour"), "vertex_format_add_colour(): Too many elements");
  Call("vertex_format_add_custom", {Number(1), Number(2)});
  const RValue format = Call("vertex_format_end");
  const VertexFormat& built = *GetVertexFormat(RefIndexOf(format.v64));
  ASSERT_EQ(built.m_NumElements, 33);
  // Element i has the bit 1 << i, so the last normal has the top bit. The custom element after it
  // finds no bit left and stores 0, which leaves the mask as it was, while its offset goes on as
  // usual: 32 * 12 = 384.
  EXPECT_EQ(built.m_Elements[31].bit, 0x80000000u);
  EXPECT_EQ(built.m_Elements[32].bit, 0u);
  EXPECT_EQ(built.m_Elements[32].offset, 32 * 12);
  EXPECT_EQ(built.m_ElementMask, 0xFFFFFFFFu);
}

TEST_F(VertexFormatBuiltins, CustomElementsCheckTheirCodes) {
  Call("vertex_format_begin");
  // The rows sit on both sides of the limits: types 1 and 6 pass where 0 and 7 fail, and usages 1
  // and 14 pass where 0 and 15 fail. Usages 5 and 6 are both stored as 4. In the refused rows
  // storedUsage is not looked at.
  const struct {
    double type, usage;
    const char* message;  // "" when accepted
    int storedUsage;
  } cases[] = {
      {2, 5, "", 4},
      {2, 6, "", 4},
      {6, 14, "", 14},
      {1, 1, "", 1},
      {0, 1, "vertex_format_add_custom(): illegal types", 0},
      {7, 1, "vertex_format_add_custom(): illegal types", 0},
      {1, 15, "vertex_format_add_custom(): illegal usage", 0},
      {1, 0, "vertex_format_add_custom(): illegal usage", 0},
  };
  int added = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.usage));
    EXPECT_EQ(Error("vertex_format_add_custom", {Number(c.type), Number(c.usage)}), c.message);
    if (*c.message != '\0') continue;
    // Looks into the format still being built, since it has no id before end is called.
    const VertexFormat& format = *VertexFormats_Builder().format;
    ASSERT_EQ(format.m_NumElements, ++added);
    EXPECT_EQ(format.m_Elements.back().usage, c.storedUsage);
  }
  // Closes the construction, so the shared builder is not left open.
  Call("vertex_format_end");
}

TEST_F(VertexFormatBuiltins, DeletingTwiceDoesNothingAndIdsKeepRising) {
  const RValue first = Format({"position"});
  Call("vertex_format_delete", {first});
  EXPECT_EQ(GetVertexFormat(RefIndexOf(first.v64)), nullptr);
  // Neither a second deletion nor an id that never existed raises an error.
  Call("vertex_format_delete", {first});
  Call("vertex_format_delete", {Number(12345)});
  const RValue second = Format({"position"});
  // The id of the deleted format is not handed out again, so an old reference cannot come to mean
  // a new format; the count still falls back to 1.
  EXPECT_EQ(RefIndexOf(second.v64), 16777217);
  EXPECT_EQ(VertexFormats_Count(), 1);
}

}  // namespace
