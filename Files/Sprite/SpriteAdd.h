// Sprites made while the game runs: from image files, "data:" texts and
// URLs, from raw pixels, as copies of other sprites. New sprites are appended
// to the table under "__newsprite<index>"; a failed add leaves the table as
// it was. Results that arrive later are posted as the "Image Loaded"
// asynchronous event (subtype 60) with "filename", "id", "http_status" and
// "status". Main thread only.
#pragma once

constexpr int kImageLoadedEvent = 60;

// The file or "data:" text loaded into a new sprite; -1 (nothing added) when
// it cannot be found or decoded. A URL answers its new, still empty slot at
// once; the image arrives through the HTTP layer (without it the download
// fails as an unreachable host does: the event reports "status" -1).
int Sprite_Add(const char* name, int frames, bool precise, bool removeBackground, bool smooth, bool fourth,
               int xorigin, int yorigin, bool placeholderOnFailure);
// Loads into an existing slot (a sprite is made in an empty one); false when
// the index is outside the table, the file is missing or undecodable, and
// for a URL, whose image comes later.
bool Sprite_Replace(int index, const char* name, int frames, bool precise, bool removeBackground, bool smooth,
                    bool fourth, int xorigin, int yorigin);
// The slot of a sprite whose image is loaded for the event: a missing file
// posts "status" -3 and answers -1; a file posts 0 once its sprite is built
// or -5 when it cannot be decoded (the slot stays, empty). A frame count
// below 1 loads one frame. Until sprite load requests run on the load
// manager's jobs, files decode here on the main thread; a URL add fails as
// its failed fetch does ("status" -4).
int Sprite_Add_Async(const char* name, int frames, int xorigin, int yorigin, bool prefetch);
// A sprite of raw RGBA pixels cut into frames; -1 when they give none.
int Sprite_Add_BIN(void* pixels, int width, int height, int frames, bool precise, bool smooth, int xorigin,
                   int yorigin);
// A copy with its own CPU frames, textures and entries (frames on the data
// file's pages are read back); -1 for a missing sprite.
int Sprite_Duplicate(int index);
// The destination (made in an empty slot) becomes a copy of the source;
// false when either index is outside the table or the source is missing.
bool Sprite_Assign(int destination, int source);
