// Sprites made while the game runs: from image files, "data:" texts and
// URLs, from raw pixels, as copies of other sprites. New sprites are appended
// to the table under "__newsprite<index>"; a failed add leaves the table as
// it was. Results that arrive later are posted as the "Image Loaded"
// asynchronous event (subtype 60) with "filename", "id", "http_status" and
// "status". Main thread only.
#pragma once

class HTTP_REQ_CONTEXT;

constexpr int kImageLoadedEvent = 60;

// "status" values of the Image Loaded event.
enum : int {
  kImageLoaded = 0,
  kImageNoData = -1,  // a download brought nothing
  kImageCancelled = -2,
  kImageNotFound = -3,
  kImageNotFetched = -4,  // the load could not start or its data not be fetched
  kImageUndecodable = -5,
  kImageNotBuilt = -6,
};

// Posts the Image Loaded event: "filename", "id" (-1: no sprite made),
// "http_status" (0 for a local file) and "status".
void Sprite_PostImageLoaded(const char* name, int id, int httpStatus, int status);

// The file or "data:" text loaded into a new sprite; -1 (nothing added) when
// it cannot be found or decoded. A URL answers its new, still empty slot at
// once and downloads the image into it; the event reports the download
// ("status" 0 when data came, -1 when none). Without the HTTP status 200 or
// with undecodable data the slot stays empty, unless the last flag asks
// for the placeholder image then.
int Sprite_Add(const char* name, int frames, bool precise, bool removeBackground, bool smooth, bool fourth,
               int xorigin, int yorigin, bool placeholderOnFailure);
// Loads into an existing slot (a sprite is made in an empty one); false when
// the index is outside the table, the file is missing or undecodable, and
// for a URL, whose image comes later. Loads still on their way into the slot
// are ended first.
bool Sprite_Replace(int index, const char* name, int frames, bool precise, bool removeBackground, bool smooth,
                    bool fourth, int xorigin, int yorigin);
// Download completion of Sprite_Add and Sprite_Replace (the HTTP record's
// process callback; answers the event subtype) and the clean-up of its user
// record. A slot replaced, assigned or deleted since keeps what it holds.
int ASYNCFunc_SpriteAdd(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex);
void ASYNCFunc_SpriteCleanup(HTTP_REQ_CONTEXT* context);
// As ASYNCFunc_SpriteAdd with the HTTP status 200; otherwise the slot gets
// the placeholder image and the event carries no map.
int ASYNCFunc_SpriteAddOrCreatePlaceholder(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex);
// The placeholder image (a filled circle on 64 x 64) drawn into a slot; the
// index, or -1 when it cannot be drawn. Drawing needs a surface, so the
// surface layer installs the maker (null: none).
using SpriteSlotMaker = int (*)(int index);
void Sprite_SetPlaceholderMaker(SpriteSlotMaker maker);
int Sprite_CreatePlaceholder(int index);
// As Sprite_Add and Sprite_Replace for files only (no URL, no "data:"),
// loaded with background removal and the alpha taken from the image.
int Sprite_Add_Alpha(const char* name, int frames, bool precise, bool fourth, int xorigin, int yorigin);
bool Sprite_Replace_Alpha(int index, const char* name, int frames, bool precise, bool fourth, int xorigin,
                          int yorigin);
// A sprite of raw RGBA pixels cut into frames; -1 when they give none.
int Sprite_Add_BIN(void* pixels, int width, int height, int frames, bool precise, bool smooth, int xorigin,
                   int yorigin);
// A copy with its own CPU frames, textures and entries (frames on the data
// file's pages are read back); -1 for a missing sprite.
int Sprite_Duplicate(int index);
// The destination (made in an empty slot) becomes a copy of the source, its
// pending loads ended; false when either index is outside the table or the
// source is missing.
bool Sprite_Assign(int destination, int source);
// The source's frames appended to the destination's, its pending loads ended
// so a late load cannot overwrite the merge; false when either is missing.
bool Sprite_Merge(int destination, int source);
