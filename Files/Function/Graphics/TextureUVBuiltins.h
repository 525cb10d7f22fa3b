// texture_global_scale and texture_get_uvs.
#pragma once

struct QJTPageEntry;
struct RValue;

// result becomes the first `count` (4 or 8) of the entry's place on its
// page: left, top, right and bottom as parts of the page, the trim offsets
// and the cropped parts of the untrimmed size; [0, 0, 1, 1, 0, 0, 1, 1]
// when there is no entry or its page is not there.
void SetPageEntryUVsResult(RValue& result, const QJTPageEntry* entry, int count);

// Binds both handlers to the names InitGraphicFunctions has registered.
void InstallTextureUVFunctions();
