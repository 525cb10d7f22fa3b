// Creating a texture's OpenGL object from what it holds: the encoded file
// (decoded here by the image decoders, or handed in already decoded), its
// CPU pixels, or nothing (a render target re-created after a flush), and
// building mip chains on the CPU.
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFramebufferRecords.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLTextures.h"

namespace {

// Subtracted from the file size to get the bytes the compressed levels may occupy.
constexpr int kDDSHeaderSize = 128;
// A DXT5 block covers 4 x 4 texels, so a level's size counts its blocks, with partly covered ones
// rounded up to whole blocks.
constexpr int kDXT5BlockBytes = 16;
// Every 8-bit RGBA level gets the internal format ConvertTexFormat gives the
// CPU-pixel path: levels of differing internal formats leave a texture
// mipmap-incomplete, which samples as black.
constexpr GLint kRGBA8Internal = GL_RGBA8;

// Null until GLTextures_SetPVRUpload hands one in; until then PVR files fail to load.
PVRTextureUpload g_pvrUpload = nullptr;
bool g_pvrUnsupportedLogged = false;

// Marks a texture whose 8-bit RGBA level 0 has alpha 255 everywhere: the
// batch may then draw it without blending. Mips built from opaque texels are
// opaque; a chain of the file's own may not be.
void MarkIfOpaque(Texture* t, const uint8_t* rgba, int w, int h) {
  // Size and pointer are checked first because the scan below reads w * h * 4 bytes.
  if (rgba == nullptr || w <= 0 || h <= 0 || (t->m_Flags & kTexFlag_OwnMipChain) != 0) return;
  const size_t count = size_t(w) * size_t(h);
  for (size_t i = 0; i < count; ++i) {
    // One texel below 255 is enough to leave the flag unset; _CreateTexture cleared it before the
    // upload, so no earlier answer survives.
    if (rgba[i * 4 + 3] != 0xFF) return;
  }
  t->m_Flags |= kTexFlag_Opaque;
}

// Leaves the new name bound on return. The pixels stay the caller's: OpenGL has copied them by the
// time TexImage2D returns, so LoadDecoded can free its decode straight afterwards.
GLuint UploadRGBA(Texture* t, int mips, const uint8_t* rgba, int w, int h) {
  GLuint name = 0;
  g_GL.GenTextures(1, &name);
  GL_BindForUpload(name);
  g_GL.TexImage2D(GL_TEXTURE_2D, 0, kRGBA8Internal, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  t->m_GLTexture = name;
  // Records that level 0 came from 8-bit RGBA pixels, which Texture_NeedsRecreate looks at when a
  // stage later asks for a chain.
  t->m_Flags |= kTexFlag_RGBA8Upload;
  MarkIfOpaque(t, rgba, w, h);
  // Has to run while the name is still bound, since GenerateMips uploads to whatever texture is
  // bound and takes no name.
  if (Texture_WantsGeneratedMips(t, mips)) GenerateMips(t, w, h, 4, rgba);
  return name;
}

// The shape every decoded format shares: decode (the global scale applies
// unless the texture says not), upload as 8-bit RGBA, free the decode.
struct Decoder {
  // Logged when read gives no pixels or a size that is not positive.
  const char* failure;
  unsigned char* (*read)(const Texture* t, int* w, int* h);
  // Also called when read returned pixels with an unusable size, so it must accept any non-null
  // result of read.
  void (*release)(unsigned char* pixels);
};

bool ApplyScale(const Texture* t) { return (t->m_Flags & kTexFlag_NoScale) == 0; }

const Decoder kPNG = {"LoadTextureFromPNG :: a PNG error occured",
                      [](const Texture* t, int* w, int* h) {
                        return ReadPNGFile(t->m_pFileData, t->m_FileSize, w, h, ApplyScale(t));
                      },
                      [](unsigned char*) { FreePNGFile(); }};
const Decoder kQOIF = {"LoadTextureFromQOIF :: a QOIF error occured",
                       [](const Texture* t, int* w, int* h) {
                         return ReadQOIFFile(t->m_pFileData, t->m_FileSize, w, h, ApplyScale(t));
                       },
                       [](unsigned char* pixels) { FreeQOIFFile(pixels); }};
const Decoder kGIF = {"LoadTextureFromGIF :: a GIF error occured",
                      [](const Texture* t, int* w, int* h) {
                        return ReadGIFFile(t->m_pFileData, t->m_FileSize, w, h, ApplyScale(t), true);
                      },
                      [](unsigned char* pixels) { FreeGIFFile(pixels); }};
const Decoder kJPEG = {"LoadTextureFromJPEG :: a JPEG error occured",
                       [](const Texture* t, int* w, int* h) {
                         return ReadJPEGFile(t->m_pFileData, t->m_FileSize, w, h, ApplyScale(t));
                       },
                       [](unsigned char* pixels) { FreeJPEGFile(pixels); }};

// Decodes first and touches OpenGL only once there are pixels, so a failed decode leaves the
// texture's size, format and name as they were.
bool LoadDecoded(Texture* t, int mips, const Decoder& decoder) {
  // Starting from -1 makes a decoder that returns pixels without setting a size count as failed.
  int w = -1, h = -1;
  unsigned char* pixels = decoder.read(t, &w, &h);
  if (pixels == nullptr || w <= 0 || h <= 0) {
    if (pixels != nullptr) decoder.release(pixels);
    GraphicsLog("%s\n", decoder.failure);
    return false;
  }
  _InvalidateTextureState();
  t->m_Width = w;
  t->m_Height = h;
  UploadRGBA(t, mips, pixels, w, h);
  decoder.release(pixels);
  t->m_Format = eTextureFormat_RGBA8;
  return true;
}

// Bytes of a DXT5 chain of `levels` levels starting at w x h, stopping as
// soon as it exceeds `limit`.
int64_t DXT5ChainBytes(int64_t w, int64_t h, int levels, int64_t limit) {
  // For 8 x 8 with 3 levels: 2 x 2 blocks give 64 bytes, then 4 x 4 and 2 x 2 texels take one
  // block of 16 each, 96 in all. The sum is 64-bit: a single level of the largest int sizes is
  // 2^62 bytes, and the loop ends once the limit is passed, so it cannot overflow.
  int64_t total = 0;
  for (int level = 0; level < levels && total <= limit; ++level) {
    total += ((w + 3) / 4) * ((h + 3) / 4) * kDXT5BlockBytes;
    w = (w + 1) / 2;
    h = (h + 1) / 2;
  }
  return total;
}

// Uploads the compressed blocks as they are, level after level, once the whole chain is known to
// fit in the file. The record's own level count decides how many levels are sent, with at least
// one.
bool LoadTextureFromDDS(Texture* t) {
  int w = 0, h = 0, mipCount = 0;
  eTextureFormat format = eTextureFormat_None;
  unsigned char* payload = ReadDDSFile(t->m_pFileData, t->m_FileSize, &w, &h, &mipCount, &format, false);
  if (payload == nullptr) {
    GraphicsLog("LoadTextureFromDDS: error occurred reading from DDS data\n");
    return false;
  }
  // Only DXT5 has a compressed format OpenGL takes here; BC7 and the custom
  // form would be uploaded with no valid internal format.
  const int levels = t->m_MipCount > 0 ? t->m_MipCount : 1;
  // Negative for a file shorter than the header. DXT5ChainBytes then returns 0 without looping,
  // which is still more than the limit, so the file is refused.
  const int64_t available = int64_t(t->m_FileSize) - kDDSHeaderSize;
  bool ok = false;
  if (format != eTextureFormat_DXT5) {
    GraphicsLog("LoadTextureFromDDS: texture format %d is not supported\n", int(format));
  } else if (w <= 0 || h <= 0 || DXT5ChainBytes(w, h, levels, available) > available) {
    GraphicsLog("LoadTextureFromDDS: %d x %d with %d levels needs more data than the file holds\n", w, h,
                levels);
  } else {
    GLuint name = 0;
    g_GL.GenTextures(1, &name);
    GL_CheckError("glGenTextures");
    GL_BindForUpload(name);
    GL_CheckError("glBindTexture");
    const unsigned char* level = payload;
    for (int i = 0, lw = w, lh = h; i < levels; ++i) {
      // Fits an int because the check above bounded the whole chain by the file size, itself an
      // int.
      const int bytes = ((lw + 3) / 4) * ((lh + 3) / 4) * kDXT5BlockBytes;
      g_GL.CompressedTexImage2D(GL_TEXTURE_2D, i, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, lw, lh, 0, bytes, level);
      GL_CheckError("glCompressedTexImage2D");
      // Levels lie back to back in the payload, largest first, with no padding between them.
      level += bytes;
      lw = (lw + 1) / 2;
      lh = (lh + 1) / 2;
    }
    t->m_GLTexture = name;
    t->m_Width = w;
    t->m_Height = h;
    ok = true;
  }
  // Reached on success and on both refusals, so the payload is released exactly once.
  FreeDDSFile(payload);
  return ok;
}

// Takes pixels that are already uncompressed. Kind 1 is 16-bit RGBA with 4 bits a channel and gets
// a single level; the other path is 8-bit RGBA and shares UploadRGBA, with its opacity scan and
// mips.
bool LoadTextureFromRaw(Texture* t, int mips) {
  RawTextureHeader raw;
  if (!TextureFile_ReadRaw(t->m_pFileData, t->m_FileSize, &raw)) return false;
  t->m_Width = raw.width;
  t->m_Height = raw.height;
  if (raw.kind == 1) {
    GLuint name = 0;
    g_GL.GenTextures(1, &name);
    GL_BindForUpload(name);
    t->m_Format = eTextureFormat_RGBA4;
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, raw.width, raw.height, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4,
                    raw.pixels);
    t->m_GLTexture = name;
  } else {
    t->m_Format = eTextureFormat_RGBA8;
    UploadRGBA(t, mips, raw.pixels, raw.width, raw.height);
  }
  return true;
}

bool LoadTextureFromPVR(Texture* t) {
  // The header holds the height at byte 4 and the width at byte 8. Both are stored before the hook
  // is looked at, so the record knows its size even when the upload fails.
  t->m_Width = int(TextureFile_Magic(t->m_pFileData + 8, 4));
  t->m_Height = int(TextureFile_Magic(t->m_pFileData + 4, 4));
  t->m_Format = eTextureFormat_RGBA8;
  if (g_pvrUpload == nullptr) {
    if (!g_pvrUnsupportedLogged) GraphicsLog("PVRTC textures are not supported on this platform\n");
    // Keeps a scene full of PVR textures to one log line; setting a hook allows the message again.
    g_pvrUnsupportedLogged = true;
    return false;
  }
  GLuint name = 0;
  g_GL.GenTextures(1, &name);
  GL_BindForUpload(name);
  // The hook gets no texture name: it uploads to the one bound just above. On failure that name is
  // deleted before the texture ever holds it, and the framebuffer records are told because OpenGL
  // may hand the same name out again.
  if (!g_pvrUpload(t->m_Width, t->m_Height, t->m_pFileData, t->m_FileSize)) {
    g_GL.DeleteTextures(1, &name);
    GLFramebufferRecords_NamesFreed();
    return false;
  }
  t->m_GLTexture = name;
  return true;
}

// Returns whether the texture counts as ready afterwards.
bool CreateFromFileData(Texture* t, int mips) {
  // Checks for errors on both sides of a load, so one left by earlier calls is reported under the
  // first label and not blamed on the load.
  auto bracketed = [&](auto load) {
    GL_CheckError("GLError  #5");
    const bool loaded = load();
    GL_CheckError("GLError  #6");
    return loaded;
  };
  switch (TextureFile_Kind(t->m_pFileData, t->m_FileSize)) {
    case TextureFileKind::PNG:
      return bracketed([&] { return LoadDecoded(t, mips, kPNG); });
    case TextureFileKind::QOIF:
      return bracketed([&] { return LoadDecoded(t, mips, kQOIF); });
    case TextureFileKind::Raw:
      return LoadTextureFromRaw(t, mips);
    case TextureFileKind::GIF:
      return bracketed([&] { return LoadDecoded(t, mips, kGIF); });
    case TextureFileKind::JPEG:
      return bracketed([&] { return LoadDecoded(t, mips, kJPEG); });
    case TextureFileKind::DDS: {
      GL_CheckError("GLError #5");
      const bool loaded = LoadTextureFromDDS(t);
      GL_CheckError("GLError #6");
      return loaded;
    }
    case TextureFileKind::ASTC:
      // Never decoded on this platform: ready, with no storage.
      return bracketed([] { return true; });
    case TextureFileKind::PVR:
      return LoadTextureFromPVR(t);
    case TextureFileKind::Unknown:
      break;
  }
  // Only the unknown kind gets here, as the other cases return.
  GraphicsLog("FAILED: Unknown texture format. %08x\n", TextureFile_Magic(t->m_pFileData, t->m_FileSize));
  return false;
}

// Uploads the CPU pixels as level 0. They stay with the texture, so the object can be built from
// them again after a flush.
void CreateFromPixels(Texture* t, int mips) {
  int internalFormat = 0;
  unsigned glFormat = 0, glType = 0;
  ConvertTexFormat(t->m_Format, &internalFormat, &glFormat, &glType);
  GLuint name = 0;
  GL_CheckError("GLError  #1");
  g_GL.GenTextures(1, &name);
  GL_CheckError("GLError  #2");
  GL_BindForUpload(name);
  GL_CheckError("GLError  #3");
  // Pixels in a format the context cannot hold are fewer bytes than OpenGL
  // would read: the object gets its storage without them.
  const bool upload = GL_FormatMovesItsOwnBytes(t->m_Format);
  g_GL.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, t->m_Width, t->m_Height, 0, glFormat, glType,
                  upload ? t->m_pPixels : nullptr);
  t->m_GLTexture = name;
  // Mips are limited to this format because BuildMipLevel averages four 8-bit channels.
  if (t->m_Format == eTextureFormat_RGBA8) {
    t->m_Flags |= kTexFlag_RGBA8Upload;
    if (upload) MarkIfOpaque(t, t->m_pPixels, t->m_Width, t->m_Height);
    if (Texture_WantsGeneratedMips(t, mips)) GenerateMips(t, t->m_Width, t->m_Height, 4, t->m_pPixels);
  }
  GL_CheckError("GLError  #4");
}

// Storage is given with no pixels, so what the target held before a flush is not restored.
void CreateRenderTarget(Texture* t) {
  int internalFormat = 0;
  unsigned glFormat = 0, glType = 0;
  ConvertTargetFormat(t->m_Format, &internalFormat, &glFormat, &glType);
  GLuint name = 0;
  g_GL.GenTextures(1, &name);
  GL_BindForUpload(name);
  g_GL.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, t->m_Width, t->m_Height, 0, glFormat, glType, nullptr);
  t->m_GLTexture = name;
  _SetupRenderTargetFBO(t, t->m_Width, t->m_Height);
}

}  // namespace

// With eMipEnable_All each texture gets a built chain unless its file brings one; with
// eMipEnable_Asked only those flagged as wanting mips do. Any other mode builds none.
bool Texture_WantsGeneratedMips(const Texture* t, int mips) {
  return (mips == eMipEnable_All && (t->m_Flags & kTexFlag_OwnMipChain) == 0) ||
         (mips == eMipEnable_Asked && (t->m_Flags & kTexFlag_WantsMips) != 0);
}

// Picks the source in a fixed order: pixels decoded by the caller, the encoded file, CPU pixels,
// then a bare size, which means a render target. Handed-in pixels count only for a texture that
// has file data. _CreateTextureFinish runs even on failure, so the sampler state is marked stale
// either way.
void _CreateTexture(Texture* t, bool bindBlankFirst, int mips, const uint8_t* rgba, int w, int h) {
  if (t == nullptr) return;
  t->m_Flags &= ~kTexFlag_Opaque;
  // The blank texture is what binding "blank first" would create.
  if (bindBlankFirst && t != g_pBlankTexture) _InvalidateTextureState();
  bool ready = true;
  if (t->m_pFileData != nullptr && rgba != nullptr) {
    t->m_Width = w;
    t->m_Height = h;
    t->m_Format = eTextureFormat_RGBA8;
    UploadRGBA(t, mips, rgba, w, h);
  } else if (t->m_pFileData != nullptr) {
    ready = CreateFromFileData(t, mips);
  } else if (t->m_pPixels != nullptr) {
    CreateFromPixels(t, mips);
  } else if (t->m_Width > 0 && t->m_Height > 0) {
    CreateRenderTarget(t);
  } else {
    ready = false;  // a 0 x 0 record never gets an object
  }
  _CreateTextureFinish(t, ready);
}

// Expects sizes for which MipNextSize gives at most half of any side of 2 or more; otherwise the
// reads would run past the source. Sums are truncated: 10, 20, 30 and 41 add up to 101 and give
// 25, while four values of 255 give 255 again.
void BuildMipLevel(const uint8_t* src, int w, int h, uint8_t* dst) {
  const int nw = MipNextSize(w), nh = MipNextSize(h);
  if (w >= 2 && h >= 2) {
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < nh; ++y) {
      const uint8_t* top = src + row * size_t(2 * y);
      const uint8_t* bottom = top + row;
      uint8_t* out = dst + size_t(y) * size_t(nw) * 4;
      for (int x = 0; x < nw; ++x, top += 8, bottom += 8, out += 4) {
        for (int c = 0; c < 4; ++c) out[c] = uint8_t((top[c] + top[c + 4] + bottom[c] + bottom[c + 4]) >> 2);
      }
    }
    return;
  }
  // One row or one column: neighbours are consecutive either way.
  const int count = nw * nh;
  // Texel i averages source texels 2i and 2i + 1. A 1 x 1 source has no second texel, so it must
  // not be passed in; GenerateMips stops before that.
  for (int i = 0; i < count; ++i) {
    const uint8_t* pair = src + size_t(i) * 8;
    for (int c = 0; c < 4; ++c) dst[size_t(i) * 4 + size_t(c)] = uint8_t((pair[c] + pair[c + 4]) >> 1);
  }
}

// Builds each level from the one before it and uploads it to the bound texture, down to 1 x 1.
// bytesPerPixel only sizes the scratch memory; the filtering and the upload assume 4.
void GenerateMips(Texture* t, int w, int h, int bytesPerPixel, const uint8_t* rgba) {
  if (w < 1 || h < 1) return;
  int nw = MipNextSize(w), nh = MipNextSize(h);
  // Level 1 is the largest level built, so buffers of its size hold all later ones.
  const size_t scratch = size_t(bytesPerPixel) * size_t(nw) * size_t(nh);
  uint8_t* buffers[2] = {static_cast<uint8_t*>(QJ_MEM_ALLOC(scratch)),
                         static_cast<uint8_t*>(QJ_MEM_ALLOC(scratch))};
  const uint8_t* src = rgba;
  // The two buffers swap roles: level 1 goes to buffer 0, level 2 reads buffer 0 and writes buffer
  // 1, level 3 reads buffer 1. No level is written over the one it is read from, and the caller's
  // pixels are never written.
  for (int level = 1, which = 0; w != 1 || h != 1; ++level, which ^= 1) {
    uint8_t* dst = buffers[which];
    BuildMipLevel(src, w, h, dst);
    g_GL.TexImage2D(GL_TEXTURE_2D, level, kRGBA8Internal, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst);
    src = dst;
    w = nw;
    h = nh;
    nw = MipNextSize(w);
    nh = MipNextSize(h);
  }
  // Set for a 1 x 1 texture too, whose chain is complete with level 0 alone.
  t->m_Flags |= kTexFlag_HasMips;
  QJ_MEM_FREE(buffers[0]);
  QJ_MEM_FREE(buffers[1]);
}

// At most one of the four flags comes back true, naming the decoder whose free function the caller
// owes the result. With all of them false the pointer belongs to the texture and must not be
// freed. Files are decoded unscaled, so the size can differ from the record's.
uint8_t* _GetCPUSideTextureData(Texture* t, bool& png, bool& qoi, bool& gif, bool& jpeg, int* width,
                                int* height) {
  png = qoi = gif = jpeg = false;
  int w = 0, h = 0;
  uint8_t* pixels = nullptr;
  if (t == nullptr) return nullptr;
  if (t->m_pFileData == nullptr) {
    w = t->m_Width;
    h = t->m_Height;
    // Handed out in the texture's own format, whatever that is, and null for a texture without CPU
    // pixels.
    pixels = t->m_pPixels;
  } else {
    const uint8_t* data = t->m_pFileData;
    const int size = t->m_FileSize;
    switch (TextureFile_Kind(data, size)) {
      case TextureFileKind::Raw: {
        RawTextureHeader raw;
        // Returning early leaves the caller's width and height untouched, as do the other early
        // returns.
        if (!TextureFile_ReadRaw(data, size, &raw) || raw.kind == 1) return nullptr;
        w = raw.width;
        h = raw.height;
        // Points into the file data, so it is good only as long as that is.
        pixels = const_cast<uint8_t*>(raw.pixels);
        break;
      }
      case TextureFileKind::PNG:
        png = true;
        pixels = ReadPNGFile(data, size, &w, &h, false);
        break;
      case TextureFileKind::QOIF:
        qoi = true;
        pixels = ReadQOIFFile(data, size, &w, &h, false);
        break;
      case TextureFileKind::GIF:
        gif = true;
        pixels = ReadGIFFile(data, size, &w, &h, false, true);
        break;
      case TextureFileKind::JPEG:
        jpeg = true;
        pixels = ReadJPEGFile(data, size, &w, &h, false);
        break;
      case TextureFileKind::PVR:
        return nullptr;
      default:
        GraphicsLog("FAILED\n");
        return nullptr;
    }
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return pixels;
}

void GLTextures_SetPVRUpload(PVRTextureUpload upload) {
  g_pvrUpload = upload;
  g_pvrUnsupportedLogged = false;
}
