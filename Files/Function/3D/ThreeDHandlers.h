// Handlers of the "3D.." group, one declaration per registered routine, and
// the matrix-array helpers the matrix files share.
#pragma once

#include "Files/Base/qjMatrix.h"
#include "Files/Code/RValue.h"

// Gives the script runtime one call shape for the whole group: a handler takes its arguments as an
// RValue array with a count and writes its answer into `result`. A matrix travels as a script
// array of 16 elements. The stack handlers test it with IsMatrixArray before ReadMatrixArray,
// which does not check the length itself, and SetMatrixResult makes the way back. The matrix stack
// handlers share one static array and a top index, so what one of them does depends on the calls
// before it.
class CInstance;

// One macro keeps the declarations identical, so a change to the handler signature is made here
// and in the definitions. It is undefined at the end of the header, which keeps the name from
// leaking into files that include it.
#define THREED_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int count, RValue* arguments)

// A script array of 16 elements read into a matrix: reals as they are, any
// other kind through the value-to-real conversion, then single precision.
// The caller has checked the length.
void ReadMatrixArray(const RValue& array, qjMatrix* out);
// Whether the value is an array with storage for 16 elements.
bool IsMatrixArray(const RValue& value);
// result becomes a new array of the matrix's 16 floats.
void SetMatrixResult(RValue& result, const qjMatrix& matrix);

// Matrices.
THREED_BUILTIN(F_D3DGetMatrix);
THREED_BUILTIN(F_D3DSetMatrix);
THREED_BUILTIN(F_D3DBuildMatrixIdentity);
THREED_BUILTIN(F_D3DBuildMatrix);
THREED_BUILTIN(F_D3DBuildMatrixLookat);
THREED_BUILTIN(F_D3DBuildMatrixProjOrtho);
THREED_BUILTIN(F_D3DBuildMatrixProjPersp);
THREED_BUILTIN(F_D3DBuildMatrixProjPerspFov);
THREED_BUILTIN(F_D3DMatrixMultiply);
THREED_BUILTIN(F_D3DMatrixTransformVertex);
THREED_BUILTIN(F_D3DMatrixInverse);
// Without an argument it duplicates the top; with a matrix it stores that matrix multiplied by the
// current top. The index rises last, after the checks, so a call that raises leaves the stack as
// it was. With the top at 49 a push still fits and makes it 50; at 50 it raises.
THREED_BUILTIN(F_D3DMatrixStackPush);
// Lowers the index and leaves the dropped entry in place. At top 0 it resets the base to the
// identity instead of raising, so one pop too many also discards a matrix that was set on the
// base.
THREED_BUILTIN(F_D3DMatrixStackPop);
// Overwrites the top entry without multiplying and without changing the depth. It needs exactly
// one argument, an array that holds 16 elements.
THREED_BUILTIN(F_D3DMatrixStackSet);
// Sets the index to 0 and the base to the identity. Higher entries keep their old contents, which
// is harmless because a push writes an entry before the index reaches it.
THREED_BUILTIN(F_D3DMatrixStackClear);
// Answers a new array, so changes a script makes to it do not reach the stack.
THREED_BUILTIN(F_D3DMatrixStackTop);
// Answers the real 1.0 or 0.0 from the index alone: a base changed by the set handler still counts
// as empty.
THREED_BUILTIN(F_D3DMatrixStackIsEmpty);
// Does the same reset as the clear handler, for C++ callers that have no script arguments to pass.
void MatrixStack_Reset();

// Lights.
THREED_BUILTIN(F_D3DSetLighting);
THREED_BUILTIN(F_D3DGetLighting);
THREED_BUILTIN(F_D3DLightSetAmbient);
THREED_BUILTIN(F_D3DLightGetAmbient);
THREED_BUILTIN(F_D3DLightDefineDirection);
THREED_BUILTIN(F_D3DLightDefinePoint);
THREED_BUILTIN(F_D3DLightEnable);
THREED_BUILTIN(F_D3DLightGet);
void Lights_Reset();

// Render-state setters.
THREED_BUILTIN(F_GPUSetBlendEnable);
THREED_BUILTIN(F_GPUSetBlendMode);
THREED_BUILTIN(F_GPUSetBlendModeExt);
THREED_BUILTIN(F_GPUSetBlendModeExtSepAlpha);
THREED_BUILTIN(F_GPUSetBlendEquation);
THREED_BUILTIN(F_GPUSetBlendEquationSepAlpha);
THREED_BUILTIN(F_GPUSetColourWriteEnable);
THREED_BUILTIN(F_GPUSetAlphaTestEnable);
THREED_BUILTIN(F_GPUSetAlphaTestRef);
THREED_BUILTIN(F_GPUSetZTestEnable);
THREED_BUILTIN(F_GPUSetZFunc);
THREED_BUILTIN(F_GPUSetZWriteEnable);
THREED_BUILTIN(F_GPUSetCullmode);
THREED_BUILTIN(F_GPUSetFog);
THREED_BUILTIN(F_GPUSetStencilTestEnable);
THREED_BUILTIN(F_GPUSetStencilFunc);
THREED_BUILTIN(F_GPUSetStencilRef);
THREED_BUILTIN(F_GPUSetStencilReadMask);
THREED_BUILTIN(F_GPUSetStencilWriteMask);
THREED_BUILTIN(F_GPUSetStencilFail);
THREED_BUILTIN(F_GPUSetStencilDepthFail);
THREED_BUILTIN(F_GPUSetStencilPass);
THREED_BUILTIN(F_GPUSetDepth);
THREED_BUILTIN(F_GPUSetSpriteCull);
THREED_BUILTIN(F_GPUSetScissor);
THREED_BUILTIN(F_GPUPushState);
THREED_BUILTIN(F_GPUPopState);

// Sampler-state setters.
THREED_BUILTIN(F_GPUSetTexFilter);
THREED_BUILTIN(F_GPUSetTexFilterExt);
THREED_BUILTIN(F_GPUSetTexRepeat);
THREED_BUILTIN(F_GPUSetTexRepeatExt);
THREED_BUILTIN(F_GPUSetTexMipFilter);
THREED_BUILTIN(F_GPUSetTexMipFilterExt);
THREED_BUILTIN(F_GPUSetTexMipBias);
THREED_BUILTIN(F_GPUSetTexMipBiasExt);
THREED_BUILTIN(F_GPUSetTexMinMip);
THREED_BUILTIN(F_GPUSetTexMinMipExt);
THREED_BUILTIN(F_GPUSetTexMaxMip);
THREED_BUILTIN(F_GPUSetTexMaxMipExt);
THREED_BUILTIN(F_GPUSetTexMaxAniso);
THREED_BUILTIN(F_GPUSetTexMaxAnisoExt);
THREED_BUILTIN(F_GPUSetTexMipEnable);
THREED_BUILTIN(F_GPUSetTexMipEnableExt);

// Render-state getters.
THREED_BUILTIN(F_GPUGetBlendEnable);
THREED_BUILTIN(F_GPUGetBlendMode);
THREED_BUILTIN(F_GPUGetBlendModeExt);
THREED_BUILTIN(F_GPUGetBlendModeExtSepAlpha);
THREED_BUILTIN(F_GPUGetBlendModeSrc);
THREED_BUILTIN(F_GPUGetBlendModeDest);
THREED_BUILTIN(F_GPUGetBlendModeSrcAlpha);
THREED_BUILTIN(F_GPUGetBlendModeDestAlpha);
THREED_BUILTIN(F_GPUGetBlendEquation);
THREED_BUILTIN(F_GPUGetBlendEquationSepAlpha);
THREED_BUILTIN(F_GPUGetColourWriteEnable);
THREED_BUILTIN(F_GPUGetAlphaTestEnable);
THREED_BUILTIN(F_GPUGetAlphaTestRef);
THREED_BUILTIN(F_GPUGetZTestEnable);
THREED_BUILTIN(F_GPUGetZWriteEnable);
THREED_BUILTIN(F_GPUGetZFunc);
THREED_BUILTIN(F_GPUGetCullmode);
THREED_BUILTIN(F_GPUGetFog);
THREED_BUILTIN(F_GPUGetStencilTestEnable);
THREED_BUILTIN(F_GPUGetStencilFunc);
THREED_BUILTIN(F_GPUGetStencilRef);
THREED_BUILTIN(F_GPUGetStencilReadMask);
THREED_BUILTIN(F_GPUGetStencilWriteMask);
THREED_BUILTIN(F_GPUGetStencilFail);
THREED_BUILTIN(F_GPUGetStencilDepthFail);
THREED_BUILTIN(F_GPUGetStencilPass);
THREED_BUILTIN(F_GPUGetDepth);
THREED_BUILTIN(F_GPUGetSpriteCull);
THREED_BUILTIN(F_GPUGetScissor);

// Sampler-state getters.
THREED_BUILTIN(F_GPUGetTexFilter);
THREED_BUILTIN(F_GPUGetTexFilterExt);
THREED_BUILTIN(F_GPUGetTexRepeat);
THREED_BUILTIN(F_GPUGetTexRepeatExt);
THREED_BUILTIN(F_GPUGetTexMipFilter);
THREED_BUILTIN(F_GPUGetTexMipEnable);
THREED_BUILTIN(F_GPUGetTexMaxAniso);
THREED_BUILTIN(F_GPUGetTexMipBias);
THREED_BUILTIN(F_GPUGetTexMinMip);
THREED_BUILTIN(F_GPUGetTexMaxMip);
THREED_BUILTIN(F_GPUGetTexMipFilterExt);
THREED_BUILTIN(F_GPUGetTexMipEnableExt);
THREED_BUILTIN(F_GPUGetTexMipBiasExt);
THREED_BUILTIN(F_GPUGetTexMinMipExt);
THREED_BUILTIN(F_GPUGetTexMaxMipExt);
THREED_BUILTIN(F_GPUGetTexMaxAnisoExt);

// Flushes and the state map.
THREED_BUILTIN(F_Quja_DrawFlush);
THREED_BUILTIN(F_Quja_DrawTextureFlush);
THREED_BUILTIN(F_GPUGetState);
THREED_BUILTIN(F_GPUSetState);

#undef THREED_BUILTIN
