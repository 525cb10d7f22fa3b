/*
 * Tells the batch how many bytes a vertex takes and turns a script format's elements into the
 * types, component counts and usage indices that OpenGL's attribute pointers need. Built-in ids
 * carry their own size, while script ids go through one installed lookup.
 */
#include "Files/OpenGL/VertexFormats.h"

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsLog.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/ShaderManager.h"

namespace {

// Stands in when no lookup is installed, so g_formatLookup can be called without a null test.
GLVertexFormat* NoScriptFormats(int) { return nullptr; }

GLVertexFormatLookup g_formatLookup = NoScriptFormats;

}  // namespace

void VertexFormats_SetLookup(GLVertexFormatLookup lookup) {
  g_formatLookup = lookup != nullptr ? lookup : NoScriptFormats;
}

GLVertexFormat* VertexFormats_Find(int id) {
  if ((id & kScriptFormatBit) == 0) return nullptr;
  return g_formatLookup(id);
}

int VertexFormats_Size(int id) {
  int size = id;
  if ((id & kScriptFormatBit) != 0) {
    const GLVertexFormat* format = VertexFormats_Find(id);
    size = format != nullptr ? format->byteSize : 0;
  }
  // Vertex counts and first vertices are divided by the size: a format
  // without one (unknown, or with no elements) counts single bytes.
  if (size > 0) return size;
  GraphicsLog("Invalid vertex format: 0x%x\n", id);
  return 1;
}

void CreateNativeVertexFormat(GLVertexFormat* format) {
  if (format == nullptr) return;
  // Drops the array of an earlier call, so `native` must be null or come from the memory manager.
  FreeVertexFormat(format);
  format->native = static_cast<GLNativeElement*>(
      QJ_MEM_ALLOC_ZERO(sizeof(GLNativeElement) * (format->elementCount > 0 ? format->elementCount : 1)));
  // One counter per usage up to kUsageTexCoord and a last one shared by all other usages. Two
  // texture coordinate elements get usageIndex 0 and 1.
  int usageCounts[kUsageTexCoord + 2] = {};
  for (int i = 0; i < format->elementCount; ++i) {
    const GLVertexElement& element = format->elements[i];
    GLNativeElement& native = format->native[i];
    native.type = GL_FLOAT;
    native.components = 4;
    native.normalised = false;
    // Types 1 to 4 are themselves the float count; the rest keep four components.
    if (element.type >= 1 && element.type <= 4) native.components = element.type;
    if (element.type == 5 || element.type == 6) {
      native.type = GL_UNSIGNED_BYTE;
      native.normalised = element.type == 5;
    }
    const int usage =
        element.usage >= 0 && element.usage <= kUsageTexCoord ? element.usage : kUsageTexCoord + 1;
    native.usageIndex = usageCounts[usage]++;
  }
}

void FreeVertexFormat(GLVertexFormat* format) {
  if (format == nullptr) return;
  QJ_MEM_FREE(format->native);
  format->native = nullptr;
}
