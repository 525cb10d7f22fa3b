// The global texture scale later loads shrink their images by, and where a
// texture-page entry lies on its page.
#include "Files/Function/Graphics/TextureUVBuiltins.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayBuild.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/TextureTable.h"

namespace {

constexpr int kUVCount = 8;
constexpr double kWholePage[kUVCount] = {0, 0, 1, 1, 0, 0, 1, 1};

// The first count of the eight values (a font's UVs are the first four).
void SetRealsResult(RValue& result, const double* values, int count) {
  FREE_RValue(&result);
  CreateArray(&result, count, values[0], values[1], values[2], values[3], values[4], values[5], values[6],
              values[7]);
}

void F_TextureGlobalScale(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  PaddedArguments<1> padded(argumentCount, arguments);
  const int scale = QJGetInt32(padded, 0);
  if (scale <= 0 || (scale & (scale - 1)) != 0) {
    QJError("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
    return;
  }
  g_TextureScale = scale;
}

// A texture id or an entry handle; only entries handed out by the texture
// table are read, any other number gives the whole page.
void F_TextureGetUVs(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  PaddedArguments<1> padded(argumentCount, arguments);
  SetPageEntryUVsResult(result, GR_Texture_HandleEntry(int64_t(QJGetPtrOrInt(padded, 0))), kUVCount);
}

}  // namespace

void SetPageEntryUVsResult(RValue& result, const QJTPageEntry* entry, int count) {
  const TextureTableEntry* page =
      entry != nullptr ? GR_Texture_Get(entry->tp, false, false, false, true) : nullptr;
  if (page == nullptr || page->width <= 0 || page->height <= 0) {
    SetRealsResult(result, kWholePage, count);
    return;
  }
  const float u = 1.0f / float(page->width), v = 1.0f / float(page->height);
  const double values[kUVCount] = {double(float(entry->x) * u),
                                   double(float(entry->y) * v),
                                   double(float(entry->x + entry->w) * u),
                                   double(float(entry->y + entry->h) * v),
                                   double(entry->XOffset),
                                   double(entry->YOffset),
                                   double(entry->CropWidth) / double(entry->ow),
                                   double(entry->CropHeight) / double(entry->oh)};
  SetRealsResult(result, values, count);
}

void InstallTextureUVFunctions() {
  Function_Replace("texture_global_scale", F_TextureGlobalScale);
  Function_Replace("texture_get_uvs", F_TextureGetUVs);
}
