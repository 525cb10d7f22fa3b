// Decoding of encoded images held in memory into 8-bit RGBA pixels.
//
// Every decoder returns width x height x 4 bytes, rows from the top, each pixel
// R, G, B, A, and gives the size through two int pointers (-1, -1 on failure).
// Each format has a matching free operation. The asynchronous variants decode
// on a job worker and hand the pixels (a memory-manager block, null on failure)
// to a callback that takes ownership; the callback runs on the worker thread.
#pragma once

#include "Files/Graphics/Texture.h"

struct qjPNGFile;

// Global texture scale: above 1, decoders asked to apply it halve PNG images.
extern int g_TextureScale;

// The state used by ReadPNGFile (main thread only); null when none is held.
extern qjPNGFile* g_pPNGFile;

// Reports a failed decode through the size pointers (either may be null).
inline void FailDecode(int* width, int* height) {
  if (width) *width = -1;
  if (height) *height = -1;
}

// PNG ------------------------------------------------------------------------
bool ReadPNGFileHeader(const void* data, int size, int* width, int* height, bool unused);
// Pixels owned by g_pPNGFile; release with FreePNGFile. A later call drops the
// previous image and decodes its own data.
unsigned char* ReadPNGFile(const void* data, int size, int* width, int* height, bool applyScale);
// Decodes into the caller's buffer, which must hold width x height x 4 bytes
// of the size ReadPNGFileHeader reports.
unsigned char* ReadPNGFilePreallocated(const void* data, int size, int* width, int* height,
                                       unsigned char* buffer, bool applyScale);
unsigned char* ReadPNGFileCustomContext(qjPNGFile* state, const void* data, int size, int* width, int* height,
                                        bool applyScale);
void FreePNGFile();
void FreePNG(qjPNGFile* state, bool freeImage);

// JPEG -----------------------------------------------------------------------
bool ReadJPEGFileHeader(const void* data, int size, int* width, int* height, bool unused);
unsigned char* ReadJPEGFile(const void* data, int size, int* width, int* height, bool unused);
void FreeJPEGFile(void* pixels);

// GIF (first frame) -----------------------------------------------------------
bool ReadGIFFileHeader(const void* data, int size, int* width, int* height, bool unused);
// With `bleed`, transparent pixels take the colour of their opaque neighbours.
unsigned char* ReadGIFFile(const void* data, int size, int* width, int* height, bool unused, bool bleed);
void FreeGIFFile(void* pixels);
// False when a frame of the file claims more pixels than its compressed data
// could ever give; ReadGIFFile refuses such a file before allocating the frame.
bool GIFFramesFitTheirData(const void* data, int size);

// DDS (DXT5 and BC7 payloads; copied, not decoded) ----------------------------
bool ReadDDSFileHeader(const void* data, int size, int* width, int* height, int* mipCount,
                       eTextureFormat* format, bool unused, int* extra1 = nullptr, int* extra2 = nullptr);
// A copy of the payload that follows the header (its size is the data size
// less the header's); null when the header is refused.
unsigned char* ReadDDSFile(const void* data, int size, int* width, int* height, int* mipCount,
                           eTextureFormat* format, bool unused, int* extra1 = nullptr, int* extra2 = nullptr);
void FreeDDSFile(void* payload);

// The engine's QOI variant, plain ("fioq") or bzip2-packed ("2zoq") -----------
bool ReadQOIFFileHeader(const void* data, int size, int* width, int* height, bool unused);
unsigned char* ReadQOIFFile(const void* data, int size, int* width, int* height, bool unused);
// Decoding into a caller's buffer is not supported: always null.
unsigned char* ReadQOIFFilePreallocated(const void* data, int size, int* width, int* height,
                                        unsigned char* buffer, bool unused);
void FreeQOIFFile(void* pixels);

// Asynchronous variants ---------------------------------------------------------
// `token` is a task token the decode waits for (-1: none). True when queued.
typedef void (*ImageDecodedCallback)(char const* pixels, int width, int height, long user);
bool ReadPNGFileAsync(const void* data, int size, ImageDecodedCallback callback, long user, int token,
                      bool applyScale);
bool ReadJPEGFileAsync(const void* data, int size, ImageDecodedCallback callback, long user, int token,
                       bool applyScale);
bool ReadGIFFileAsync(const void* data, int size, ImageDecodedCallback callback, long user, int token,
                      bool applyScale);
bool ReadQOIFFileAsync(const void* data, int size, ImageDecodedCallback callback, long user, int token,
                       bool applyScale);

// Reductions --------------------------------------------------------------------
// Area reduction of 32-bit pixels; may run in place (dst == src).
void HalfTextureRGBA(int dstWidth, int dstHeight, void* dst, int srcWidth, int srcHeight, const void* src);
void HalfTextureRGB(int dstWidth, int dstHeight, void* dst, int srcWidth, int srcHeight, const void* src);
// Nearest-neighbour resize of 32-bit pixels.
void ScaleTexture(int dstWidth, int dstHeight, void* dst, int srcWidth, int srcHeight, const void* src);
