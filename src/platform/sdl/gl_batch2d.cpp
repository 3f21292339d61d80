#include "platform/sdl/gl_batch2d.h"

#include "platform/sdl/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/sdl/gl_context.h"
#include "platform/sdl/gl_program.h"

namespace vq::platform {
namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;   // picture pixels, origin top left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;     // rgb multiplies the texel, a scales its alpha
layout(location = 3) in float aOpaque;    // 1: the texel's alpha is ignored
out vec2 vUv;
out vec4 vColour;
out float vOpaque;
void main() {
  gl_Position = vec4(aPosition.x * (2.0 / 800.0) - 1.0, 1.0 - aPosition.y * (2.0 / 480.0), 0.0, 1.0);
  vUv = aUv;
  vColour = aColour;
  vOpaque = aOpaque;
}
)";

// One program per shader mode (MODE: 0 straight, 1 multiply, 2 pre-multiplied, 3 opaque),
// so that a pixel runs only its own mode's arithmetic: the software rasteriser would run
// every branch of a test on a uniform, and loads the uniform for each block of pixels.
const char* const kFragmentShader = R"(
in vec2 vUv;
in vec4 vColour;
in float vOpaque;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
  vec4 texel = texture(uTexture, vUv);
  vec3 c = texel.rgb * vColour.rgb;
#if MODE == 3
  fragColour = vec4(c, 1.0);
#else
  float a = mix(texel.a, 1.0, vOpaque) * vColour.a;
#if MODE == 1
  fragColour = vec4(mix(vec3(1.0), c, a), a);
#elif MODE == 2
  fragColour = vec4(c * a, a);
#else
  fragColour = vec4(c, a);
#endif
#endif
}
)";

// Batch mode of opaque quads drawn with blend mode 0: the texel's alpha and the value
// are both ignored, so blending would write the source unchanged; it is switched off,
// which is the cost of a full-screen background on a software rasteriser.
constexpr int kOpaqueBatch = -2;

}  // namespace

blendSetup BlendSetupFor(int blendMode) {
  switch (blendMode) {
    case DX_BLENDMODE_NOBLEND:  // the value is ignored; only the picture's alpha cuts out
      return {GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, false};
    case DX_BLENDMODE_ADD:  // dest + src * a
      return {GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE, 0, true};
    case DX_BLENDMODE_SUB:  // dest - src * a
      return {GL_FUNC_REVERSE_SUBTRACT, GL_SRC_ALPHA, GL_ONE, 0, true};
    case DX_BLENDMODE_MUL:  // dest * lerp(1, src, a)
      return {GL_FUNC_ADD, GL_ZERO, GL_SRC_COLOR, 1, true};
    case DX_BLENDMODE_SCREEN:  // dest + src * a * (1 - dest)
      return {GL_FUNC_ADD, GL_ONE_MINUS_DST_COLOR, GL_ONE, 2, true};
    case DX_BLENDMODE_ALPHA:
    default:  // dest * (1 - a) + src * a
      return {GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, true};
  }
}

bool IsKnownBlendMode(int blendMode) {
  switch (blendMode) {
    case DX_BLENDMODE_NOBLEND:
    case DX_BLENDMODE_ALPHA:
    case DX_BLENDMODE_ADD:
    case DX_BLENDMODE_SUB:
    case DX_BLENDMODE_MUL:
    case DX_BLENDMODE_SCREEN:
      return true;
    default:
      return false;
  }
}

namespace {

// Whether v is a whole number (within what float corners of a quad carry).
bool Whole(double v) { return std::abs(v - std::round(v)) < 1e-3; }

}  // namespace

bool NearestSamplingFits(const Quad2D& quad, int textureWidth, int textureHeight, float scale, bool pixelArt) {
  if (textureWidth <= 0 || textureHeight <= 0 || scale <= 0.0f) return false;
  // Corners run top left, top right, bottom right, bottom left: the edges follow the axes
  // and the texture coordinates change along one axis each.
  if (quad.x[0] != quad.x[3] || quad.x[1] != quad.x[2] || quad.y[0] != quad.y[1] || quad.y[2] != quad.y[3]) {
    return false;
  }
  if (quad.u[0] != quad.u[3] || quad.u[1] != quad.u[2] || quad.v[0] != quad.v[1] || quad.v[2] != quad.v[3]) {
    return false;
  }
  const double x0 = quad.x[0] * static_cast<double>(scale), x1 = quad.x[1] * static_cast<double>(scale);
  const double y0 = quad.y[0] * static_cast<double>(scale), y1 = quad.y[2] * static_cast<double>(scale);
  if (!Whole(x0) || !Whole(x1) || !Whole(y0) || !Whole(y1)) return false;
  const double u0 = quad.u[0] * static_cast<double>(textureWidth), u1 = quad.u[1] * static_cast<double>(textureWidth);
  const double v0 = quad.v[0] * static_cast<double>(textureHeight), v1 = quad.v[2] * static_cast<double>(textureHeight);
  if (!Whole(u0) || !Whole(u1) || !Whole(v0) || !Whole(v1)) return false;
  const double texelsX = std::abs(u1 - u0), texelsY = std::abs(v1 - v0);
  if (texelsX < 0.5 || texelsY < 0.5) return false;
  const double pixelsX = std::abs(x1 - x0), pixelsY = std::abs(y1 - y0);
  const double ratioX = pixelsX / texelsX, ratioY = pixelsY / texelsY;
  if (!Whole(ratioX) || std::abs(ratioX - ratioY) > 1e-3 || ratioX < 0.5) return false;
  return std::round(ratioX) == 1.0 || pixelArt;
}

bool CQuadBatch::Init(unsigned framebuffer, int width, int height) {
  framebuffer_ = framebuffer;
  width_ = width;
  height_ = height;
  // The two modes most pictures use; the others are linked when first drawn with (the
  // warm-up after the first picture does that).
  if (!UseProgramFor(0) || !UseProgramFor(kOpaqueShaderMode)) {
    Shutdown();
    return false;
  }

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
  ringOffset_ = 0;
  const GLsizei stride = sizeof(vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(vertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(vertex, opaque)));

  // Two triangles per quad: corners 0 1 2 and 0 2 3.
  std::vector<GLuint> indices(static_cast<std::size_t>(kMaxQuadsPerDraw) * 6);
  for (GLuint q = 0; q < static_cast<GLuint>(kMaxQuadsPerDraw); ++q) {
    const GLuint base = q * 4;
    const GLuint quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    std::copy(quad, quad + 6, indices.begin() + q * 6);
  }
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
               GL_STATIC_DRAW);

  // Untextured quads (boxes) sample a single white texel.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Quads sampled nearest bind this over their texture's own (linear) filtering.
  glGenSamplers(1, &nearestSampler_);
  glSamplerParameteri(nearestSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(nearestSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(nearestSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(nearestSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  vertices_.reserve(static_cast<std::size_t>(kMaxQuadsPerDraw) * 4);
  clipX1_ = clipY1_ = 0;
  clipX2_ = kPictureWidth;
  clipY2_ = kPictureHeight;
  stateValid_ = false;
  drawCalls_ = 0;
  warmUpSlice_ = 0;
  return true;
}

bool CQuadBatch::UseProgramFor(int shaderMode) {
  unsigned& program = programs_[shaderMode];
  if (!program && !linkFailed_[shaderMode]) {
    const std::string fragment =
        "#version 330 core\n#define MODE " + std::to_string(shaderMode) + "\n" + kFragmentShader;
    program = LinkGlProgram("2D shader", kVertexShader, fragment.c_str());
    linkFailed_[shaderMode] = program == 0;
    if (program) {
      glUseProgram(program);
      glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
    }
  }
  if (program) glUseProgram(program);
  return program != 0;
}

bool CQuadBatch::ContinueWarmUp() {
  if (warmUpSlice_ >= kWarmUpSlices || !programs_[0]) return false;
  WarmUp(warmUpSlice_++);
  return warmUpSlice_ < kWarmUpSlices;
}

void CQuadBatch::WarmUp(int slice) {
  // Slices 0 and 1: pictures filtered and wrapped as CreateTexture makes them; the
  // rasteriser's pixel code differs between power-of-two sizes and others, so one of
  // each. Slice 2: plain boxes.
  Flush();  // quads the game queued land in its own clip, with the state they expect
  GLuint picture = 0;
  if (slice < 2) {
    std::vector<std::uint8_t> texels(3 * 3 * 4, 255);
    texels[7] = 0;
    texels[11] = 128;
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2 + slice, 2 + slice, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  const std::uint64_t drawCalls = drawCalls_;
  const int x1 = clipX1_, y1 = clipY1_, x2 = clipX2_, y2 = clipY2_;
  SetClip(0, 0, 0, 0);  // nothing lands on the picture
  stateValid_ = false;  // the picture's texture binding changed
  const int modes[] = {DX_BLENDMODE_NOBLEND, DX_BLENDMODE_ALPHA, DX_BLENDMODE_ADD,
                       DX_BLENDMODE_SUB,     DX_BLENDMODE_MUL,   DX_BLENDMODE_SCREEN};
  const auto texture = static_cast<std::uint32_t>(picture);
  for (const int mode : modes) {
    for (const int variant : {0, 1, 2}) {
      const bool transparent = variant != 1, nearest = variant == 2;
      Quad2D quad;
      quad.texture = texture;
      quad.blendMode = mode;
      quad.transparent = transparent;
      const float xs[4] = {0, 8, 8, 0}, ys[4] = {0, 0, 8, 8}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
      std::copy(xs, xs + 4, quad.x);
      std::copy(ys, ys + 4, quad.y);
      std::copy(us, us + 4, quad.u);
      std::copy(vs, vs + 4, quad.v);
      Add(quad, nearest);
      Flush();
      // A map's background lands behind the scenery (FlushBehindDepth): opaque pictures.
      if (mode == DX_BLENDMODE_NOBLEND && !transparent && texture != 0) {
        Add(quad, nearest);
        FlushBehindDepth();
      }
    }
  }
  glFinish();
  if (picture) {
    TouchTexture(picture);
    glDeleteTextures(1, &picture);
  }
  SetClip(x1, y1, x2, y2);
  drawCalls_ = drawCalls;  // the game's draws are counted, not these
  stateValid_ = false;
}

void CQuadBatch::Shutdown() {
  vertices_.clear();
  if (white_) glDeleteTextures(1, &white_);
  if (nearestSampler_) glDeleteSamplers(1, &nearestSampler_);
  nearestSampler_ = 0;
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  for (int mode = 0; mode < kShaderModes; ++mode) {
    if (programs_[mode]) glDeleteProgram(programs_[mode]);
    programs_[mode] = 0;
    linkFailed_[mode] = false;
  }
  vao_ = vbo_ = ibo_ = white_ = 0;
}

void CQuadBatch::SetTarget(unsigned framebuffer, int width, int height) {
  Flush();
  framebuffer_ = framebuffer;
  width_ = width;
  height_ = height;
  stateValid_ = false;
}

void CQuadBatch::Add(const Quad2D& quad, bool nearest) {
  if (!programs_[0]) return;
  const std::uint32_t texture = quad.texture ? quad.texture : white_;
  int mode = quad.blendMode;
  if (!IsKnownBlendMode(mode)) {
    if (std::find(warnedModes_.begin(), warnedModes_.end(), mode) == warnedModes_.end()) {
      warnedModes_.push_back(mode);
      LogWarning("blend mode %d is not supported; drawn as alpha blending", mode);
    }
    mode = DX_BLENDMODE_ALPHA;
  }
  const bool usesValue = BlendSetupFor(mode).usesValue;
  if (mode == DX_BLENDMODE_NOBLEND && !quad.transparent) mode = kOpaqueBatch;
  // A plain box reads one white texel: nearest is the same and cheaper.
  if (!quad.texture) nearest = true;
  if (!vertices_.empty() && (texture != batchTexture_ || mode != batchMode_ || nearest != batchNearest_)) Flush();
  if (vertices_.size() >= static_cast<std::size_t>(kMaxQuadsPerDraw) * 4) Flush();
  batchTexture_ = texture;
  batchMode_ = mode;
  batchNearest_ = nearest;

  const std::uint8_t alpha = usesValue ? static_cast<std::uint8_t>(std::clamp(quad.blendValue, 0, 255)) : 255;
  const std::uint8_t opaque = quad.transparent ? 0 : 255;
  for (int i = 0; i < 4; ++i) {
    vertices_.push_back({quad.x[i], quad.y[i], quad.u[i], quad.v[i], quad.r, quad.g, quad.b, alpha, opaque, {}});
  }
}

void CQuadBatch::Flush() {
  if (vertices_.empty() || !programs_[0]) return;
  // The vertex array and buffer are bound on every flush: uploading a mesh or a texture
  // between two batches binds others without telling the batch, and mapping whatever
  // buffer is bound would write quads into a mesh's vertices.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  if (!stateValid_) {
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    ApplyScissor();
    stateValid_ = true;
    stateMode_ = -1;
  }
  if (stateMode_ != batchMode_) {
    if (batchMode_ == kOpaqueBatch) {
      // The quads write alpha 1, which is what the picture holds everywhere (it is
      // cleared to 1 and blending keeps it), so the colour mask stays whole: a partial
      // mask makes the software rasteriser read and merge every pixel.
      UseProgramFor(kOpaqueShaderMode);
      glDisable(GL_BLEND);
    } else {
      const blendSetup blend = BlendSetupFor(batchMode_);
      if (!UseProgramFor(blend.shaderMode)) {  // the link failed and was logged
        vertices_.clear();
        stateMode_ = -1;
        return;
      }
      glBlendEquationSeparate(blend.equation, GL_FUNC_ADD);
      glBlendFuncSeparate(blend.sourceFactor, blend.destFactor, GL_ZERO, GL_ONE);
    }
    stateMode_ = batchMode_;
  }
  // The vertex buffer is a ring: each run is written behind the previous ones without
  // synchronising, and the buffer is orphaned only when the ring is full, so the
  // driver never waits for a draw still reading earlier vertices.
  const std::size_t bytes = vertices_.size() * sizeof(vertex);
  if (ringOffset_ + bytes > kRingBytes) {
    glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
    ringOffset_ = 0;
  }
  void* target = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(ringOffset_), static_cast<GLsizeiptr>(bytes),
                                  GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  if (!target) {
    LogError("the 2D vertex buffer could not be mapped; %zu quads dropped", vertices_.size() / 4);
    vertices_.clear();
    return;
  }
  std::memcpy(target, vertices_.data(), bytes);
  glUnmapBuffer(GL_ARRAY_BUFFER);
  const GLint baseVertex = static_cast<GLint>(ringOffset_ / sizeof(vertex));
  ringOffset_ += bytes;
  glBindTexture(GL_TEXTURE_2D, batchTexture_);
  if (batchNearest_) glBindSampler(0, nearestSampler_);
  const GLsizei indexCount = static_cast<GLsizei>(vertices_.size() / 4 * 6);
  if (behindDepth_) {
    // Every fragment at depth 1, which passes only where the clear value is left.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDepthRange(1.0, 1.0);
  }
  glDrawElementsBaseVertex(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, baseVertex);
  if (batchNearest_) glBindSampler(0, 0);
  if (behindDepth_) {
    glDepthRange(0.0, 1.0);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
  }
  if (batchMode_ == kOpaqueBatch) {
    // Leave the state gl_context.h documents: blending on.
    glEnable(GL_BLEND);
    stateMode_ = -1;
  }
  ++drawCalls_;
  vertices_.clear();
}

void CQuadBatch::FlushBehindDepth() {
  behindDepth_ = true;
  Flush();
  behindDepth_ = false;
}

void CQuadBatch::FlushBehindDepthWithin(int x0, int y0, int x1, int y1) {
  if (vertices_.empty()) return;
  within_ = true;
  withinX0_ = x0;
  withinY0_ = y0;
  withinX1_ = x1;
  withinY1_ = y1;
  ApplyScissor();
  FlushBehindDepth();
  within_ = false;
  ApplyScissor();
}

void CQuadBatch::TouchTexture(std::uint32_t texture) {
  if (!vertices_.empty() && texture == batchTexture_) Flush();
}

void CQuadBatch::SetClip(int x1, int y1, int x2, int y2) {
  x1 = std::clamp(x1, 0, kPictureWidth);
  x2 = std::clamp(x2, x1, kPictureWidth);
  y1 = std::clamp(y1, 0, kPictureHeight);
  y2 = std::clamp(y2, y1, kPictureHeight);
  if (x1 == clipX1_ && y1 == clipY1_ && x2 == clipX2_ && y2 == clipY2_) return;
  Flush();
  clipX1_ = x1;
  clipY1_ = y1;
  clipX2_ = x2;
  clipY2_ = y2;
  ApplyScissor();
}

void CQuadBatch::ApplyScissor() const {
  glEnable(GL_SCISSOR_TEST);
  // Game units to picture pixels; GL counts rows from the bottom of the picture.
  const auto toX = [this](int x) {
    return static_cast<int>(std::lround(static_cast<double>(x) * width_ / kPictureWidth));
  };
  const auto toY = [this](int y) {
    return static_cast<int>(std::lround(static_cast<double>(y) * height_ / kPictureHeight));
  };
  const int x1 = toX(clipX1_), x2 = toX(clipX2_), y1 = toY(clipY1_), y2 = toY(clipY2_);
  int left = x1, bottom = height_ - y2, right = x2, top = height_ - y1;
  if (within_) {
    left = std::max(left, withinX0_);
    bottom = std::max(bottom, withinY0_);
    right = std::max(left, std::min(right, withinX1_));
    top = std::max(bottom, std::min(top, withinY1_));
  }
  glScissor(left, bottom, right - left, top - bottom);
}

}  // namespace vq::platform
