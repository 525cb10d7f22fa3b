// The asynchronous road of a skeleton sprite (sprite_add_ext of a ".json"):
// its atlas and JSON texts are read (the save area at once, the bundle
// through its asynchronous read), parsed in the load manager's pass, its page
// images read the same way, and the sprite built from the request. Every
// callback looks its request up by id under the manager's mutex and frees
// what it was handed when the request is gone.
#pragma once

struct SSpriteLoadRequest;

// Starts reading both texts of the request's skeleton (pending count 2).
void SkeletonLoad_ReadTexts(SSpriteLoadRequest* request);
// Both texts in: the next state: 13 without both texts, 12 when the request
// names no sprite, 2 after a parse that gave data, else 13.
int SkeletonLoad_Parse(SSpriteLoadRequest* request);
// Starts reading every registered page image (pending count = pages).
void SkeletonLoad_ReadPages(SSpriteLoadRequest* request);

void SkeletonLoadAtlasFileFunc(char* data, int length, void* id);
void SkeletonLoadJSONFileFunc(char* data, int length, void* id);
void SkeletonLoadTextureFileFunc(char* data, int length, void* record);
