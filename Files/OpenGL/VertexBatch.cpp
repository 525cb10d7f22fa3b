#include "Files/OpenGL/VertexBatch.h"

#include <cassert>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/QuadLane.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Texture.h"
#include "Files/OpenGL/BuiltinShaders.h"
#include "Files/OpenGL/GLClearedDepth.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/VertexFormats.h"
#include "Files/Support/Support_Various.h"

int g_numVertexBatches = 0;

namespace {

uint8_t* SrcVerts = nullptr;
int g_sizeSrcVerts = 0;
int g_maxSrcVerts = 0;
// The count lives in the quad lane, which adds to it without a call.
int& g_CurrentVertexCount = g_QuadLane.count;
int g_LastPrimType = -1;
void* g_pLastTexture = nullptr;
int g_LastVertexFormat = 0;
int g_LastVertexSize = 1;
int g_LastBatchStart = 0;

constexpr int kLargestJoinGap = 3;

uint8_t* VertexAt(int index) { return SrcVerts + size_t(index) * size_t(g_LastVertexSize); }

void CopyVertex(int to, int from) { std::memcpy(VertexAt(to), VertexAt(from), size_t(g_LastVertexSize)); }

// Fills the gap in front of the last joined strip with degenerate vertices,
// so strips drawn as one render exactly like separate ones. It can only run
// once the strip's vertices are written.
void JoinToPreviousStrip() {
  const int s = g_LastBatchStart;
  if (g_LastPrimType != kPrimTriangleStrip || s <= 0) return;
  CopyVertex(s, s - 1);
  if ((s & 1) == 0) {
    CopyVertex(s + 1, s + 2);
  } else {
    CopyVertex(s + 1, s + 3);
    CopyVertex(s + 2, s + 3);
  }
  g_LastBatchStart = 0;
}

bool MustFlushBefore(int type, void* texture, int format, int count) {
  if (type != g_LastPrimType || texture != g_pLastTexture || format != g_LastVertexFormat) return true;
  if (type == kPrimLineStrip || type == kPrimTriangleFan) return true;  // never merged
  if (g_CurrentVertexCount + count > g_maxSrcVerts - kLargestJoinGap) return true;
  if (g_States.AnyDirty() != 0) return true;
  return Shader_Dirty();
}

void GrowTo(size_t required) {
  if (required <= size_t(g_sizeSrcVerts)) return;
  const size_t grown = NextPowerOfTwo(static_cast<uint32_t>(required));
  SrcVerts = static_cast<uint8_t*>(QJ_MEM_REALLOC(SrcVerts, grown));
  g_sizeSrcVerts = static_cast<int>(grown);
  g_maxSrcVerts = g_sizeSrcVerts / g_LastVertexSize;
}

void LogErrorAfter(const char* step) {
  const GLenum error = g_GL.GetError();
  if (error != GL_NO_ERROR) GraphicsLog("OpenGL Error: Graphics::Flush(%s): 0x%04X\n", step, error);
}

// Attribute data is a client address or, with an array buffer bound, an
// offset into it (base null): integer arithmetic serves both.
const void* AttribAddress(const uint8_t* base, int offset) {
  return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + uintptr_t(offset));
}

void BindBuiltinLayout(const GLSLShader* shader, const uint8_t* data, int format) {
  const bool normal = format != kLayoutColour && format != kLayoutTextured;
  const int colourOffset = normal ? 24 : 12;
  const int uvOffset = normal ? 28 : 16;
  const GLsizei stride = format;
  auto point = [&](int location, GLint components, GLenum type, GLboolean normalised, int offset) {
    if (location != -1)
      g_GL.VertexAttribPointer(location, components, type, normalised, stride, AttribAddress(data, offset));
  };
  point(shader->attributes[kA_Position], 3, GL_FLOAT, GL_FALSE, 0);
  point(shader->attributes[kA_Colour], 4, GL_UNSIGNED_BYTE, GL_TRUE, colourOffset);
  if (format != kLayoutColour) point(shader->attributes[kA_TextureCoord], 2, GL_FLOAT, GL_FALSE, uvOffset);
  if (normal) point(shader->attributes[kA_Normal], 3, GL_FLOAT, GL_FALSE, 12);
}

// The AND of the colours of a run of layout-24 vertices: 0xFFFFFFFF when
// every vertex is opaque white, alpha byte 0xFF when every vertex is opaque.
// Four colours a step with no branch per vertex (a flush of a large batch
// reads every one); between blocks it stops once `wanted`'s bits are no
// longer all set, so the answer is exact only for the bits `wanted` holds.
uint32_t ColoursAnded(const uint8_t* data, int first, int count, uint32_t wanted) {
  constexpr size_t kColourOffset = 12;
  constexpr int kBlock = 64;
  const uint8_t* colour = data + size_t(first) * kLayoutTextured + kColourOffset;
  const auto at = [&colour](size_t vertex) {
    uint32_t value;
    std::memcpy(&value, colour + vertex * kLayoutTextured, sizeof value);
    return value;
  };
  uint32_t all = 0xFFFFFFFFu;
  int i = 0;
  while (i < count && (all & wanted) == wanted) {
    const int end = count - i < kBlock ? count : i + kBlock;
    uint32_t a0 = all, a1 = all, a2 = all, a3 = all;
    for (; i + 4 <= end; i += 4, colour += 4 * kLayoutTextured) {
      a0 &= at(0);
      a1 &= at(1);
      a2 &= at(2);
      a3 &= at(3);
    }
    for (; i < end; ++i, colour += kLayoutTextured) a0 &= at(0);
    all = a0 & a1 & a2 & a3;
  }
  return all;
}

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu, kAlphaBits = 0xFF000000u;

// The built-in program multiplies the texel by the vertex colour: with both
// alphas 255 every fragment has alpha 1, which a blend that writes such a
// source as it is (GL_BlendWritesOpaqueSourceAsIs) leaves unchanged. Drawn
// without blending, the pixels are the same and the driver need not read
// the target for each fragment. Asked before the vertices are read.
bool MayDrawOpaque(const Texture* texture) {
  return texture != nullptr && (texture->m_Flags & kTexFlag_Opaque) != 0 && GL_BlendWritesOpaqueSourceAsIs();
}

int BuiltinAttributeOfUsage(const GLSLShader* shader, int usage) {
  switch (usage) {
    case kUsagePosition:
      return shader->attributes[kA_Position];
    case kUsageColour:
      return shader->attributes[kA_Colour];
    case kUsageNormal:
      return shader->attributes[kA_Normal];
    case kUsageTexCoord:
      return shader->attributes[kA_TextureCoord];
    default:
      return -1;
  }
}

void BindScriptFormat(const GLSLShader* shader, const uint8_t* data, const GLVertexFormat* format) {
  if (format->native == nullptr) return;
  auto point = [&](int location, int element) {
    const GLNativeElement& native = format->native[element];
    g_GL.VertexAttribPointer(location, native.components, native.type, native.normalised ? GL_TRUE : GL_FALSE,
                             format->byteSize, AttribAddress(data, format->elements[element].offset));
  };
  if (shader->declaredCount > 0) {
    for (int a = 0; a < shader->declaredCount; ++a) {
      const GLSLAttribute& attribute = shader->declared[a];
      if (attribute.location == -1) continue;
      for (int e = 0; e < format->elementCount; ++e) {
        if (format->elements[e].usage != attribute.usage ||
            format->native[e].usageIndex != attribute.usageIndex)
          continue;
        point(attribute.location, e);
        break;
      }
    }
    return;
  }
  // Last to first, so the first element of a usage is the one left bound.
  for (int e = format->elementCount - 1; e >= 0; --e) {
    const int location = BuiltinAttributeOfUsage(shader, format->elements[e].usage);
    if (location != -1) point(location, e);
  }
}

}  // namespace

unsigned VertexBatch_GLMode(int type) {
  switch (type) {
    case kPrimPointList:
      return GL_POINTS;
    case kPrimLineList:
      return GL_LINES;
    case kPrimLineStrip:
      return GL_LINE_STRIP;
    case kPrimTriangleStrip:
      return GL_TRIANGLE_STRIP;
    case kPrimTriangleFan:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}

void* VertexBatch_AllocVerts(int type, void* texture, int format, int count) {
  QuadLane_Close();
  const int cur = g_CurrentVertexCount;
  int extra = cur;
  if (MustFlushBefore(type, texture, format, count)) {
    VertexBatch_Flush();
    g_LastPrimType = type;
    g_pLastTexture = texture;
    g_LastVertexFormat = format;
    g_LastVertexSize = VertexFormats_Size(format);
    if (SrcVerts == nullptr) {
      // Room for the largest request callers make, so ordinary frames never
      // split a batch for space.
      SrcVerts = static_cast<uint8_t*>(QJ_MEM_ALLOC(kMaxDynamicVertexSpace));
      g_sizeSrcVerts = kMaxDynamicVertexSpace;
    }
    g_maxSrcVerts = g_sizeSrcVerts / g_LastVertexSize;
    // Size the buffer so that a batch that had to split would have fitted.
    extra = (cur + count > g_maxSrcVerts && cur + count <= kMaxDynamicVertexCount) ? cur : 0;
  }
  if (g_LastPrimType == kPrimTriangleStrip) {
    JoinToPreviousStrip();
    const int n = g_CurrentVertexCount;
    if (n > 0) {
      // The next strip starts on an even vertex, which keeps its winding.
      const int gap = 2 + (n & 1);
      g_LastBatchStart = n;
      g_CurrentVertexCount = n + gap;
      extra += gap;
    }
  }
  GrowTo(size_t(extra + count) * size_t(g_LastVertexSize));
  void* room = VertexAt(g_CurrentVertexCount);
  g_CurrentVertexCount += count;
  return room;
}

void VertexBatch_FreeVerts(int count) {
  assert((g_CurrentVertexCount - count) >= 0 && "(g_CurrentVertexCount-_FreeCount)>=0");
  if (count > g_CurrentVertexCount) count = g_CurrentVertexCount;
  g_CurrentVertexCount -= count;
}

void VertexBatch_Flush() {
  QuadLane_Close();
  if (g_LastPrimType >= 0) {
    JoinToPreviousStrip();
    LogErrorAfter("1");
    const int stage = g_DefaultTextureStage;
    if (stage >= 0) Graphics::SetTexture(stage, g_pLastTexture);
    LogErrorAfter("2");
    if (g_CurrentVertexCount > 0) {
      _DrawArray(g_LastPrimType, g_CurrentVertexCount, 0, SrcVerts, g_LastVertexFormat);
    }
    LogErrorAfter("3");
    g_LastPrimType = -1;
    g_CurrentVertexCount = 0;
    g_LastBatchStart = 0;
    ++g_numVertexBatches;
  }
  // After the draw: a state change made while the batch was open affects only
  // the vertices requested after it.
  g_States.Flush();
  Shader_Commit();
  g_DefaultTextureStage = Shader_DefaultTextureStage();
  // A program made active after the last matrix change has not seen it.
  if (GLSLShader* active = Shader_Active()) SetTransformUniforms(active);
}

void VertexBatch_ForgetTexture(void* texture) {
  if (g_pLastTexture == texture) {
    g_pLastTexture = nullptr;
    QuadLane_Close();
  }
}

void VertexBatch_OpenQuadLane() {
  // Never onto dirty states: g_States closes the lane when a state turns
  // dirty, and only then.
  if (g_LastPrimType != kPrimTriangleList || g_LastVertexFormat != kQuadLaneVertexSize || Shader_Dirty() ||
      g_States.AnyDirty() != 0 || SrcVerts == nullptr) {
    QuadLane_Close();
    return;
  }
  g_QuadLane.vertices = SrcVerts;
  g_QuadLane.texture = g_pLastTexture;
  g_QuadLane.limit = g_maxSrcVerts - kLargestJoinGap;
}

void VertexBatch_Reset() {
  QuadLane_Close();
  g_LastPrimType = -1;
  g_CurrentVertexCount = 0;
  g_LastBatchStart = 0;
}

void VertexBatch_DrawArrayEx(int type, int count, const void* data, int format) {
  if (count <= 0 || data == nullptr) return;
  VertexBatch_Flush();
  _DrawArray(type, count, 0, data, format);
}

void _DrawArray(int type, int count, int first, const void* data, int format) {
  // Into a target nobody reads, or from pixels never drawn: dropped.
  const int stage = g_DefaultTextureStage;
  Texture* texture = stage >= 0 && stage < kTextureStages ? _pLastTexture[stage] : nullptr;
  if (!GLUnread_DrawGoesAhead(texture)) return;
  const GLenum mode = VertexBatch_GLMode(type);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The built-in program drawing from client memory (a vertex buffer's draw
  // has no bytes here): one pass over its colours says whether every vertex
  // is opaque white (the program without the colour multiply) and whether
  // every one is opaque (the blend skipped on an opaque texture).
  const bool builtinTextured = format == kLayoutTextured && bytes != nullptr && Shader_Active() == nullptr;
  const bool mayDrawOpaque = builtinTextured && MayDrawOpaque(texture);
  const bool mayDrawWhite = builtinTextured && BuiltinShaders_WhiteProgramApplies();
  const uint32_t colours = mayDrawOpaque  ? ColoursAnded(bytes, first, count, kAlphaBits)
                           : mayDrawWhite ? ColoursAnded(bytes, first, count, kOpaqueWhite)
                                          : 0;
  const GLSLShader* shader = StartShaderBlock(format, colours == kOpaqueWhite);
  if (shader == nullptr) return;
  if ((format & kScriptFormatBit) != 0) {
    const GLVertexFormat* script = VertexFormats_Find(format);
    if (script != nullptr) BindScriptFormat(shader, bytes, script);
  } else {
    BindBuiltinLayout(shader, bytes, format);
  }
  const bool unblended = mayDrawOpaque && (colours & kAlphaBits) == kAlphaBits;
  if (GL_DrawMayWriteDepthOrStencil()) GLClearedDepth_Forget();
  if (unblended) GL_SetBlendEnabled(false);
  g_GL.DrawArrays(mode, first, count);
  if (unblended) GL_SetBlendEnabled(true);
  EndShaderBlock();
}

VertexBuffer::~VertexBuffer() {
  if (m_name != 0 && GLFunctions_Ready()) g_GL.DeleteBuffers(1, &m_name);
}

bool VertexBuffer::Init(int format, int vertexCount, int flags) {
  m_format = format;
  m_vertexSize = VertexFormats_Size(format);
  m_vertexCount = vertexCount;
  m_flags = flags;
  // No context (a back end without OpenGL): nothing to make a buffer in.
  if (!g_SupportVBOs || !GLFunctions_Ready()) return false;
  if (m_name != 0) g_GL.DeleteBuffers(1, &m_name);
  m_name = 0;
  g_GL.GenBuffers(1, &m_name);
  return true;
}

void VertexBuffer::UpdateFromBuffer(const void* data, int bytes) {
  if (!g_SupportVBOs || m_name == 0) return;
  constexpr int kUpdatedOften = 2;
  g_GL.BindBuffer(GL_ARRAY_BUFFER, m_name);
  g_GL.BufferData(GL_ARRAY_BUFFER, bytes, data,
                  (m_flags & kUpdatedOften) != 0 ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  g_GL.BindBuffer(GL_ARRAY_BUFFER, 0);
}

bool VertexBuffer::IsValid() const { return g_SupportVBOs && m_name != 0; }

void VertexBatch_DrawArrayFromVB(int type, int count, int byteOffset, int format, void* texture,
                                 const VertexBuffer* vb) {
  if (count <= 0 || vb == nullptr || vb->Name() == 0) return;
  VertexBatch_Flush();
  if (g_DefaultTextureStage >= 0) Graphics::SetTexture(g_DefaultTextureStage, texture);
  g_GL.BindBuffer(GL_ARRAY_BUFFER, vb->Name());
  // Attribute offsets are taken from the start of the buffer; the first
  // vertex comes from the byte offset.
  _DrawArray(type, count, byteOffset / VertexFormats_Size(format), nullptr, format);
  g_GL.BindBuffer(GL_ARRAY_BUFFER, 0);
}

int VertexBatch_CurrentVertexCount() { return g_CurrentVertexCount; }
int VertexBatch_OpenType() { return g_LastPrimType; }
int VertexBatch_Capacity() { return g_sizeSrcVerts; }

void VertexBatch_FreeAll() {
  QJ_MEM_FREE(SrcVerts);
  SrcVerts = nullptr;
  g_sizeSrcVerts = g_maxSrcVerts = 0;
  g_LastVertexFormat = 0;
  g_LastVertexSize = 1;
  g_pLastTexture = nullptr;
  g_numVertexBatches = 0;
  VertexBatch_Reset();
}
