/*
 * Lets scripts build vertex formats step by step, delete them and ask about their layout. Begin
 * puts a new format into the one shared builder, the add calls append elements to it in call
 * order, and end moves it into the format table, creates its native counterpart and returns a
 * reference. Only one format can be under construction at a time, so an unfinished one blocks the
 * next begin. Each element is added with its own bit from a 32-bit mask that the builder shifts
 * along. Deleting and querying work on finished formats through the table and never touch the
 * builder.
 */
#include "Files/Function/Shaders/VertexFormatBuiltins.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Vertex/VertexFormat.h"

namespace {

// The highest usage a custom element may have: 14 is accepted, 15 raises the error.
constexpr int kMaxCustomUsage = 14;
// Scripts may pass either of these two numbers for texture coordinates; the custom adder turns
// both into kVertexUsageTexCoord.
constexpr int kLegacyTexCoordUsage1 = 5;
constexpr int kLegacyTexCoordUsage2 = 6;

// The typed adders: no format under construction, or its 32 bits used up,
// raise the adder's own messages and add nothing.
void AddTyped(int type, int usage, const char* name) {
  VertexFormatBuilder& builder = VertexFormats_Builder();
  if (builder.format == nullptr) {
    QJError("%s(): haven't started a new format.", name);
    return;
  }
  // The bit starts at 1 and doubles with each element: 1, 2, 4 and so on. After the 32nd element
  // it is shifted out and becomes 0, so the 33rd typed add is refused here.
  if (builder.nextBit == 0) {
    QJError("%s(): Too many elements", name);
    return;
  }
  builder.format->Add(type, usage, builder.nextBit);
  builder.nextBit <<= 1;
}

void F_VertexFormat_Begin(RValue& result, CInstance*, CInstance*, int argumentCount, RValue*) {
  // Begin answers -1 whether it succeeds or not; the usable reference comes from
  // vertex_format_end.
  SetRealResult(result, -1);
  if (argumentCount != 0) {
    QJError("vertex_format_begin(): Illegal argument count");
    return;
  }
  VertexFormatBuilder& builder = VertexFormats_Builder();
  if (builder.format != nullptr) {
    QJError("vertex_format_begin(): Can't start a new format, still creating another one.");
    return;
  }
  // The builder holds this object until vertex_format_end hands it to the format table.
  builder.format = new VertexFormat();
  builder.nextBit = 1;
}

void F_VertexFormat_End(RValue& result, CInstance*, CInstance*, int, RValue*) {
  VertexFormatBuilder& builder = VertexFormats_Builder();
  if (builder.format == nullptr) {
    QJError("vertex_format_end(): Can't end format, you haven't started one yet.");
    return;
  }
  // From here on the pointer returned by the table is used, not the builder's, because the id in
  // the result must be that of the registered format.
  VertexFormat* format = AddVertexFormat(builder.format);
  // Resetting the builder leaves its format null, which is what allows the next begin and makes a
  // stray add or second end raise an error.
  builder = VertexFormatBuilder();
  CreateNativeVertexFormat(&format->m_Native);
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_VERTEX_FORMAT, format->m_ID);
}

void F_VertexFormat_Delete(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  // Queued vertices may still use this format, so they are drawn before it goes away.
  Graphics::Flush();
  VertexFormat* format = GetVertexFormat(static_cast<int>(QJGetUint32(arguments, 0)));
  if (format == nullptr) return;
  // The native part is a member of the format, so it must be released while the format still
  // exists.
  FreeVertexFormat(&format->m_Native);
  DeleteVertexFormat(format);
}

void F_VertexFormat_Add_Position(RValue&, CInstance*, CInstance*, int, RValue*) {
  AddTyped(kVertexFloat2, kVertexUsagePosition, "vertex_format_add_position");
}

void F_VertexFormat_Add_Position3D(RValue&, CInstance*, CInstance*, int, RValue*) {
  AddTyped(kVertexFloat3, kVertexUsagePosition, "vertex_format_add_position_3d");
}

void F_VertexFormat_Add_Colour(RValue&, CInstance*, CInstance*, int, RValue*) {
  AddTyped(kVertexColour, kVertexUsageColour, "vertex_format_add_colour");
}

void F_VertexFormat_Add_Normal(RValue&, CInstance*, CInstance*, int, RValue*) {
  AddTyped(kVertexFloat3, kVertexUsageNormal, "vertex_format_add_normal");
}

void F_VertexFormat_Add_TextCoord(RValue&, CInstance*, CInstance*, int, RValue*) {
  AddTyped(kVertexFloat2, kVertexUsageTexCoord, "vertex_format_add_textcoord");
}

void F_VertexFormat_Add_Custom(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const int type = QJGetInt32(arguments, 0);
  int usage = QJGetInt32(arguments, 1);
  // The type test relies on the type constants being consecutive from kVertexFloat1 to
  // kVertexUByte4; a new type has to lie within these bounds to be accepted.
  if (type < kVertexFloat1 || type > kVertexUByte4) {
    QJError("vertex_format_add_custom(): illegal types");
    return;
  }
  if (usage < kVertexUsagePosition || usage > kMaxCustomUsage) {
    QJError("vertex_format_add_custom(): illegal usage");
    return;
  }
  VertexFormatBuilder& builder = VertexFormats_Builder();
  // The typed adders' message, rather than writing through no format.
  if (builder.format == nullptr) {
    QJError("vertex_format_add_custom(): haven't started a new format.");
    return;
  }
  // Done after the range check and before the add, so stored elements carry only the common usage
  // and a later query reports that, not the 5 or 6 the script passed.
  if (usage == kLegacyTexCoordUsage1 || usage == kLegacyTexCoordUsage2) usage = kVertexUsageTexCoord;
  // No element limit here: past 32 elements the bit is 0.
  builder.format->Add(type, usage, builder.nextBit);
  builder.nextBit <<= 1;
}

void F_VertexFormat_Get_Info(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  const int id = QJGetRef(arguments, 0, REFTYPE_VERTEX_FORMAT, static_cast<bool (*)(int)>(nullptr), true);
  const VertexFormat* format = GetVertexFormat(id);
  // An unknown id returns before anything is built, and result is left as the caller passed it.
  if (format == nullptr) return;
  RValue elements;
  RValue_SetUndefined(&elements);
  RefDynamicArrayOfRValue* array = NewResultArray(elements);
  for (int i = 0; i < format->m_NumElements; ++i) {
    const VertexElement& element = format->m_Elements[size_t(i)];
    RValue member;
    RValue_SetUndefined(&member);
    // Each element gets a fresh struct of its own, written to the array at the element's index, so
    // the array keeps the order in which the elements were added.
    JS_StandardBuiltInObjectConstructor(member, nullptr, nullptr, 0, nullptr);
    member.pObj->Add("usage", double(element.usage), MEMBER_DEFAULT);
    member.pObj->Add("type", double(element.type), MEMBER_DEFAULT);
    // The size is worked out from the type at query time, whereas the offset and the total stride
    // are read as stored in the format.
    member.pObj->Add("size", double(VertexFormat::GetTypeSize(element.type)), MEMBER_DEFAULT);
    member.pObj->Add("offset", double(element.offset), MEMBER_DEFAULT);
    WriteArrayElement(array, i, &member);
    FREE_RValue(&member);
  }
  // The result is replaced only once the element array is complete; the argument has been read by
  // then.
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  JS_StandardBuiltInObjectConstructor(result, nullptr, nullptr, 0, nullptr);
  result.pObj->Add("stride", double(format->m_ByteSize), MEMBER_DEFAULT);
  result.pObj->Add("num_elements", double(format->m_NumElements), MEMBER_DEFAULT);
  result.pObj->Add("elements", elements, MEMBER_DEFAULT);
  FREE_RValue(&elements);
}

}  // namespace

void InitVertexFormats() {
  // The format system is set up before any name is registered, so no handler can run against an
  // unprepared table.
  VertexFormats_Init();
  Function_Add("vertex_format_begin", F_VertexFormat_Begin, 0, true);
  Function_Add("vertex_format_delete", F_VertexFormat_Delete, 1, true);
  Function_Add("vertex_format_end", F_VertexFormat_End, 0, true);
  Function_Add("vertex_format_add_position", F_VertexFormat_Add_Position, 0, true);
  Function_Add("vertex_format_add_position_3d", F_VertexFormat_Add_Position3D, 0, true);
  Function_Add("vertex_format_add_colour", F_VertexFormat_Add_Colour, 0, true);
  // Both spellings of colour share one handler, as do textcoord and texcoord below, so error
  // messages show the first spelling whichever one the script used.
  Function_Add("vertex_format_add_color", F_VertexFormat_Add_Colour, 0, true);
  Function_Add("vertex_format_add_normal", F_VertexFormat_Add_Normal, 0, true);
  Function_Add("vertex_format_add_textcoord", F_VertexFormat_Add_TextCoord, 0, true);
  Function_Add("vertex_format_add_texcoord", F_VertexFormat_Add_TextCoord, 0, true);
  Function_Add("vertex_format_add_custom", F_VertexFormat_Add_Custom, 2, true);
  Function_Add("vertex_format_get_info", F_VertexFormat_Get_Info, 1, true);
}
