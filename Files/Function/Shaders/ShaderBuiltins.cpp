/*
 * Connects script calls about shaders, uniforms and texture stages to the shader manager and the
 * graphics back end. A handler pads its arguments where a fixed count is expected, reads and
 * checks them, then passes plain values on. The uniform setters convert their input first and call
 * Shader_CommitForUniforms just before the upload, so that the value lands in the selected program
 * and not in the one active before. Selection is shared state: scripts, compiled code and room
 * drawing all go through the QJKZL_ functions, and g_NextActiveUserShader tells which shader is
 * pending. InitShaderFunctions must run before scripts can find the names or layers can use the
 * hooks.
 */
#include "Files/Function/Shaders/ShaderBuiltins.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Shader/ShaderTable.h"

namespace {

using NoCheck = bool (*)(int);
// A 4x4 matrix, the unit in which the matrix setters count their values.
constexpr int kMatrixFloats = 16;

// A shader argument in [0, total) (the reader raises otherwise); false when
// it is not, also when the error was suppressed.
bool ShaderArgument(RValue* arguments, int index, int& id) {
  id = QJGetRef(arguments, index, REFTYPE_SHADER, g_ShaderTotal, nullptr);
  return id >= 0 && id < g_ShaderTotal;
}

// Frees the old value before writing, so it can be called twice on one result, as the lookups do:
// first the default, then the real answer.
void SetReal(RValue& result, double value) {
  FREE_RValue(&result);
  RValue_SetReal(&result, value);
}

// The array argument with at least one element, or null after the error.
RefDynamicArrayOfRValue* ArrayArgument(RValue* arguments, int index) {
  if (arguments[index].Kind() != VALUE_ARRAY || arguments[index].pRefArray == nullptr) {
    QJError("Illegal argument type");
    return nullptr;
  }
  RefDynamicArrayOfRValue* array = arguments[index].pRefArray;
  if (array->m_length <= 0) {
    QJError("Illegal array count");
    return nullptr;
  }
  return array;
}

// A script texture value: -1 (none), a texture id, or a page-entry handle
// handed out by the texture table. Any other number is not a texture and is
// never read as an address.
enum class TextureValue { None, Resolved, UnresolvedEntry };

// Tries the value as a texture id first and as a page-entry handle second. entry is non-null only
// for Resolved. UnresolvedEntry means that the handle is known but its texture page can't be had
// at present; callers treat this differently from None.
TextureValue ResolveTexture(RValue* arguments, int index, TextureTableEntry*& entry) {
  entry = nullptr;
  const intptr_t value = QJGetPtrOrInt(arguments, index);
  if (value == -1) return TextureValue::None;
  // The range test must come before the cast. On a 64-bit build a value of 4294967301 would
  // otherwise be cut down to 5 and pass for texture 5.
  if (value >= INT_MIN && value <= INT_MAX && GR_Texture_Exists(int(value), false, false, false, true)) {
    entry = GR_Texture_Get(int(value), false, false, false, true);
    return entry != nullptr ? TextureValue::Resolved : TextureValue::None;
  }
  // Looks the full-width value up among the handles that were given out; a null answer means the
  // number is no handle, so it is dropped without being dereferenced.
  const QJTPageEntry* page = GR_Texture_HandleEntry(int64_t(value));
  if (page == nullptr) return TextureValue::None;
  if (!GR_Texture_Exists(page->tp, false, false, false, true)) return TextureValue::UnresolvedEntry;
  entry = GR_Texture_Get(page->tp, false, false, false, true);
  return entry != nullptr ? TextureValue::Resolved : TextureValue::UnresolvedEntry;
}

// Common end of the script setters and the compiled-code setters. values must hold four numbers,
// because all four are passed on whatever the count.
void SetUniformValues(int argumentCount, const int handle, const double* values, bool integers) {
  Shader_CommitForUniforms();
  // The handle is not a component: with a handle and three values argumentCount is 4 and n is 3.
  const int n = argumentCount - 1;
  if (integers) {
    Shader_Set_Uniform_I(handle, n, values[0], values[1], values[2], values[3]);
  } else {
    Shader_Set_Uniform_F(handle, n, values[0], values[1], values[2], values[3]);
  }
}

void F_Shader_Set(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  // The typed null means that no range checker is given. The range is judged in QJKZL_shader_set
  // instead, which has to accept -1 as "no shader".
  QJKZL_shader_set(QJGetRef(arguments, 0, REFTYPE_SHADER, static_cast<NoCheck>(nullptr), true));
}

void F_Shader_Get_Name(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  FREE_RValue(&result);
  // Set before the argument is checked, so a bad shader id leaves undefined and not an old value.
  RValue_SetUndefined(&result);
  int id;
  if (!ShaderArgument(arguments, 0, id)) return;
  QJCreateString(&result, Shader_Name(id));
}

void F_Shader_Reset(RValue&, CInstance*, CInstance*, int, RValue*) { QJKZL_shader_reset(); }

void F_Shader_Current(RValue& result, CInstance*, CInstance*, int, RValue*) {
  const int index = QJKZL_shader_current();
  FREE_RValue(&result);
  // Scripts get a plain -1 when no shader is selected, otherwise a typed shader reference that the
  // other built-ins accept.
  if (index < 0) {
    RValue_SetReal(&result, -1.0);
  } else {
    RValue_SetRef(&result, REFTYPE_SHADER, index);
  }
}

// A lookup by name in the shader's program (-1 when absent); an empty slot
// answers -1, as for an unknown name.
void LookUpByName(RValue& result, int argumentCount, RValue* given, int (*lookUp)(int, const char*)) {
  PaddedArguments<2> arguments(argumentCount, given);
  SetReal(result, -1.0);
  int id;
  if (!ShaderArgument(arguments, 0, id)) return;
  const char* name = QJGetString(arguments, 1);
  const Shader* shader = GetShader(id);
  // The lookup wants the program index held by the shader, not the shader id that the script
  // passed.
  if (shader != nullptr) SetReal(result, lookUp(shader->programIndex, name));
}

void F_Shader_Get_Uniform(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  LookUpByName(result, argumentCount, given, Shader_Get_Uniform_Handle);
}

void F_Shader_Get_Sampler_Index(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  LookUpByName(result, argumentCount, given, Shader_Get_Sampler_Index);
}

// The handle, then up to four values read as reals (absent ones are 0).
void SetUniformFromArguments(int argumentCount, RValue* arguments, bool integers) {
  // These setters are registered with a variable argument count and get the raw array without
  // padding, so nothing may be read at or past argumentCount.
  if (argumentCount < 1) return;
  const int handle = QJGetInt32(arguments, 0);
  double values[4];
  // Argument 0 is the handle, hence the shift by one. A call with handle, 0.5 and 0.25 has
  // argumentCount 3, stores 0.5, 0.25, 0, 0 and later sends a component count of 2.
  for (int i = 0; i < 4; ++i) values[i] = i + 1 < argumentCount ? QJGetReal(arguments, i + 1) : 0.0;
  SetUniformValues(argumentCount, handle, values, integers);
}

void F_Shader_Set_Uniform_I(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetUniformFromArguments(argumentCount, arguments, true);
}

void F_Shader_Set_Uniform_F(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetUniformFromArguments(argumentCount, arguments, false);
}

void F_Shader_Set_Uniform_I_Array(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const int handle = QJGetInt32(arguments, 0);
  RefDynamicArrayOfRValue* array = ArrayArgument(arguments, 1);
  if (array == nullptr) return;
  std::vector<int> values(size_t(array->m_length));
  // All elements are converted before the commit below, so an array refused by ArrayArgument
  // causes no flush or shader change.
  for (int i = 0; i < array->m_length; ++i) values[size_t(i)] = QJGetInt32(array->m_Array, i);
  Shader_CommitForUniforms();
  Shader_Set_Uniform_IA(handle, array->m_length, values.data());
}

// The values are followed by four zeros, so a partial last element reads zeros.
void SetFloatArray(int handle, std::vector<float>& values, int count) {
  // Six values meant for a vec4 array become ten floats, so the second vec4 reads two values and
  // two zeros. The count passed on stays 6; the padding is only there to be read over.
  values.resize(size_t(count) + 4, 0.0f);
  Shader_CommitForUniforms();
  Shader_Set_Uniform_FA(handle, count, values.data());
}

void F_Shader_Set_Uniform_F_Array(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const int handle = QJGetInt32(arguments, 0);
  RefDynamicArrayOfRValue* array = ArrayArgument(arguments, 1);
  if (array == nullptr) return;
  std::vector<float> values(size_t(array->m_length));
  for (int i = 0; i < array->m_length; ++i) values[size_t(i)] = QJGetFloat(array->m_Array, i);
  SetFloatArray(handle, values, array->m_length);
}

void F_Shader_Set_Uniform_F_Buffer(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<4> arguments(argumentCount, given);
  const int handle = QJGetInt32(arguments, 0);
  // No checker is passed for the buffer reference either; the null test on GetIBuffer decides
  // whether the index is valid.
  const int index = QJGetRef(arguments, 1, REFTYPE_BUFFER, static_cast<NoCheck>(nullptr), true);
  IBuffer* buffer = GetIBuffer(index);
  if (buffer == nullptr) {
    QJError("Illegal Buffer Index %d", index);
    return;
  }
  const int offset = QJGetInt32(arguments, 2);
  if (offset < 0) {
    QJError("Illegal Buffer Offset %d", offset);
    return;
  }
  // The offset is in bytes, the count in floats of 4 bytes. In a buffer of 16 bytes, offset 4 with
  // count 3 ends at 16 and passes; count 4 would end at 20 and is refused. The check must precede
  // the allocation, which is sized by the count.
  const int count = QJGetInt32(arguments, 3);
  // In 64 bits: offset + count x 4 must not wrap past the check.
  if (count <= 0 || int64_t(offset) + int64_t(count) * 4 > int64_t(buffer->Size())) {
    QJError("Illegal Buffer Count %d. Trying to read outside of the buffer.", count);
    return;
  }
  std::vector<float> values(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    BufferScalar scalar;
    // Peeks at explicit byte positions: offset 4 and count 3 read at 4, 8 and 12.
    buffer->PeekScalar(offset + 4 * i, eBuffer_F32, scalar);
    values[size_t(i)] = float(scalar.real);
  }
  SetFloatArray(handle, values, count);
}

void F_Shader_Set_Uniform_Matrix(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  const int handle = QJGetInt32(arguments, 0);
  Shader_CommitForUniforms();
  float world[kMatrixFloats];
  // The script passes only the handle; the matrix is whatever world transform is set at the time
  // of the call, so later changes to it are not followed.
  Graphics::GetMatrix(eMatrix_World, world);
  Shader_Set_Uniform_Matrix_N(handle, 1, world);
}

void F_Shader_Set_Uniform_Matrix_Array(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  const int handle = QJGetInt32(arguments, 0);
  if (arguments[1].Kind() != VALUE_ARRAY || arguments[1].pRefArray == nullptr) {
    QJError("Illegal argument type");
    return;
  }
  const RefDynamicArrayOfRValue* array = arguments[1].pRefArray;
  // Whole matrices only: 40 elements give 2 matrices and the last 8 are ignored, while 15 elements
  // give 0 and raise the count error.
  const int matrices = array->m_length / kMatrixFloats;
  if (matrices <= 0) {
    QJError("Illegal array count");
    return;
  }
  std::vector<float> values(size_t(matrices) * kMatrixFloats);
  // The loop runs over values, whose size is a multiple of 16 and at most the array length, so it
  // can't pass the end of the array.
  for (size_t i = 0; i < values.size(); ++i) values[i] = QJGetFloat(array->m_Array, int(i));
  Shader_CommitForUniforms();
  Shader_Set_Uniform_Matrix_N(handle, matrices, values.data());
}

void F_Shader_Is_Compiled(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  int id;
  if (!ShaderArgument(arguments, 0, id)) return;
  const Shader* shader = GetShader(id);
  // A shader counts as compiled when its slot is filled and no error text was kept for it; an
  // empty slot answers 0.
  SetReal(result, shader != nullptr && shader->errorText == nullptr ? 1.0 : 0.0);
}

void F_Shaders_Are_Supported(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetReal(result, Graphics::ShadersSupported() ? 1.0 : 0.0);
}

void F_Shader_Set_Texture(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  // A typed reference is turned away before the flush, so a refused call leaves both batch and
  // stage as they were.
  if (arguments[1].Kind() == VALUE_REF) {
    QJError("texture_set_stage argument 2 incorrect type (ref) expecting a Number or Pointer");
    return;
  }
  // Geometry already in the batch was queued for the texture bound now, so it has to be drawn
  // before the stage changes.
  Graphics::Flush();
  TextureTableEntry* entry = nullptr;
  const TextureValue texture = ResolveTexture(arguments, 1, entry);
  const int stage = QJGetInt32(arguments, 0);
  // None clears the stage. UnresolvedEntry matches neither branch, so the stage keeps the texture
  // it had.
  if (texture == TextureValue::Resolved) {
    Graphics::SetTexture(stage, entry->texture);
  } else if (texture == TextureValue::None) {
    Graphics::SetTexture(stage, nullptr);
  }
}

void TexelSize(RValue& result, RValue* arguments, bool wide) {
  // 1.0 is the answer for no texture and for an entry whose page can't be had. Otherwise the
  // inverse size stored with the page is returned, so a width of 1024 would give 1/1024.
  SetReal(result, 1.0);
  TextureTableEntry* entry = nullptr;
  if (ResolveTexture(arguments, 0, entry) != TextureValue::Resolved) return;
  SetReal(result, wide ? entry->inverseTextureWidth : entry->inverseTextureHeight);
}

void F_Texture_Get_Texel_Width(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  TexelSize(result, arguments, true);
}

void F_Texture_Get_Texel_Height(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  TexelSize(result, arguments, false);
}

}  // namespace

// Accepts -1 and the range 0 to g_ShaderTotal - 1. If GetShader gives null for an index in range,
// the effect is the same as for -1, since null is what clears the selection.
void QJKZL_shader_set(int index) {
  if (index == -1) {
    Shader_SetAndCommit(nullptr);
    return;
  }
  if (index < 0 || index >= g_ShaderTotal) {
    QJError("Illegal shader handle");
    return;
  }
  Shader_SetAndCommit(GetShader(index));
}

void QJKZL_shader_reset() { Shader_ResetAndCommit(); }

int QJKZL_shader_current() {
  const Shader* pending = g_NextActiveUserShader;
  // The pending shader must still be the one the table holds at its index. If the slot is empty or
  // holds another shader, the answer is -1, so no index is given out that would lead to a
  // different shader.
  if (pending == nullptr || GetShader(pending->index) != pending) return -1;
  return pending->index;
}

void QJKZL_shader_set_uniform_i(int argumentCount, RValue* arguments) {
  if (argumentCount < 1) return;
  double values[4] = {};
  // Reads the values with the direct conversions, not the argument readers of the script path.
  // Slot i - 1 skips the handle, and values past the fourth are not read. A double holds any
  // 32-bit integer exactly, so both kinds can share the array.
  for (int i = 1; i < argumentCount && i <= 4; ++i) values[i - 1] = INT32_RValue(&arguments[i]);
  SetUniformValues(argumentCount, INT32_RValue(&arguments[0]), values, true);
}

void QJKZL_shader_set_uniform_f(int argumentCount, RValue* arguments) {
  if (argumentCount < 1) return;
  double values[4] = {};
  for (int i = 1; i < argumentCount && i <= 4; ++i) values[i - 1] = REAL_RValue_Ex(&arguments[i]);
  SetUniformValues(argumentCount, INT32_RValue(&arguments[0]), values, false);
}

void InitShaderFunctions() {
  // Layer shaders go through the same selection as scripts.
  RoomDraw_Hooks().setShader = QJKZL_shader_set;
  // Both hooks are needed as a pair: a layer that sets its shader through the first has to be able
  // to undo it through the second.
  RoomDraw_Hooks().resetShader = QJKZL_shader_reset;
  Function_Add("shader_set", F_Shader_Set, 1, true);
  Function_Add("shader_get_name", F_Shader_Get_Name, 1, true);
  Function_Add("shader_reset", F_Shader_Reset, 1, true);
  Function_Add("shader_current", F_Shader_Current, 0, true);
  Function_Add("shader_get_uniform", F_Shader_Get_Uniform, 2, true);
  Function_Add("shader_get_sampler_index", F_Shader_Get_Sampler_Index, 2, true);
  // A count of -1 registers a variable number of arguments, which lets one name set one to four
  // components. The array, buffer and matrix forms have fixed counts.
  Function_Add("shader_set_uniform_i", F_Shader_Set_Uniform_I, -1, true);
  Function_Add("shader_set_uniform_i_array", F_Shader_Set_Uniform_I_Array, 2, true);
  Function_Add("shader_set_uniform_f", F_Shader_Set_Uniform_F, -1, true);
  Function_Add("shader_set_uniform_f_array", F_Shader_Set_Uniform_F_Array, 2, true);
  Function_Add("shader_set_uniform_f_buffer", F_Shader_Set_Uniform_F_Buffer, 4, true);
  Function_Add("shader_set_uniform_matrix", F_Shader_Set_Uniform_Matrix, 1, true);
  Function_Add("shader_set_uniform_matrix_array", F_Shader_Set_Uniform_Matrix_Array, 2, true);
  Function_Add("shader_is_compiled", F_Shader_Is_Compiled, 1, true);
  Function_Add("shaders_are_supported", F_Shaders_Are_Supported, 0, true);
  Function_Add("texture_set_stage", F_Shader_Set_Texture, 2, true);
  Function_Add("texture_get_texel_width", F_Texture_Get_Texel_Width, 1, true);
  Function_Add("texture_get_texel_height", F_Texture_Get_Texel_Height, 1, true);
}
