// OpenGL support outside the renderer's own texture and drawing paths: plain
// textures loaded from pixels or image files, a texture drawn over the whole
// view (stretched, or keeping its proportions: the splash), an off-screen
// render target with a PNG read-back, and the legacy PVR texture header.
// Main thread, with the view's context current.
#pragma once

#include <cstdint>
#include <string>

// A plain texture: its size and OpenGL name (0: none).
struct GLPlainTexture {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t tid = 0;
};

// 1: the splash is drawn by a small GLSL 1.20 program; 0: by the fixed
// pipeline; anything else draws nothing.
extern int g_UsingGL2;

// Loads pixels into a new texture of the record: 1 byte per pixel luminance,
// 2 luminance-alpha, 3 RGB, 4 RGBA, any other count RGB. Linear filters.
bool GLUtility_LoadTextureData(const uint8_t* pixels, int width, int height, int bytesPerPixel,
                               GLPlainTexture& texture);
// Decodes a PNG (else a JPEG) file into the record; a file that cannot be read
// or decoded leaves a texture of size 0 by 0.
void GLUtility_LoadTextureFile(const std::string& path, GLPlainTexture& texture);
// Deletes the record's texture and empties it.
void GLUtility_FreeTexture(GLPlainTexture& texture);

// The texture stretched over a view of width by height pixels.
void GLUtility_RenderFullScreen(const GLPlainTexture& texture, int viewWidth, int viewHeight);
// The texture over the view keeping its aspect, centred with bands.
void GLUtility_RenderFullScreenProportional(const GLPlainTexture& texture, int viewWidth, int viewHeight);

// Where the proportional draw puts the image: on the fixed path in view
// pixels (x0, y0, x1, y1), on the shader path in clip space (left, top,
// right, bottom).
struct SplashQuad {
  float x0, y0, x1, y1;
};
SplashQuad GLUtility_ProportionalPixels(int imageWidth, int imageHeight, int viewWidth, int viewHeight);
SplashQuad GLUtility_ProportionalClip(int imageWidth, int imageHeight, int viewWidth, int viewHeight);

// An off-screen framebuffer with an RGBA8 colour texture and a 24-bit depth,
// 8-bit stencil buffer.
class GLRenderTarget {
 public:
  GLRenderTarget(double width, double height);
  ~GLRenderTarget();
  GLRenderTarget(const GLRenderTarget&) = delete;
  GLRenderTarget& operator=(const GLRenderTarget&) = delete;

  bool IsOk() const { return m_ok; }
  uint32_t TextureName() const { return m_texture; }
  uint32_t DepthName() const { return m_depth; }
  uint32_t FramebufferName() const { return m_framebuffer; }
  float Width() const { return float(m_width); }
  float Height() const { return float(m_height); }
  float AspectWbyH() const { return float(m_width / m_height); }

  // Drawing stays on the window's framebuffer: binds nothing.
  void Bind() {}
  void Unbind();
  void BindTexture();
  void UnbindTexture();
  // Reads the bound framebuffer's pixels (the target's size) and writes them
  // to the path as PNG, top row first. False when encoding or writing fails.
  bool SaveToPNGNamed(const std::string& path);

 private:
  bool Create();

  double m_width, m_height;
  uint32_t m_texture = 0, m_depth = 0, m_framebuffer = 0;
  bool m_ok = false;
};

// Uploads a legacy PVR texture (header then PVRTC data, `size` bytes) into the
// texture bound to GL_TEXTURE_2D as 8-bit RGBA at level 0; the texture layer's
// PVR upload. Without the tag "PVR!" at byte 44 nothing is uploaded, silently;
// a tagged file that cannot be decoded is refused with a console line. Answers
// whether anything was uploaded.
bool GLUploadPVRTTexture(int width, int height, const uint8_t* data, int size);
