// The drawing back end's texture record and what can be known about a texture
// without a device: its format, size and flags, read from the header of the
// encoded image it is made from.
//
// A Texture may exist long before it has a device object: it keeps the encoded
// image file (PNG, the QOI variant, GIF, JPEG, DDS, ASTC, PowerVR or the raw
// format), a CPU pixel buffer, or nothing (a render target). The back end
// creates the device object on first use and may drop it again (a flush); the
// file data and pixels stay, so it can always be re-created.
// Main thread only.
#pragma once

#include <cstdint>

// Pixel formats of textures, surfaces and decoded images (decoded images are 6).
enum eTextureFormat : int {
  eTextureFormat_None = 0,
  eTextureFormat_DXT5 = 5,
  eTextureFormat_RGBA8 = 6,
  eTextureFormat_Depth16 = 7,
  eTextureFormat_Depth = 8,
  eTextureFormat_R16F = 9,
  eTextureFormat_R32F = 10,
  eTextureFormat_RGBA4 = 11,
  eTextureFormat_R8 = 12,
  eTextureFormat_RG8 = 13,
  eTextureFormat_RGBA16F = 14,
  eTextureFormat_RGBA32F = 15,
  eTextureFormat_BC7 = 16,
  eTextureFormat_DDSCustom = 17,
};

// Flags of Graphics::CreateTexture.
enum eTextureFlags : int {
  eTextureFlags_None = 0,
  eTextureFlags_RenderTarget = 0x02,
  eTextureFlags_DepthBuffer = 0x04,
  eTextureFlags_Special = 0x08,     // passed by the surface layer; means nothing here
  eTextureFlags_RecordOnly = 0x80,  // no device object and no CPU buffer
};

// Texture::m_Flags bits.
enum : uint32_t {
  kTexFlag_Updated = 0x001,      // cleared by Graphics::UpdateTexture
  kTexFlag_NoScale = 0x002,      // decode without the global texture scale
  kTexFlag_NPOT = 0x004,         // a side is not a power of two (or is zero)
  kTexFlag_WantsMips = 0x010,    // the page asks for mip-maps
  kTexFlag_HasMips = 0x020,      // the device object holds a full mip chain
  kTexFlag_RGBA8Upload = 0x040,  // uploaded from 8-bit RGBA, so mips can be built
  kTexFlag_Ready = 0x080,        // the device object exists
  kTexFlag_Depth = 0x200,        // depth texture
  kTexFlag_OwnMipChain = 0x400,  // the file data carries its own mip chain (DDS)
  kTexFlag_Opaque = 0x800,       // every texel of the device object has alpha 255
};

// Mip-map mode of a stage (sampler state 9).
enum eMipEnable : int {
  eMipEnable_Never = -1,  // no generation may happen
  eMipEnable_Off = 0,
  eMipEnable_All = 1,    // every texture without a chain of its own
  eMipEnable_Asked = 2,  // textures that ask (kTexFlag_WantsMips)
};

// What CreateTextureFromFile/CreateTextureFromData tell about the image.
struct ImageInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  eTextureFormat format = eTextureFormat_None;
};

constexpr uint32_t kNoGLName = 0xFFFFFFFFu;
// Texture::m_GLDepthHost of depth storage attached to more than one framebuffer.
constexpr uint32_t kDepthHostMany = 0;

struct Texture {
  eTextureFormat m_Format = eTextureFormat_None;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_MipCount = 0;    // levels in the file data (DDS) or asked for by a page
  int32_t m_TextureId = -1;  // owning entry of the texture table, -1 when none
  int32_t m_Reserved = 1;
  uint32_t m_Flags = 0;
  uint32_t m_GLTexture = kNoGLName;
  uint32_t m_GLFrameBuffer = kNoGLName;
  uint32_t m_GLDepthBuffer = kNoGLName;
  uint32_t m_GLStencilBuffer = kNoGLName;
  // Depth storage: the framebuffer it was attached to (kNoGLName: none yet,
  // kDepthHostMany: more than one), so freed storage is reused only when
  // nothing else can still hold it.
  uint32_t m_GLDepthHost = kNoGLName;
  // Sampler values last applied to the device object (-1: none yet).
  int32_t m_MagFilter = -1, m_MinFilter = -1, m_MipFilter = -1, m_WrapU = -1, m_WrapV = -1;
  float m_MinLod = -1.0f, m_MaxLod = -1.0f, m_LodBias = -1.0f;
  int32_t m_MaxAniso = -1;
  bool m_SettingsDirty = true;  // the next settings pass applies every value
  int32_t m_ParamUpdateId = -1;
  uint8_t* m_pPixelAlloc = nullptr;  // CPU pixels (the block freed)
  uint8_t* m_pPixels = nullptr;
  uint8_t* m_pFileData = nullptr;  // encoded image (owned unless the owner test says otherwise)
  int32_t m_FileSize = 0;
  Texture* m_pNext = nullptr;

  // Every texture, newest first.
  static Texture* ms_pFirst;

  bool HasGLObject() const { return m_GLTexture != kNoGLName; }
  bool HasFrameBuffer() const { return m_GLFrameBuffer != kNoGLName && m_GLFrameBuffer != 0; }
};

// A new record linked at the head of the list, with no device names.
Texture* Texture_NewRecord();
// Unlinks and deletes a record, freeing its pixels and, when it owns it, its
// file data; device objects must be gone already. False when the record is
// not in the list (nothing is freed then).
bool Texture_DeleteRecord(Texture* texture);
// Answers whether file data lies in memory the texture does not own (the
// loaded game data file); the ROM disk is always recognised. With none
// installed every other block is owned.
using TextureForeignMemoryTest = bool (*)(const void* data);
void Texture_SetForeignMemoryTest(TextureForeignMemoryTest test);

// The kinds of encoded image recognised by their first bytes.
enum class TextureFileKind {
  Unknown,
  PNG,
  QOIF,  // "fioq" plain or "2zoq" bzip2-packed
  Raw,   // "RAW ": width, height, kind, pixels from byte 16
  GIF,
  JPEG,
  DDS,
  ASTC,
  PVR,  // legacy PowerVR header ("PVR!" at byte 44)
};
TextureFileKind TextureFile_Kind(const uint8_t* data, int size);
// The little-endian first word (0 when shorter), as unknown formats are logged.
uint32_t TextureFile_Magic(const uint8_t* data, int size);

// The raw format's header: 16 bytes, then width x height pixels of 4 bytes
// (kind 0) or 2 bytes (kind 1, RGBA 4-4-4-4). False, with a log line, when the
// header is short, a side is negative, or the pixels need more bytes than follow.
struct RawTextureHeader {
  int width = 0;
  int height = 0;
  int kind = 0;
  const uint8_t* pixels = nullptr;
};
bool TextureFile_ReadRaw(const uint8_t* data, int size, RawTextureHeader* header);

// Size, format, mip count and the NPOT/own-chain flags from the file header;
// a record without file data or of an unknown kind is left unchanged.
void _SetTextureInfo(Texture* texture);
bool _IsPowerOfTwo(int n);  // zero is not
void _SetTextureNPOTFlags(Texture* texture);
// Bytes per pixel of formats 6-15; 1 for the rest.
int Texture_BytesPerPixel(eTextureFormat format);

namespace Graphics {

// A record over an encoded image: size and format from its header, no device
// work and no decoding. `data` (`size` bytes) is kept, owned as
// Texture_SetForeignMemoryTest decides. `allowScale` false keeps the decoders
// from applying the global texture scale. `info` (optional) receives width,
// height, bits per pixel (32 for format 6, else 16) and the format.
Texture* CreateTextureFromFile(unsigned char* data, unsigned size, ImageInfo* info, eTextureFormat format,
                               bool allowScale);

}  // namespace Graphics
