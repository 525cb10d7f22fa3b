// Sprites added with their image read or downloaded and decoded on jobs
// (sprite_add_ext): each add queues a sprite load request on the load
// manager, which builds the sprite on the main thread and posts the Image
// Loaded event (subtype 60) with the outcome.
#pragma once

class HTTP_REQ_CONTEXT;
struct SSpriteLoadRequest;

// The new slot (named at once) of a sprite whose image comes later; -1, with
// the event's "status" -3, for a file in neither the save area nor the
// bundle, and -1 with -4 when the load cannot start. Afterwards the event
// reports 0 (built), -2 (the slot was deleted, replaced or assigned
// meanwhile), -4 (the download failed; "http_status" says how), -5 (not a
// PNG, GIF, QOI or JPEG image, or one that does not decode) or -6. A frame
// count below 1 loads one frame; the strip is cut into frames of width /
// frames columns, each trimmed to its visible pixels. With `prefetch` the
// decoded pixels fill the texture at once.
int Sprite_Add_Async(const char* name, int frames, int xorigin, int yorigin, bool prefetch);

// The request's file arrived (a read's callback; `id` is the request id):
// decoding starts; no data fails the fetch. Data for a request no longer
// queued is freed.
void SpriteAddAsyncLoadFunc(char* data, int length, void* id);
// Starts the decoder the file's first bytes ask for; an unknown image or a
// decoder that cannot start fails the decode. Under the manager's mutex.
void SpriteAddAsyncKickOffDecompression(SSpriteLoadRequest* request);
// On a job: the decoded strip, trimmed into the request's frame entries and
// box. Pixels for a request no longer queued are freed.
void SpriteAddAsyncDecompressAsyncFunc(const char* pixels, int width, int height, long id);
// Download completion of a URL add (the HTTP record's process callback):
// hands the bytes to the request or fails its fetch; posts nothing itself.
int ASYNCFunc_SpriteAddAsync(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex);
void ASYNCFunc_SpriteAddAsyncCleanup(HTTP_REQ_CONTEXT* context);
