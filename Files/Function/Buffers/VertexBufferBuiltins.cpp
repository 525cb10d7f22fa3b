// Creating, opening, closing, freezing, submitting and measuring vertex
// buffers, and the registration of every vertex-buffer built-in.
#include "Files/Function/Buffers/VertexBufferBuiltins.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Buffers/VertexWriteBuiltins.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexDraw.h"
#include "Files/Vertex/VertexFormat.h"
#include "Files/Vertex/VertexWrite.h"

namespace {

using NoCheck = bool (*)(int);
// Used by vertex_create_buffer, which lets the script choose no size.
constexpr uint32_t kDefaultBufferSize = 32768;
// Lower limit for the size a script asks for in vertex_create_buffer_ext.
constexpr uint32_t kSmallestBufferSize = 256;

// Reads the reference without judging the index; callers find out whether a buffer exists through
// GetBufferVertex. The cast gives the null a definite function pointer type, which a bare nullptr
// does not have.
int BufferIndex(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_VERTEX_BUFFER, static_cast<NoCheck>(nullptr), true);
}

// The old content is released before the reference is written over it. An index of -1 serves as
// the reference to no buffer.
void SetBufferRef(RValue& result, int index) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_VERTEX_BUFFER, index);
}

// Expects the caller to have set the result to reference -1 already, because a failed allocation
// leaves it alone.
void CreateVertexBuffer(RValue& result, uint32_t size) {
  const int index = AllocBufferVertex(size);
  if (index >= 0) SetBufferRef(result, index);
}

// Any argument at all is an error, so the values are never looked at and their parameter has no
// name.
void F_Vertex_Create_Buffer_debug(RValue& result, CInstance*, CInstance*, int argumentCount, RValue*) {
  SetBufferRef(result, -1);
  if (argumentCount != 0) {
    QJError("vertex_create_buffer: Illegal argument count");
    return;
  }
  CreateVertexBuffer(result, kDefaultBufferSize);
}

void F_Vertex_Create_Buffer_Ext_debug(RValue& result, CInstance*, CInstance*, int argumentCount,
                                      RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetBufferRef(result, -1);
  const uint32_t size = QJGetUint32(arguments, 0);
  // Small requests are raised to the lower limit: 0 and 100 both become 256, while 257 stays 257.
  CreateVertexBuffer(result, size <= kSmallestBufferSize ? kSmallestBufferSize : size);
}

// The result is -1 in every case, after a successful delete too, so it tells a script nothing
// about the outcome.
void F_Vertex_Delete_Buffer_debug(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  SetRealResult(result, -1);
  if (argumentCount != 1) {
    QJError("vertex_delete_buffer: Illegal argument count");
    return;
  }
  // The values can be read without padding because the count has just been checked to be exactly
  // 1.
  const int index = BufferIndex(given, 0);
  if (GetBufferVertex(index) == nullptr) {
    QJError("vertex_delete_buffer: Invalid vertex buffer specified");
    return;
  }
  // Vertices of it may still wait in the batch.
  Graphics::Flush();
  FreeBufferVertex(index);
}

// Only translates the two references, buffer and vertex format, and leaves the rest to
// QJKZL_vertex_begin. It sets no result.
void F_Vertex_Begin_debug(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const int index = BufferIndex(arguments, 0);
  QJKZL_vertex_begin(index,
                     QJGetRef(arguments, 1, REFTYPE_VERTEX_FORMAT, static_cast<NoCheck>(nullptr), true));
}

void F_Vertex_End_debug(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  QJKZL_vertex_end(BufferIndex(arguments, 0));
}

// Raises an error for each reason not to freeze, where the fast variant below returns quietly. A
// missing and an already frozen buffer share one message; an open one gets its own, since the
// script can cure it by ending the buffer first.
void F_Vertex_Freeze_debug(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  SetRealResult(result, -1);
  if (argumentCount != 1) {
    QJError("vertex_freeze: Illegal argument count");
    return;
  }
  Buffer_Vertex* buffer = GetBufferVertex(BufferIndex(given, 0));
  if (buffer == nullptr || buffer->m_Frozen) {
    QJError("vertex_freeze: Illegal vertex buffer specified.");
    return;
  }
  if (buffer->IsOpen()) {
    QJError("vertex_freeze: must end the vertex builder first");
    return;
  }
  SetRealResult(result, _FreezeBuffer(*buffer));
}

// Checked like the checking variant for what would reach freed or missing
// data: a missing, frozen or open buffer is not frozen.
void F_Vertex_Freeze_release(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  // The count is not checked here, so the arguments are padded to make reading the first one valid
  // for a call without any.
  PaddedArguments<1> arguments(argumentCount, given);
  SetRealResult(result, -1);
  Buffer_Vertex* buffer = GetBufferVertex(BufferIndex(arguments, 0));
  // The null test has to stay first, because the other two read the buffer. All three cases answer
  // -1 without an error.
  if (buffer == nullptr || buffer->m_Frozen || buffer->IsOpen()) return;
  SetRealResult(result, _FreezeBuffer(*buffer));
}

// The checks both submits make, with their prefix; false after raising.
bool CheckSubmit(RValue* arguments, const char* prefix) {
  // Reads the arguments unpadded, so the caller must have checked the count first, as both
  // checking variants do.
  const Buffer_Vertex* buffer = GetBufferVertex(BufferIndex(arguments, 0));
  if (buffer == nullptr) {
    QJError("%s Illegal vertex buffer specified.", prefix);
    return false;
  }
  if (buffer->m_Format == -1) {
    QJError("%s Must finish with vertex_end() before submitting.", prefix);
    return false;
  }
  const int type = QJGetInt32(arguments, 1);
  // The highest primitive type allowed depends on the buffer: a frozen one stops at the triangle
  // strip, one that is not frozen may also use the fan. The range test below relies on the
  // constants being numbered in that order.
  const int last = buffer->m_Frozen ? kPrimTriangleStrip : kPrimTriangleFan;
  if (type < kPrimPointList || type > last) {
    QJError("%s Primitive type error.", prefix);
    return false;
  }
  return true;
}

// The range both vertex_submit_ext variants draw; a negative offset raises.
void SubmitRange(RValue* arguments) {
  // The offset is tested before anything is submitted, so a negative one draws nothing. Both
  // variants come through here, which means the fast one keeps this check too.
  const int first = QJGetInt32(arguments, 3);
  if (first < 0) {
    QJError("vertex_submit_ext: offset cannot be a negative number!");
    return;
  }
  // Offset and count fill the places where plain vertex_submit passes 0 and -1: a script's 6 and 3
  // ask for a range from 6 with a count of 3.
  QJKZL_Vertex_Submit(BufferIndex(arguments, 0), QJGetInt32(arguments, 1), QJGetPtrOrInt(arguments, 2), first,
                      QJGetInt32(arguments, 4));
}

// The count is checked before CheckSubmit, which reads the first two values directly. The result
// is -1 whether or not anything is drawn.
void F_Vertex_Submit_debug(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (argumentCount != 3) {
    QJError("vertex_submit: Illegal argument count");
    return;
  }
  // CheckSubmit has raised the error by the time it returns false, so there is nothing left to
  // report.
  if (!CheckSubmit(arguments, "vertex_submit:")) return;
  QJKZL_Vertex_Submit(BufferIndex(arguments, 0), QJGetInt32(arguments, 1), QJGetPtrOrInt(arguments, 2), 0,
                      -1);
}

// Leaves out the count check and CheckSubmit, and pads the arguments so that all three can be read
// whatever the count.
void F_Vertex_Submit_release(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  SetRealResult(result, -1);
  QJKZL_Vertex_Submit(BufferIndex(arguments, 0), QJGetInt32(arguments, 1), QJGetPtrOrInt(arguments, 2), 0,
                      -1);
}

// Two stages of checking: CheckSubmit covers the buffer and primitive type, then SubmitRange
// covers the offset. The prefix makes the shared messages name this function.
void F_Vertex_Submit_Ext_debug(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (argumentCount != 5) {
    QJError("vertex_submit_ext: Illegal argument count");
    return;
  }
  if (!CheckSubmit(arguments, "vertex_submit_ext:")) return;
  SubmitRange(arguments);
}

void F_Vertex_Submit_Ext_release(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<5> arguments(argumentCount, given);
  SetRealResult(result, -1);
  SubmitRange(arguments);
}

// Starts from 0 and not -1, so a script gets a usable number of vertices even after an error.
void F_Vertex_Get_Number_debug(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  SetRealResult(result, 0);
  if (argumentCount != 1) {
    QJError("vertex_get_number: Illegal argument count");
    return;
  }
  const Buffer_Vertex* buffer = GetBufferVertex(BufferIndex(given, 0));
  if (buffer == nullptr) {
    QJError("vertex_get_number: specified vertex buffer doesn't exists");
    return;
  }
  SetRealResult(result, buffer->m_NumVerts);
}

// Registered once and used in both modes, as it is not among the routines that get swapped.
void F_Vertex_Get_Buffer_Size(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  const Buffer_Vertex* buffer = GetBufferVertex(BufferIndex(arguments, 0));
  if (buffer == nullptr) {
    // The result is set before the error is raised, so it is in place even if raising ends the
    // call.
    SetRealResult(result, -1);
    QJError("Vertex Buffer index is out of range");
    return;
  }
  SetRealResult(result, buffer->m_Size);
}

// One script function with its two routines: the one that reports misuse and the one used when
// checking is off.
struct Variant {
  const char* name;
  TRoutine checking;
  TRoutine fast;
};

// Besides the two submits this also holds vertex_freeze. The names must match those registered
// below, since they are how the entries are found for replacement.
const Variant kSubmitVariants[] = {
    {"vertex_submit", F_Vertex_Submit_debug, F_Vertex_Submit_release},
    {"vertex_submit_ext", F_Vertex_Submit_Ext_debug, F_Vertex_Submit_Ext_release},
    {"vertex_freeze", F_Vertex_Freeze_debug, F_Vertex_Freeze_release},
};

}  // namespace

// Storage for the vertex buffers is set up before any function that uses it is registered. Every
// function with two variants starts out with its checking one, and Setup_VertexBufferFunctions can
// exchange them later.
void InitBufferVertexFunctions() {
  VertexBuffers_Init();
  Function_Add("vertex_create_buffer", F_Vertex_Create_Buffer_debug, 0, true);
  Function_Add("vertex_create_buffer_ext", F_Vertex_Create_Buffer_Ext_debug, 1, true);
  Function_Add("vertex_delete_buffer", F_Vertex_Delete_Buffer_debug, 1, true);
  Function_Add("vertex_begin", F_Vertex_Begin_debug, 2, true);
  Function_Add("vertex_end", F_Vertex_End_debug, 1, true);
  for (const VertexWriter& writer : VertexWriters())
    Function_Add(writer.name, writer.checking, writer.argumentCount, true);
  Function_Add("vertex_submit", F_Vertex_Submit_debug, 3, true);
  Function_Add("vertex_submit_ext", F_Vertex_Submit_Ext_debug, 5, true);
  Function_Add("vertex_freeze", F_Vertex_Freeze_debug, 1, true);
  Function_Add("vertex_get_number", F_Vertex_Get_Number_debug, 1, true);
  Function_Add("vertex_get_buffer_size", F_Vertex_Get_Buffer_Size, 1, true);
  Function_Add("vertex_create_buffer_from_buffer", F_Vertex_Create_Buffer_From_Buffer, 2, true);
  Function_Add("vertex_create_buffer_from_buffer_ext", F_Vertex_Create_Buffer_From_Buffer_Ext, 4, true);
  // This entry and the next give -1 where the others give a fixed number of arguments.
  Function_Add("vertex_update_buffer_from_buffer", F_Vertex_Update_Buffer_From_Buffer, -1, true);
  Function_Add("vertex_update_buffer_from_vertex", F_Vertex_Update_Buffer_From_Vertex, -1, true);
}

// Switches between checking and fast routines by name, so it has to run after
// InitBufferVertexFunctions has added those names. Functions with a single routine, such as
// vertex_begin, are not touched.
void Setup_VertexBufferFunctions(bool checking) {
  for (const VertexWriter& writer : VertexWriters()) {
    Function_Replace(writer.name, checking ? writer.checking : writer.fast);
    // Quick routines are set only along with the fast ones, so turning checking on does not
    // install a path around the checks.
    if (!checking) Function_SetQuick(writer.name, writer.quick);
  }
  for (const Variant& variant : kSubmitVariants)
    Function_Replace(variant.name, checking ? variant.checking : variant.fast);
}
