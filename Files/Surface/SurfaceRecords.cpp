// The surface records and their textures.
#include <map>

#include "Files/Code/ScriptError.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Surface/Surface.h"
#include "Files/Surface/SurfaceTargets.h"

bool g_createsurfacedepthbuffers = true;

namespace {

// Ordered by id, so freeing every record walks them in a fixed order.
std::map<int, RSurface> g_surfaces;
// Where the search for the next id starts. It only moves up until SurfaceRecords_Reset, so the id
// of a freed surface is not soon given to another.
int g_currSurfID = 0;

bool IsApplicationSurface(int id) { return id == g_ApplicationSurface; }

// Keeps the globals in step with the application surface's record, since the size getters answer
// from the globals for that surface.
void SetApplicationSize(int w, int h) {
  g_ApplicationWidth = w;
  g_ApplicationHeight = h;
}

void FreeTextures(RSurface& record) {
  // The ids are set to -1 after freeing, so calling this again on the same record frees nothing
  // twice.
  if (record.texture >= 0) GR_Texture_Free(record.texture);
  if (record.depthTexture >= 0) GR_Texture_Free(record.depthTexture);
  record.texture = -1;
  record.depthTexture = -1;
}

// A current target must not keep pointing at textures about to go.
void ResetIfCurrent(int id) {
  if (Surface_IsCurrentTarget(id)) QJKZL_surface_reset_target();
}

int NewRecordId() {
  int id = g_currSurfID;
  while (g_surfaces.count(id) != 0) ++id;
  g_currSurfID = id + 1;
  // Indexing the map inserts a record with default values; the textures and size are filled in by
  // CreateSurface.
  g_surfaces[id].id = id;
  return id;
}

}  // namespace

bool GR_Surface_Is_Format_Supported(int format) {
  // The second test is a range, so it depends on the order of the enum's values from R16F to
  // RGBA32F.
  return format == eTextureFormat_RGBA8 ||
         (format >= eTextureFormat_R16F && format <= eTextureFormat_RGBA32F);
}

namespace {

int CreateSurface(int w, int h, int id, eTextureFormat format, bool special) {
  // A negative id asks for a new record, while any other id must already have one: surfaces are
  // never made under an id chosen by the caller.
  if (id < 0) {
    id = NewRecordId();
  } else if (g_surfaces.count(id) == 0) {
    return -1;
  }
  const int colour = GR_Texture_Create_Empty(w, h, true, special, format);
  // Depth is tried only once the colour texture exists, so a failure here leaves at most the
  // colour texture to give back.
  const int depth = g_createsurfacedepthbuffers && colour >= 0
                        ? GR_Texture_Create_Empty(w, h, false, special, eTextureFormat_Depth)
                        : -1;
  // A surface gets every texture it was meant to have or none.
  if (colour < 0 || (g_createsurfacedepthbuffers && depth < 0)) {
    if (colour >= 0) GR_Texture_Free(colour);
    // The record goes even if it existed before the call, so after a failed resize the id no
    // longer names a surface.
    g_surfaces.erase(id);
    if (IsApplicationSurface(id)) SetApplicationSize(1, 1);
    return -1;
  }
  RSurface& record = g_surfaces[id];
  record.texture = colour;
  record.depthTexture = depth;
  record.width = w;
  record.height = h;
  // This applies when the application surface is remade under its id, as in a resize. On first
  // creation the id is not yet in g_ApplicationSurface, and the caller already has the size.
  if (IsApplicationSurface(id)) SetApplicationSize(w, h);
  return id;
}

}  // namespace

int GR_Surface_Create(int w, int h, int id, eTextureFormat format) {
  return CreateSurface(w, h, id, format, false);
}

int GR_Surface_Create_Special(int w, int h, int id, int kind) {
  const eTextureFormat format = kind == kSurfaceKindR8    ? eTextureFormat_R8
                                : kind == kSurfaceKindRG8 ? eTextureFormat_RG8
                                                          : eTextureFormat_None;
  return CreateSurface(w, h, id, format, true);
}

bool GR_Surface_Exists(int id) { return g_surfaces.count(id) != 0; }

// The map is ordered, so its last key is the highest id: with surfaces 0 and 3 the bound is 4,
// although 1 and 2 do not exist.
int GR_Surface_IdBound() { return g_surfaces.empty() ? 0 : g_surfaces.rbegin()->first + 1; }

// The pointer stays good while other surfaces come and go, as map nodes do not move, but not after
// this record is erased.
RSurface* GR_Surface_Get(int id) {
  auto found = g_surfaces.find(id);
  return found == g_surfaces.end() ? nullptr : &found->second;
}

int GR_Surface_Get_Width(int id) {
  // The application surface is answered first, without looking for its record.
  if (IsApplicationSurface(id)) return g_ApplicationWidth;
  const RSurface* record = GR_Surface_Get(id);
  return record != nullptr ? record->width : -1;
}

int GR_Surface_Get_Height(int id) {
  if (IsApplicationSurface(id)) return g_ApplicationHeight;
  const RSurface* record = GR_Surface_Get(id);
  return record != nullptr ? record->height : -1;
}

int GR_Surface_Get_Texture(int id) {
  const RSurface* record = GR_Surface_Get(id);
  return record != nullptr ? record->texture : -1;
}

int GR_Surface_Get_Texture_Depth(int id) {
  const RSurface* record = GR_Surface_Get(id);
  return record != nullptr ? record->depthTexture : -1;
}

bool GR_Surface_Has_Depth(int id) { return GR_Surface_Get_Texture_Depth(id) != -1; }

eTextureFormat GR_Surface_Get_Format(int id) {
  const int texture = GR_Surface_Get_Texture(id);
  if (texture < 0) return eTextureFormat_None;
  const int format = GR_Texture_Get_Format(texture);
  return format < 0 ? eTextureFormat_None : eTextureFormat(format);
}

bool GR_Surface_Resize(int id, int w, int h) {
  // Saved entries count as well as current targets, because a later reset would make the surface a
  // target again.
  if (FindActiveSurface(id)) {
    QJError(
        "Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
        "surface stack.");
    return false;
  }
  // The format must be read before the textures go, as it is asked of the colour texture.
  const eTextureFormat format = GR_Surface_Get_Format(id);
  GR_Texture_Free_Only(id);
  return GR_Surface_Create(w, h, id, format) >= 0;
}

bool GR_Texture_Free_Only(int id) {
  // Queued drawing may still use the textures that are about to be freed.
  Graphics::Flush();
  RSurface* record = GR_Surface_Get(id);
  if (record == nullptr) return false;
  ResetIfCurrent(id);
  FreeTextures(*record);
  record->width = record->height = 0;
  // The record becomes 0 x 0, but the application size becomes 1 x 1, so it never reads as zero
  // here.
  if (IsApplicationSurface(id)) SetApplicationSize(1, 1);
  return true;
}

void GR_Surface_Free(int id, bool force) {
  if (IsApplicationSurface(id) && !force) return;
  Graphics::Flush();
  RSurface* record = GR_Surface_Get(id);
  if (record == nullptr) return;
  // This has to come before the textures are freed and the record is erased, because the reset may
  // still flush and switch targets.
  ResetIfCurrent(id);
  FreeTextures(*record);
  g_surfaces.erase(id);
}

void GR_Surface_FreeAll() {
  for (auto& [id, record] : g_surfaces) {
    // The records stay in the map until the loop ends, so a reset during the walk does not disturb
    // the iteration.
    ResetIfCurrent(id);
    FreeTextures(record);
  }
  g_surfaces.clear();
  g_ApplicationSurface = kNoApplicationSurface;
}

int GR_Surface_Count() { return int(g_surfaces.size()); }

void SurfaceRecords_Reset() {
  // No target is reset here; Surface_Reset has already emptied the target slots.
  for (auto& [id, record] : g_surfaces) FreeTextures(record);
  g_surfaces.clear();
  g_currSurfID = 0;
  g_createsurfacedepthbuffers = true;
}
