// Loads images into plain OpenGL textures, draws them as splash quads over a view, and keeps an
// offscreen render target that can be saved as PNG. A splash goes from file to decoder to texture,
// then to a quad fitted to the view, drawn by a small shader program or by the fixed pipeline as
// g_UsingGL2 selects. Texture binds here go through one helper that also marks the renderer's
// binding cache stale. The calls need a current OpenGL context, and the define on this line must
// precede the GL headers so that glext.h declares the function prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include "desktop/GLUtility.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageWriters.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "desktop/LegacyPVR.h"

// Selects how GLUtility_RenderFullScreenProportional draws: 1 takes the shader quad, 0 the fixed
// pipeline, and with another value nothing is drawn.
int g_UsingGL2 = 1;

namespace {

// glGetError reports errors recorded since it was last asked, so the tag tells where an error was
// noticed, which may be later than the call that raised it.
void CheckSplashError(const char* tag) {
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) dbg_csol->Output("OpenGL Error Check: %s: 0x%04X\n", tag, error);
}

// Three bytes per pixel, like any count not listed, falls to GL_RGB.
GLenum FormatForBytes(int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1:
      return GL_LUMINANCE;
    case 2:
      return GL_LUMINANCE_ALPHA;
    case 4:
      return GL_RGBA;
    default:
      return GL_RGB;
  }
}

// The splash program of the shader path, built on first use.
struct SplashProgram {
  GLuint vertex = 0, fragment = 0, program = 0;
  GLint position = -1, texcoord = -1, sampler = -1;
  bool linked = false;
};
// Shared by all shader splashes and kept once linked; its names belong to the context that was
// current when it was built.
SplashProgram s_splash;

const char* const kSplashVertex =
    "#version 120\n"
    "attribute vec2 i_vPosition;\n"
    "attribute vec2 i_vTexcoord;\n"
    "varying vec2 o_vTexcoord;\n"
    "void main() {\n"
    "  gl_Position = vec4(i_vPosition, 0.0, 1.0);\n"
    "  o_vTexcoord = i_vTexcoord;\n"
    "}\n";
const char* const kSplashFragment =
    "#version 120\n"
    "varying vec2 o_vTexcoord;\n"
    "uniform sampler2D s_TexSampler;\n"
    "void main() { gl_FragColor = texture2D(s_TexSampler, o_vTexcoord); }\n";

// Compile errors are not looked at here; a shader that failed to compile makes the link fail,
// which BuildSplashProgram does check.
GLuint CompileSplashShader(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

bool BuildSplashProgram() {
  if (s_splash.linked) return true;
  s_splash.program = glCreateProgram();
  if (s_splash.program == 0) return false;
  s_splash.vertex = CompileSplashShader(GL_VERTEX_SHADER, kSplashVertex);
  s_splash.fragment = CompileSplashShader(GL_FRAGMENT_SHADER, kSplashFragment);
  glAttachShader(s_splash.program, s_splash.vertex);
  glAttachShader(s_splash.program, s_splash.fragment);
  glLinkProgram(s_splash.program);
  GLint status = GL_FALSE;
  glGetProgramiv(s_splash.program, GL_LINK_STATUS, &status);
  if (status != GL_TRUE) {
    // Tried again on the next call.
    glDeleteProgram(s_splash.program);
    // The program goes first, which detaches both shaders, so these deletions free them at once.
    // The reset then clears the names and leaves linked false.
    glDeleteShader(s_splash.vertex);
    glDeleteShader(s_splash.fragment);
    s_splash = SplashProgram();
    return false;
  }
  s_splash.position = glGetAttribLocation(s_splash.program, "i_vPosition");
  s_splash.texcoord = glGetAttribLocation(s_splash.program, "i_vTexcoord");
  s_splash.sampler = glGetUniformLocation(s_splash.program, "s_TexSampler");
  s_splash.linked = true;
  return true;
}

// Binds a plain texture on unit 0; the renderer's binding cache forgets what
// it thought was bound.
void BindPlainTexture(GLuint name) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  SetLastTextureDirty();
}

// Draws the quad in clip coordinates, so no matrix is involved. The program and array buffer bound
// on entry are put back at the end, while texture unit 0 stays active with the splash texture
// bound.
void DrawShaderQuad(const GLPlainTexture& texture, int viewWidth, int viewHeight) {
  if (!BuildSplashProgram()) return;
  GLint previousProgram = 0, previousBuffer = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
  glUseProgram(s_splash.program);
  CheckSplashError("RenderSplash 3");
  BindPlainTexture(texture.tid);
  const SplashQuad q = GLUtility_ProportionalClip(texture.width, texture.height, viewWidth, viewHeight);
  // Top left, top right, bottom left, bottom right.
  const float vertices[16] = {q.x0, q.y0, 0, 0, q.x1, q.y0, 1, 0, q.x0, q.y1, 0, 1, q.x1, q.y1, 1, 1};
  // With no array buffer bound, the pointers below are read as addresses in client memory; with
  // one bound they would be taken as offsets into it.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(GLuint(s_splash.position));
  glEnableVertexAttribArray(GLuint(s_splash.texcoord));
  // A vertex is four floats, two for position and two for texture coordinates: hence the stride of
  // 16 bytes and the start two floats in for the second attribute.
  glVertexAttribPointer(GLuint(s_splash.position), 2, GL_FLOAT, GL_FALSE, 16, vertices);
  glVertexAttribPointer(GLuint(s_splash.texcoord), 2, GL_FLOAT, GL_FALSE, 16, vertices + 2);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableVertexAttribArray(GLuint(s_splash.position));
  glDisableVertexAttribArray(GLuint(s_splash.texcoord));
  CheckSplashError("RenderSplash 4");
  glUniform1i(s_splash.sampler, 0);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
  glUseProgram(GLuint(previousProgram));
}

// One textured quad on the fixed pipeline, in view pixels with y down.
void DrawFixedQuad(GLuint name, int viewWidth, int viewHeight, const SplashQuad& q) {
  GLint previousProgram = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
  // Program 0 hands drawing to the fixed pipeline, which the matrix and glBegin calls below rely
  // on.
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  BindPlainTexture(name);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Passing the view height as bottom and 0 as top turns the y axis down, matching the pixel quads
  // of GLUtility_ProportionalPixels.
  glOrtho(0, viewWidth, viewHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(q.x0, q.y0);
  glTexCoord2f(1, 0);
  glVertex2f(q.x1, q.y0);
  glTexCoord2f(1, 1);
  glVertex2f(q.x1, q.y1);
  glTexCoord2f(0, 1);
  glVertex2f(q.x0, q.y1);
  glEnd();
  // Each matrix stack is popped under its own mode. The matrices and program return to what they
  // were, but the depth test and 2D texturing are left disabled and the colour white.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glDisable(GL_TEXTURE_2D);
  glUseProgram(GLuint(previousProgram));
}

}  // namespace

// Makes a new texture name and overwrites the one in the struct, so a texture already held there
// must be released with GLUtility_FreeTexture first. The new texture stays bound on unit 0.
bool GLUtility_LoadTextureData(const uint8_t* pixels, int width, int height, int bytesPerPixel,
                               GLPlainTexture& texture) {
  texture.width = width;
  texture.height = height;
  glGenTextures(1, &texture.tid);
  BindPlainTexture(texture.tid);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, FormatForBytes(bytesPerPixel), GL_UNSIGNED_BYTE,
               pixels);
  // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
  // texture incomplete, so a filter without them is set.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return true;
}

// Tries the bytes as PNG, then as JPEG. A file that cannot be opened or decoded leaves the texture
// in its freshly reset state, which is the only sign of failure the caller gets.
void GLUtility_LoadTextureFile(const std::string& path, GLPlainTexture& texture) {
  texture = GLPlainTexture();
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int width = 0, height = 0;
  if (const unsigned char* rgba = ReadPNGFile(bytes.data(), int(bytes.size()), &width, &height, false)) {
    GLUtility_LoadTextureData(rgba, width, height, 4, texture);
  } else if (unsigned char* jpeg = ReadJPEGFile(bytes.data(), int(bytes.size()), &width, &height, false)) {
    GLUtility_LoadTextureData(jpeg, width, height, 4, texture);
    FreeJPEGFile(jpeg);
  }
  // The PNG decoder's pixels are released through this call and not by pointer, so it has to come
  // after the upload.
  FreePNGFile();
}

// Unbinds before deleting, and resets the struct so that the deleted name cannot be used again.
void GLUtility_FreeTexture(GLPlainTexture& texture) {
  BindPlainTexture(0);
  if (texture.tid != 0) glDeleteTextures(1, &texture.tid);
  texture = GLPlainTexture();
}

// Fits the image inside the view in pixels, y down, with equal bars on two sides. A 200x100 image
// in a 100x100 view has a = 2 and v = 1, so h = 50, y0 = 25 and the quad runs from (0, 25) to
// (100, 75). Sizes must be positive, as the aspect ratios divide by them.
SplashQuad GLUtility_ProportionalPixels(int imageWidth, int imageHeight, int viewWidth, int viewHeight) {
  const float W = float(viewWidth), H = float(viewHeight);
  const float a = float(imageWidth) / float(imageHeight), v = W / H;
  if (a > v) {
    const int h = int(v * H / a);
    // The bar is cut to whole pixels and used on both sides, so an odd gap makes the quad one
    // pixel taller than h: view height 101 with h = 50 gives y0 = 25 and a quad of 51.
    const int y0 = int((H - float(h)) * 0.5f);
    return {0, float(y0), W, H - float(y0)};
  }
  if (v > a) {
    const int w = int(a * W / v);
    const int x0 = int((W - float(w)) * 0.5f);
    return {float(x0), 0, W - float(x0), H};
  }
  return {0, 0, W, H};
}

// The same fit in clip coordinates, where y points up and the top edge is therefore the positive
// one. A 200x100 image in a 100x100 view gives r = 0.5 and the quad (-1, 0.5) to (1, -0.5);
// nothing is rounded to pixels.
SplashQuad GLUtility_ProportionalClip(int imageWidth, int imageHeight, int viewWidth, int viewHeight) {
  const float a = float(imageWidth) / float(imageHeight), v = float(viewWidth) / float(viewHeight);
  if (a > v) {
    const float r = v / a;
    return {-1, r, 1, -r};
  }
  if (v > a) {
    const float s = a / v;
    return {-s, 1, s, -1};
  }
  return {-1, 1, 1, -1};
}

// Stretches the image over the whole view whatever its proportions, and uses the fixed pipeline
// regardless of g_UsingGL2.
void GLUtility_RenderFullScreen(const GLPlainTexture& texture, int viewWidth, int viewHeight) {
  DrawFixedQuad(texture.tid, viewWidth, viewHeight, {0, 0, float(viewWidth), float(viewHeight)});
}

void GLUtility_RenderFullScreenProportional(const GLPlainTexture& texture, int viewWidth, int viewHeight) {
  // Keeps zero sizes out of the aspect divisions in both fitting functions.
  if (texture.width <= 0 || texture.height <= 0 || viewWidth <= 0 || viewHeight <= 0) return;
  if (g_UsingGL2 == 1) {
    DrawShaderQuad(texture, viewWidth, viewHeight);
  } else if (g_UsingGL2 == 0) {
    DrawFixedQuad(texture.tid, viewWidth, viewHeight,
                  GLUtility_ProportionalPixels(texture.width, texture.height, viewWidth, viewHeight));
  }
}

// A failed Create does not throw; it shows in m_ok, which the unbinding and texture methods test
// before touching OpenGL.
GLRenderTarget::GLRenderTarget(double width, double height) : m_width(width), m_height(height) { Create(); }

GLRenderTarget::~GLRenderTarget() {
  if (m_framebuffer != 0) glDeleteFramebuffers(1, &m_framebuffer);
  if (m_depth != 0) glDeleteRenderbuffers(1, &m_depth);
  if (m_texture != 0) glDeleteTextures(1, &m_texture);
  m_ok = false;
}

// Builds a colour texture and a combined depth and stencil buffer of the same size and attaches
// both to a new framebuffer. Fractional sizes are cut, so 640.7 becomes 640. It ends with
// framebuffer 0 and texture 0 bound, not with whatever was bound before.
bool GLRenderTarget::Create() {
  const GLsizei w = GLsizei(m_width), h = GLsizei(m_height);
  glGenTextures(1, &m_texture);
  BindPlainTexture(m_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The null pointer reserves storage without filling it, so the contents are undefined until
  // something is drawn or cleared.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenRenderbuffers(1, &m_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glGenFramebuffers(1, &m_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
  // This first check, with colour alone attached, only prints; it helps tell a colour problem from
  // a depth one. The second check decides m_ok.
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    std::printf("Frame buffer error prior to depth generation 0x%04x (%d)\n", status, int(status));
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
  status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    std::printf("Ooops frame buffer Kaput 0x%04x (%d)\n", status, int(status));
  m_ok = status == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  BindPlainTexture(0);
  return m_ok;
}

// Returns to framebuffer 0 and does not remember an earlier target, so nested targets must be
// bound again by the caller.
void GLRenderTarget::Unbind() {
  if (m_ok) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GLRenderTarget::BindTexture() {
  if (m_ok) BindPlainTexture(m_texture);
}

void GLRenderTarget::UnbindTexture() {
  if (m_ok) BindPlainTexture(0);
}

// Reads the target back, turns the rows over and writes a PNG. With h = 3, output row 0 comes from
// row 2 of the read pixels. The result is false when encoding fails or the file cannot be opened.
bool GLRenderTarget::SaveToPNGNamed(const std::string& path) {
  Bind();
  const int w = int(m_width), h = int(m_height);
  if (w <= 0 || h <= 0) return false;
  const size_t row = size_t(w) * 4;
  std::vector<uint8_t> pixels(row * size_t(h)), flipped(row * size_t(h));
  // Rows must be packed tightly to fit the buffer: an alignment of 8 set elsewhere would pad a
  // 3-pixel row from 12 to 16 bytes and run past its end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL's first row is the bottom one.
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels.data() + row * size_t(h - 1 - y), row, flipped.data() + row * size_t(y));
  std::vector<uint8_t> png;
  bool written = PNG_Encode32(png, flipped.data(), w, h);
  if (written) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    written = bool(file);
  }
  Unbind();
  return written;
}

// Uploads into whichever texture the caller has bound. The two unnamed sizes are ignored in favour
// of those the decoder finds in the data, and a failed decode returns before the bound texture is
// changed.
bool GLUploadPVRTTexture(int, int, const uint8_t* data, int size) {
  LegacyPVRImage image;
  if (!LegacyPVR_Decode(data, size, MAX_TEXTURE_SIZE, &image)) return false;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  return true;
}
