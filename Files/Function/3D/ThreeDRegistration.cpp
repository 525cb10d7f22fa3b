// The "3D.." group's registration list: 127 names in a fixed order (compiled
// scripts find built-ins by name, the data file's indices follow this order),
// aliases included. Registered counts are as scripts know them; the handlers
// test the counts they really take.
#include "Files/Function/3D/ThreeDBuiltins.h"
#include "Files/Function/3D/ThreeDHandlers.h"
#include "Files/Function/Common/BuiltinNameTable.h"
#include "Files/Graphics/DrawColour.h"

namespace {

constexpr BuiltinName kMatrixNames[] = {
    {"matrix_get", F_D3DGetMatrix, 1},
    {"matrix_set", F_D3DSetMatrix, 2},
    {"matrix_build_identity", F_D3DBuildMatrixIdentity, 0},
    {"matrix_build", F_D3DBuildMatrix, 9},
    {"matrix_build_lookat", F_D3DBuildMatrixLookat, 9},
    {"matrix_build_projection_ortho", F_D3DBuildMatrixProjOrtho, 4},
    {"matrix_build_projection_perspective", F_D3DBuildMatrixProjPersp, 4},
    {"matrix_build_projection_perspective_fov", F_D3DBuildMatrixProjPerspFov, 4},
    {"matrix_multiply", F_D3DMatrixMultiply, 2},
    {"matrix_transform_vertex", F_D3DMatrixTransformVertex, 4},
    {"matrix_inverse", F_D3DMatrixInverse, 1},
    {"matrix_stack_push", F_D3DMatrixStackPush, 0},
    {"matrix_stack_pop", F_D3DMatrixStackPop, 0},
    {"matrix_stack_set", F_D3DMatrixStackSet, 1},
    {"matrix_stack_clear", F_D3DMatrixStackClear, 0},
    {"matrix_stack_top", F_D3DMatrixStackTop, 0},
    {"matrix_stack_is_empty", F_D3DMatrixStackIsEmpty, 0},
};

constexpr BuiltinName kLightNames[] = {
    {"draw_set_lighting", F_D3DSetLighting, 1},
    {"draw_get_lighting", F_D3DGetLighting, 0},
    {"draw_light_define_ambient", F_D3DLightSetAmbient, 1},
    {"draw_light_get_ambient", F_D3DLightGetAmbient, 0},
    {"draw_light_define_direction", F_D3DLightDefineDirection, 5},
    {"draw_light_define_point", F_D3DLightDefinePoint, 6},
    {"draw_light_enable", F_D3DLightEnable, 2},
    {"draw_light_get", F_D3DLightGet, 1},
};

constexpr BuiltinName kSetterNames[] = {
    {"gpu_set_blendenable", F_GPUSetBlendEnable, 1},
    {"gpu_set_blendmode", F_GPUSetBlendMode, 1},
    {"gpu_set_blendmode_ext", F_GPUSetBlendModeExt, -1},
    {"gpu_set_blendmode_ext_sepalpha", F_GPUSetBlendModeExtSepAlpha, -1},
    {"gpu_set_blendequation", F_GPUSetBlendEquation, 1},
    {"gpu_set_blendequation_sepalpha", F_GPUSetBlendEquationSepAlpha, 1},
    {"gpu_set_colorwriteenable", F_GPUSetColourWriteEnable, -1},
    {"gpu_set_colourwriteenable", F_GPUSetColourWriteEnable, -1},
    {"gpu_set_alphatestenable", F_GPUSetAlphaTestEnable, 1},
    {"gpu_set_alphatestref", F_GPUSetAlphaTestRef, 1},
    {"gpu_set_ztestenable", F_GPUSetZTestEnable, 1},
    {"gpu_set_zfunc", F_GPUSetZFunc, 1},
    {"gpu_set_zwriteenable", F_GPUSetZWriteEnable, 1},
    {"gpu_set_cullmode", F_GPUSetCullmode, 1},
    {"gpu_set_fog", F_GPUSetFog, -1},
    {"gpu_set_stencil_enable", F_GPUSetStencilTestEnable, 1},
    {"gpu_set_stencil_func", F_GPUSetStencilFunc, 1},
    {"gpu_set_stencil_ref", F_GPUSetStencilRef, 1},
    {"gpu_set_stencil_read_mask", F_GPUSetStencilReadMask, 1},
    {"gpu_set_stencil_write_mask", F_GPUSetStencilWriteMask, 1},
    {"gpu_set_stencil_fail", F_GPUSetStencilFail, 1},
    {"gpu_set_stencil_depth_fail", F_GPUSetStencilDepthFail, 1},
    {"gpu_set_stencil_pass", F_GPUSetStencilPass, 1},
    {"gpu_set_texfilter", F_GPUSetTexFilter, 1},
    {"gpu_set_tex_filter", F_GPUSetTexFilter, 1},
    {"gpu_set_texfilter_ext", F_GPUSetTexFilterExt, 2},
    {"gpu_set_tex_filter_ext", F_GPUSetTexFilterExt, 2},
    {"gpu_set_texrepeat", F_GPUSetTexRepeat, 1},
    {"gpu_set_tex_repeat", F_GPUSetTexRepeat, 1},
    {"gpu_set_texrepeat_ext", F_GPUSetTexRepeatExt, 2},
    {"gpu_set_tex_repeat_ext", F_GPUSetTexRepeatExt, 2},
    {"gpu_set_tex_mip_filter", F_GPUSetTexMipFilter, 1},
    {"gpu_set_tex_mip_filter_ext", F_GPUSetTexMipFilterExt, 2},
    {"gpu_set_tex_mip_bias", F_GPUSetTexMipBias, 1},
    {"gpu_set_tex_mip_bias_ext", F_GPUSetTexMipBiasExt, 2},
    {"gpu_set_tex_min_mip", F_GPUSetTexMinMip, 1},
    {"gpu_set_tex_min_mip_ext", F_GPUSetTexMinMipExt, 2},
    {"gpu_set_tex_max_mip", F_GPUSetTexMaxMip, 1},
    {"gpu_set_tex_max_mip_ext", F_GPUSetTexMaxMipExt, 2},
    {"gpu_set_tex_max_aniso", F_GPUSetTexMaxAniso, 1},
    {"gpu_set_tex_max_aniso_ext", F_GPUSetTexMaxAnisoExt, 2},
    {"gpu_set_tex_mip_enable", F_GPUSetTexMipEnable, 1},
    {"gpu_set_tex_mip_enable_ext", F_GPUSetTexMipEnableExt, 2},
    {"gpu_set_depth", F_GPUSetDepth, 1},
    {"gpu_set_sprite_cull", F_GPUSetSpriteCull, 1},
    {"gpu_set_scissor", F_GPUSetScissor, -1},
    {"gpu_push_state", F_GPUPushState, 0},
    {"gpu_pop_state", F_GPUPopState, 0},
};

constexpr BuiltinName kGetterNames[] = {
    {"gpu_get_blendenable", F_GPUGetBlendEnable, 0},
    {"gpu_get_blendmode", F_GPUGetBlendMode, 0},
    {"gpu_get_blendmode_ext", F_GPUGetBlendModeExt, 0},
    {"gpu_get_blendmode_ext_sepalpha", F_GPUGetBlendModeExtSepAlpha, 0},
    {"gpu_get_blendmode_src", F_GPUGetBlendModeSrc, 0},
    {"gpu_get_blendmode_dest", F_GPUGetBlendModeDest, 0},
    {"gpu_get_blendmode_srcalpha", F_GPUGetBlendModeSrcAlpha, 0},
    {"gpu_get_blendmode_destalpha", F_GPUGetBlendModeDestAlpha, 0},
    {"gpu_get_blendequation", F_GPUGetBlendEquation, 0},
    {"gpu_get_blendequation_sepalpha", F_GPUGetBlendEquationSepAlpha, 0},
    {"gpu_get_colorwriteenable", F_GPUGetColourWriteEnable, 0},
    {"gpu_get_colourwriteenable", F_GPUGetColourWriteEnable, 0},
    {"gpu_get_alphatestenable", F_GPUGetAlphaTestEnable, 0},
    {"gpu_get_alphatestref", F_GPUGetAlphaTestRef, 0},
    {"gpu_get_ztestenable", F_GPUGetZTestEnable, 0},
    {"gpu_get_zwriteenable", F_GPUGetZWriteEnable, 0},
    {"gpu_get_zfunc", F_GPUGetZFunc, 0},
    {"gpu_get_cullmode", F_GPUGetCullmode, 0},
    {"gpu_get_fog", F_GPUGetFog, 0},
    {"gpu_get_stencil_enable", F_GPUGetStencilTestEnable, 0},
    {"gpu_get_stencil_func", F_GPUGetStencilFunc, 0},
    {"gpu_get_stencil_ref", F_GPUGetStencilRef, 0},
    {"gpu_get_stencil_read_mask", F_GPUGetStencilReadMask, 0},
    {"gpu_get_stencil_write_mask", F_GPUGetStencilWriteMask, 0},
    {"gpu_get_stencil_fail", F_GPUGetStencilFail, 0},
    {"gpu_get_stencil_depth_fail", F_GPUGetStencilDepthFail, 0},
    {"gpu_get_stencil_pass", F_GPUGetStencilPass, 0},
    {"gpu_get_texfilter", F_GPUGetTexFilter, 0},
    {"gpu_get_tex_filter", F_GPUGetTexFilter, 0},
    {"gpu_get_texfilter_ext", F_GPUGetTexFilterExt, 1},
    {"gpu_get_tex_filter_ext", F_GPUGetTexFilterExt, 1},
    {"gpu_get_texrepeat", F_GPUGetTexRepeat, 0},
    {"gpu_get_tex_repeat", F_GPUGetTexRepeat, 0},
    {"gpu_get_texrepeat_ext", F_GPUGetTexRepeatExt, 1},
    {"gpu_get_tex_repeat_ext", F_GPUGetTexRepeatExt, 1},
    {"gpu_get_tex_mip_filter", F_GPUGetTexMipFilter, 0},
    {"gpu_get_tex_mip_enable", F_GPUGetTexMipEnable, 0},
    {"gpu_get_tex_max_aniso", F_GPUGetTexMaxAniso, 1},
    {"gpu_get_tex_mip_bias", F_GPUGetTexMipBias, 0},
    {"gpu_get_tex_min_mip", F_GPUGetTexMinMip, 0},
    {"gpu_get_tex_max_mip", F_GPUGetTexMaxMip, 0},
    {"gpu_get_tex_mip_filter_ext", F_GPUGetTexMipFilterExt, 1},
    {"gpu_get_tex_mip_enable_ext", F_GPUGetTexMipEnableExt, 1},
    {"gpu_get_tex_mip_bias_ext", F_GPUGetTexMipBiasExt, 1},
    {"gpu_get_tex_min_mip_ext", F_GPUGetTexMinMipExt, 1},
    {"gpu_get_tex_max_mip_ext", F_GPUGetTexMaxMipExt, 1},
    {"gpu_get_tex_max_aniso_ext", F_GPUGetTexMaxAnisoExt, 2},
    {"gpu_get_depth", F_GPUGetDepth, 0},
    {"gpu_get_sprite_cull", F_GPUGetSpriteCull, 0},
    {"gpu_get_scissor", F_GPUGetScissor, 0},
};

constexpr BuiltinName kFlushAndMapNames[] = {
    {"draw_flush", F_Quja_DrawFlush, 0},
    {"draw_texture_flush", F_Quja_DrawTextureFlush, 0},
    {"gpu_get_state", F_GPUGetState, 0},
    {"gpu_set_state", F_GPUSetState, 1},
};

}  // namespace

void Init3DFunctions() {
  RegisterBuiltinNames(kMatrixNames);
  RegisterBuiltinNames(kLightNames);
  RegisterBuiltinNames(kSetterNames);
  RegisterBuiltinNames(kGetterNames);
  RegisterBuiltinNames(kFlushAndMapNames);
  Draw_Color = 0xFFFFFFFFu;
  MatrixStack_Reset();
}

void ThreeDBuiltins_Reset() {
  MatrixStack_Reset();
  Lights_Reset();
}
