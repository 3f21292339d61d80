// The OpenGL 3.3 3D renderer: lit meshes (the default directional light per vertex,
// point lights with range and three attenuation factors per pixel, each part of a mesh
// lit only by the lights that reach it) with linear fog, and camera-facing billboards
// batched into one draw per run of equal texture, blend mode and state. It draws into
// the SDL backend's picture framebuffer; opaque surfaces that write depth go in front
// of a held-back backdrop (see LandBackdrop in gl_context.h).
#include "platform/sdl/gl_api.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/billboard_fit.h"
#include "platform/light_reach.h"
#include "platform/log.h"
#include "platform/renderer3d.h"
#include "platform/sdl/gl_batch2d.h"
#include "platform/sdl/gl_program.h"
#include "platform/sdl/gl_context.h"

namespace vq::platform {
namespace {

// The ambient and directional light and the fog are worked out per vertex and
// interpolated, so the pixel stage of most draws is left with a texture read and a few
// multiplies, which is what a software rasteriser can afford for every pixel of the
// screen. Fog is linear in the depth, so its interpolated factor equals the per-pixel
// one; it is clamped per pixel. The directional light is the same on flat faces, and
// close to it on curved ones. Point lights fall off within a scenery face, so a draw
// with point lights switched on lights every pixel (scenery faces are wider than a
// light's range, so the light stays per pixel). Each run of a mesh's triangles gets
// only the lights whose range reaches its bounds, and runs that none reaches take the
// sunlit program: in the demo's tour that changed at most 406 of 384,000 pixels of a
// screenshot, by one level (the sun per vertex on curved faces), and cut the CPU time
// of a stage frame of the point-lit maps by 8 to 31%. Within a lit run, the lit program
// runs only inside the screen rectangle of the part of the run's box within the lights'
// reach and the sunlit one draws the rest (a castle wall lit by one lamp: 10 to 15% of
// the frame, and the wall's part rather than the light's whole reach 4 to 10% more; no
// pixel of the stage pictures changed, the walls being flat). Both sides of a surface are
// lit (the back with the normal turned over) and the pixel takes the side it shows.
//
// One program per variant (see shaderKey): the lighting model and the blend class are
// fixed by defines, so a variant does no per-pixel work for what the draw switches off.
// Fog costs a clamp and a mix per pixel and is always there: with fog off its range
// lies beyond any depth, and effects that fog to black get a black fog colour. Each
// program holds up to a megabyte in the software rasteriser, so there are few.
//   LIGHTING 0 unlit (billboards), 1 ambient + the default light, 2 that plus the point
//            lights. Unlit meshes take 1 with an ambient of 1, no sunlight and no
//            emissive colour, which leaves their colour as it is.
//   BLEND    0 cut-out (blend mode none): clearly transparent texels go, alpha 1, no blending
//            1 straight (colour, alpha): alpha, add and subtract
//            2 multiply                   3 pre-multiplied (screen)
//            4 opaque: alpha blending of a source known to have alpha 1 everywhere, which
//              writes the source; nothing is discarded and blending is off (unlit or
//              sunlit draws only: see DrawMesh)
const char* const kSceneVertexCode = R"(
uniform vec4 uDiffuse;
uniform vec3 uLightDirection;
uniform vec3 uLightDiffuse;
uniform vec3 uAmbient;
uniform vec2 uFogRange;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform bool uOpaque;
uniform vec3 uEmissive;
uniform vec3 uFogColour;
uniform float uBlendValue;
out vec2 vUv;
out vec4 vColour;
#if LIGHTING == 1
out vec3 vLightFront;
out vec3 vLightBack;
// The ambient and directional light on a surface whose outward normal is `n`.
vec3 Light(vec3 n) { return uAmbient + uLightDiffuse * max(dot(n, -uLightDirection), 0.0); }
#elif LIGHTING == 2
#define MAX_POINT_LIGHTS 8
uniform int uPointCount;
uniform vec3 uPointPosition[MAX_POINT_LIGHTS];
uniform vec3 uPointDiffuse[MAX_POINT_LIGHTS];
uniform vec4 uPointParams[MAX_POINT_LIGHTS];  // range, attenuation 0, 1, 2
out vec3 vWorld;
out vec3 vNormal;
flat out vec3 vLightDirection;
flat out vec3 vLightDiffuse;
flat out vec3 vAmbient;
// The first two point lights; a range of 0 where there is none.
flat out vec3 vPointPosition0, vPointPosition1;
flat out vec3 vPointDiffuse0, vPointDiffuse1;
flat out vec4 vPointParams0, vPointParams1;
#endif
out float vFog;  // 1 clear .. 0 all fog, not yet clamped
float Fog(vec3 world) {
  float depth = dot(world - uCameraPosition, uCameraForward);
  return (uFogRange.y - depth) / max(uFogRange.y - uFogRange.x, 1e-4);
}
// The draw's constants reach the pixel stage as flat values: the software rasteriser
// loads a uniform for every block of pixels, which cost as much as a varying's
// interpolation, and passes a flat value on for nothing.
flat out float vOpaque;
flat out vec3 vEmissive;
flat out vec3 vFogColour;
flat out float vBlendValue;
void PassDrawConstants() {
  vOpaque = uOpaque ? 1.0 : 0.0;
  vEmissive = uEmissive;
  vFogColour = uFogColour;
  vBlendValue = uBlendValue;
#if LIGHTING == 2
  vLightDirection = uLightDirection;
  vLightDiffuse = uLightDiffuse;
  vAmbient = uAmbient;
  vPointPosition0 = uPointPosition[0];
  vPointPosition1 = uPointPosition[1];
  vPointDiffuse0 = uPointDiffuse[0];
  vPointDiffuse1 = uPointDiffuse[1];
  vPointParams0 = uPointCount > 0 ? uPointParams[0] : vec4(0.0);
  vPointParams1 = uPointCount > 1 ? uPointParams[1] : vec4(0.0);
#endif
}
)";

const char* const kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
uniform mat4 uWorld;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat3 uUvTransform;
void main() {
  vec4 world = uWorld * vec4(aPosition, 1.0);
  vUv = (uUvTransform * vec3(aUv, 1.0)).xy;
  vColour = uDiffuse * aColour;
#if LIGHTING == 1
  vec3 n = uNormalMatrix * aNormal;
  float length2 = dot(n, n);
  n = length2 > 0.0 ? n * inversesqrt(length2) : n;
  vLightFront = Light(n);
  vLightBack = Light(-n);
#elif LIGHTING == 2
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
#endif
  vFog = Fog(world.xyz);
  PassDrawConstants();
  gl_Position = uViewProjection * world;
}
)";

const char* const kBillboardVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
uniform mat4 uViewProjection;
void main() {
  vUv = aUv;
  vColour = uDiffuse * aColour;
  vFog = Fog(aPosition);
  PassDrawConstants();
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kFragmentShader = R"(
in vec2 vUv;
in vec4 vColour;
#if LIGHTING == 1
in vec3 vLightFront;
in vec3 vLightBack;
#elif LIGHTING == 2
#define MAX_POINT_LIGHTS 8
in vec3 vWorld;
in vec3 vNormal;
flat in vec3 vLightDirection;
flat in vec3 vLightDiffuse;
flat in vec3 vAmbient;
flat in vec3 vPointPosition0, vPointPosition1;
flat in vec3 vPointDiffuse0, vPointDiffuse1;
flat in vec4 vPointParams0, vPointParams1;
uniform int uPointCount;
uniform vec3 uPointPosition[MAX_POINT_LIGHTS];
uniform vec3 uPointDiffuse[MAX_POINT_LIGHTS];
uniform vec4 uPointParams[MAX_POINT_LIGHTS];  // range, attenuation 0, 1, 2
// The light a point light at `position` gives a surface at vWorld facing `n`.
vec3 PointLight(vec3 n, vec3 position, vec3 diffuse, vec4 p) {
  vec3 d = position - vWorld;
  float distance = length(d);
  if (!(distance < p.x)) return vec3(0.0);
  float attenuation = p.y + p.z * distance + p.w * distance * distance;
  float lambert = distance > 0.0 ? max(dot(n, d), 0.0) / distance : 1.0;
  return diffuse * (lambert / max(attenuation, 1e-4));
}
#endif
in float vFog;
flat in float vOpaque;
flat in vec3 vEmissive;
flat in vec3 vFogColour;
flat in float vBlendValue;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
  vec4 texel = texture(uTexture, vUv);
  texel.a = max(texel.a, vOpaque);
  vec4 base = vColour * texel;
#if BLEND == 0
  if (base.a < 0.5) discard;
#elif BLEND != 4
  if (base.a < 0.004) discard;
#endif
  vec3 colour = base.rgb;
#if LIGHTING == 1
  colour = colour * (gl_FrontFacing ? vLightFront : vLightBack) + vEmissive;
#elif LIGHTING == 2
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 light = vAmbient + vLightDiffuse * max(dot(n, -vLightDirection), 0.0);
  light += PointLight(n, vPointPosition0, vPointDiffuse0, vPointParams0);
  light += PointLight(n, vPointPosition1, vPointDiffuse1, vPointParams1);
  for (int i = 2; i < uPointCount; ++i) light += PointLight(n, uPointPosition[i], uPointDiffuse[i], uPointParams[i]);
  colour = colour * light + vEmissive;
#endif
  colour = mix(vFogColour, colour, clamp(vFog, 0.0, 1.0));
#if BLEND == 0 || BLEND == 4
  fragColour = vec4(colour, 1.0);
#elif BLEND == 2
  float a = base.a * vBlendValue;
  fragColour = vec4(mix(vec3(1.0), colour, a), a);
#elif BLEND == 3
  float a = base.a * vBlendValue;
  fragColour = vec4(colour * a, a);
#else
  fragColour = vec4(colour, base.a * vBlendValue);
#endif
}
)";

// Which variant of the 3D program a draw needs.
struct shaderKey {
  bool billboard = false;
  int lighting = 0;    // LIGHTING
  int blendClass = 1;  // BLEND
};
constexpr int kLightingModels = 3, kBlendClasses = 5;
constexpr int kProgramVariants = 2 * kLightingModels * kBlendClasses;
constexpr int kBlendCutout = 0, kBlendStraight = 1, kBlendMultiply = 2, kBlendPremultiplied = 3, kBlendOpaque = 4;

int VariantIndex(const shaderKey& key) {
  return ((key.billboard ? 1 : 0) * kLightingModels + key.lighting) * kBlendClasses + key.blendClass;
}

// The blend class of a blend mode (see BLEND); `knownOpaque`: the source alpha is 1
// everywhere (texture, vertex colours, material and blend value).
int BlendClassFor(int blendMode, bool knownOpaque) {
  switch (blendMode) {
    case DX_BLENDMODE_NOBLEND:
      return kBlendCutout;
    case DX_BLENDMODE_MUL:
      return kBlendMultiply;
    case DX_BLENDMODE_SCREEN:
      return kBlendPremultiplied;
    case DX_BLENDMODE_ADD:
    case DX_BLENDMODE_SUB:
      return kBlendStraight;
    default:
      return knownOpaque ? kBlendOpaque : kBlendStraight;
  }
}

// Uniform locations of one program.
struct Program {
  GLuint id = 0;
  GLint world = -1, viewProjection = -1, normalMatrix = -1, uvTransform = -1;
  GLint opaque = -1, diffuse = -1, emissive = -1;
  GLint lightDirection = -1, lightDiffuse = -1, ambient = -1;
  GLint pointCount = -1, pointPosition = -1, pointDiffuse = -1, pointParams = -1;
  GLint fogColour = -1, fogRange = -1, cameraPosition = -1, cameraForward = -1;
  GLint blendValue = -1, texture = -1;
  std::uint64_t stateVersion = ~0ull;
  std::uint64_t lightsVersion = ~0ull;  // scene state and light bits of the last ApplyPointLights
  std::uint32_t lightsMask = 0;
  bool failed = false;  // linking failed once; not tried again

  bool Init(const shaderKey& key) {
    char defines[160];
    std::snprintf(defines, sizeof defines, "#version 330 core\n#define LIGHTING %d\n#define BLEND %d\n", key.lighting,
                  key.blendClass);
    const std::string fragment = std::string(defines) + kFragmentShader;
    const std::string vertex =
        std::string(defines) + kSceneVertexCode + (key.billboard ? kBillboardVertexShader : kMeshVertexShader);
    id = LinkGlProgram("3D shader", vertex.c_str(), fragment.c_str());
    if (!id) {
      failed = true;
      return false;
    }
    auto at = [this](const char* name) { return glGetUniformLocation(id, name); };
    world = at("uWorld");
    viewProjection = at("uViewProjection");
    normalMatrix = at("uNormalMatrix");
    uvTransform = at("uUvTransform");
    opaque = at("uOpaque");
    diffuse = at("uDiffuse");
    emissive = at("uEmissive");
    lightDirection = at("uLightDirection");
    lightDiffuse = at("uLightDiffuse");
    ambient = at("uAmbient");
    pointCount = at("uPointCount");
    pointPosition = at("uPointPosition");
    pointDiffuse = at("uPointDiffuse");
    pointParams = at("uPointParams");
    fogColour = at("uFogColour");
    fogRange = at("uFogRange");
    cameraPosition = at("uCameraPosition");
    cameraForward = at("uCameraForward");
    blendValue = at("uBlendValue");
    texture = at("uTexture");
    glUseProgram(id);
    glUniform1i(texture, 0);
    return true;
  }

  // Uploads the scene uniforms when the state changed since this program last saw it.
  // Uniforms a variant does not use have location -1, which GL ignores.
  void ApplyScene(const Scene3DState& state) {
    if (stateVersion == state.version) return;
    stateVersion = state.version;
    const glm::mat4 viewProjection4 = state.projection * state.view;
    glUniformMatrix4fv(viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection4));
    glUniform3fv(lightDirection, 1, glm::value_ptr(state.lightDirection));
    glUniform3fv(lightDiffuse, 1, glm::value_ptr(state.lighting ? state.lightDiffuse : glm::vec3(0.0f)));
    glUniform3fv(ambient, 1, glm::value_ptr(state.lighting ? state.ambient : glm::vec3(1.0f)));
    // With fog off the fog starts beyond any depth, so its factor is 1 everywhere.
    if (state.fog) {
      glUniform2f(fogRange, state.fogStart, state.fogEnd);
    } else {
      glUniform2f(fogRange, 1.0e30f, 2.0e30f);
    }
    glUniform3fv(cameraPosition, 1, glm::value_ptr(state.cameraPosition));
    glUniform3fv(cameraForward, 1, glm::value_ptr(state.cameraForward));
  }

  // Uploads the point lights of `state` whose bits are set in `lights`, in their order
  // (the shader sums them in that order), when they differ from the last upload.
  void ApplyPointLights(const Scene3DState& state, std::uint32_t lights) {
    if (lightsVersion == state.version && lightsMask == lights) return;
    lightsVersion = state.version;
    lightsMask = lights;
    glm::vec3 positions[kMaxActivePointLights], colours[kMaxActivePointLights];
    glm::vec4 params[kMaxActivePointLights];
    int count = 0;
    for (int i = 0; i < kMaxActivePointLights; ++i) {
      if ((lights & (1u << i)) == 0) continue;
      const PointLight3D& light = state.pointLights[i];
      positions[count] = light.position;
      colours[count] = light.diffuse;
      params[count] = glm::vec4(light.range, light.atten0, light.atten1, light.atten2);
      ++count;
    }
    glUniform1i(pointCount, count);
    if (count > 0) {
      glUniform3fv(pointPosition, count, glm::value_ptr(positions[0]));
      glUniform3fv(pointDiffuse, count, glm::value_ptr(colours[0]));
      glUniform4fv(pointParams, count, glm::value_ptr(params[0]));
    }
  }
};

struct GlMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  bool opaqueColours = true;        // every vertex colour has alpha 1
  glm::vec3 low{0.0f}, high{0.0f};  // bounds of the vertices in model space
  std::vector<triangleRun> runs;    // for choosing point lights per part of the mesh
};

// Widest run of triangles, in model units, that point lights are chosen for together.
// Scenery lights reach a few hundred units; a ground a few thousand units long is
// split into runs a light reaches only a few of. Narrower runs add draw calls.
constexpr float kLightRunExtent = 256.0f;

struct BillboardVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 colour;
};

GLint WrapFor(int mode) {
  switch (mode) {
    case DX_TEXADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case DX_TEXADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

void ApplyDepth(const Scene3DState& state) {
  if (state.zUse) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(state.zWrite ? GL_TRUE : GL_FALSE);
}

// Blending for a blend class: cut-out and opaque draws write alpha 1 over the
// destination, which alpha blending turns into the source unchanged; they draw with
// blending off instead. The picture's alpha is 1 everywhere (it is cleared to 1 and
// every blend keeps it), so they may write it: a partial colour mask would make the
// software rasteriser read and merge every pixel, which is what blending costs.
void ApplyBlend(Program& program, int blendMode, int blendClass, int blendValue, bool usesShaderValue) {
  if (blendClass == kBlendCutout || blendClass == kBlendOpaque) {
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return;
  }
  const blendSetup blend = BlendSetupFor(blendMode);
  glEnable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlendEquationSeparate(blend.equation, GL_FUNC_ADD);
  glBlendFuncSeparate(blend.sourceFactor, blend.destFactor, GL_ZERO, GL_ONE);
  glUniform1f(program.blendValue, usesShaderValue && blend.usesValue ? std::clamp(blendValue, 0, 255) / 255.0f : 1.0f);
}

// Fog hides what lies far off in the fog colour; effects that add light (add,
// subtract, screen) fade to nothing instead, which is fogging to black.
void ApplyFogColour(Program& program, const Scene3DState& state, int blendMode) {
  const bool toBlack =
      blendMode == DX_BLENDMODE_ADD || blendMode == DX_BLENDMODE_SUB || blendMode == DX_BLENDMODE_SCREEN;
  const glm::vec3 colour = toBlack ? glm::vec3(0.0f) : state.fogColour;
  glUniform3fv(program.fogColour, 1, glm::value_ptr(colour));
}

// Whether billboards drawn under state b may join a run begun under state a: the scene
// fields a billboard flush reads are equal (billboards are drawn unlit). Objects set
// and reset the depth writes around each billboard, which bumps the version without
// changing anything between two objects.
bool SameBillboardState(const Scene3DState& a, const Scene3DState& b) {
  if (a.version == b.version) return true;
  return a.zUse == b.zUse && a.zWrite == b.zWrite && a.fog == b.fog && a.view == b.view &&
         a.projection == b.projection && a.cameraPosition == b.cameraPosition && a.cameraForward == b.cameraForward &&
         (!a.fog || (a.fogColour == b.fogColour && a.fogStart == b.fogStart && a.fogEnd == b.fogEnd));
}

class CGlRenderer3D final : public CRenderer3D {
 public:
  bool Init() {
    // The two variants every map draws; the others are linked when first asked for
    // (PrepareDrawing links and runs them all ahead of time).
    if (!ProgramFor({false, 1, kBlendStraight}) || !ProgramFor({true, 0, kBlendCutout})) return false;
    glGenVertexArrays(1, &billboardVao_);
    glGenBuffers(1, &billboardVbo_);
    glGenBuffers(1, &billboardEbo_);
    glBindVertexArray(billboardVao_);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex),
                          reinterpret_cast<void*>(offsetof(BillboardVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex),
                          reinterpret_cast<void*>(offsetof(BillboardVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex),
                          reinterpret_cast<void*>(offsetof(BillboardVertex, colour)));
    // One index buffer for the largest batch: quads as two triangles.
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(kMaxBillboardsPerDraw) * 6);
    for (std::uint32_t q = 0; q < kMaxBillboardsPerDraw; ++q) {
      const std::uint32_t b = q * 4;
      const std::uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy(quad, quad + 6, indices.begin() + q * 6);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboardEbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    for (int mip = 0; mip < 2; ++mip) {
      for (int u = 0; u < 3; ++u) {
        for (int v = 0; v < 3; ++v) {
          GLuint& sampler = samplers_[mip][u][v];
          glGenSamplers(1, &sampler);
          glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
          glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
          glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, WrapFor(u + 1));
          glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, WrapFor(v + 1));
        }
      }
    }
    // A white texel for untextured meshes keeps the shader's texture path uniform.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const std::uint8_t texel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    warmUpSlice_ = 0;
    return true;
  }

  bool ContinueWarmUp() override {
    if (warmUpSlice_ >= kWarmUpSlices) return false;
    WarmUp(warmUpSlice_++);
    return warmUpSlice_ < kWarmUpSlices;
  }

  // Links every program variant and draws with each under the states it is used with,
  // into an empty scissor rectangle: the software rasteriser compiles its pixel code
  // on the first draw of each combination, which would otherwise stall the first
  // frame that shows a new effect or map. The work is cut into slices (fog off, then
  // on: the meshes of each lighting model, then the billboards) that the frames after
  // the first one take in turn while the logo shows, so the first picture waits for
  // none of it; a draw before the last slice finishes it at once.
  static constexpr int kWarmUpSlices = 2 * (kLightingModels + 1);
  void FinishWarmUp() {
    if (warming_) return;
    while (warmUpSlice_ < kWarmUpSlices) WarmUp(warmUpSlice_++);
  }
  void WarmUp(int slice) {
    warming_ = true;
    const std::uint64_t drawCalls = drawCalls_;  // the count is of the caller's draws
    const bool fog = slice >= kLightingModels + 1;
    const int part = slice % (kLightingModels + 1);  // a lighting model, or the billboards
    Flush();
    FlushQuadBatch();
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    // A picture with transparent texels, filtered and wrapped as pictures are.
    const std::uint8_t texels[16] = {255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 128, 255, 255, 255, 255};
    GLuint picture = 0;
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    MeshUpload triangle;
    triangle.vertices.resize(3);
    triangle.vertices[0].position = {-0.5f, -0.5f, 0.5f};
    triangle.vertices[1].position = {0.5f, -0.5f, 0.5f};
    triangle.vertices[2].position = {0.0f, 0.5f, 0.5f};
    triangle.indices = {0, 1, 2};
    const std::uint32_t mesh = CreateMesh(triangle);
    Scene3DState state;  // identity view and projection: the triangle is in view
    const int modes[] = {DX_BLENDMODE_NOBLEND, DX_BLENDMODE_ALPHA, DX_BLENDMODE_ADD,
                         DX_BLENDMODE_SUB,     DX_BLENDMODE_MUL,   DX_BLENDMODE_SCREEN};
    state.fog = fog;
    if (part < kLightingModels) {
      const int lighting = part;
      state.lighting = lighting > 0;
      state.pointLightCount = lighting == 2 ? 1 : 0;
      state.pointLights[0].range = 1.0e6f;  // reaches the triangle
      ++state.version;
      for (const int mode : modes) {
        MeshDraw draw;
        draw.mesh = mesh;
        draw.blendMode = mode;
        for (const std::uint32_t texture : {0u, static_cast<std::uint32_t>(picture)}) {
          draw.texture = texture;  // 0: white, known opaque
          DrawMesh(state, draw);
        }
      }
    } else {
      state.lighting = false;
      state.pointLightCount = 0;
      for (const bool zWrite : {true, false}) {
        state.zWrite = zWrite;
        ++state.version;
        for (const int mode : modes) {
          BillboardDraw draw;
          draw.texture = picture;
          draw.blendMode = mode;
          const glm::vec3 corners[4] = {
              {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}};
          const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
          std::copy(corners, corners + 4, draw.corners);
          std::copy(uvs, uvs + 4, draw.uv);
          DrawBillboard(state, draw);
          Flush();
        }
      }
    }
    glFinish();
    DeleteMesh(mesh);
    glDeleteTextures(1, &picture);
    ApplyPictureTarget();
    // The slice's own scene versions must not pass for the game's.
    for (Program& program : programs_) program.stateVersion = ~0ull;
    drawCalls_ = drawCalls;
    warming_ = false;
  }

  ~CGlRenderer3D() override {
    for (auto& [id, mesh] : meshes_) Release(mesh);
    if (billboardVao_) glDeleteVertexArrays(1, &billboardVao_);
    if (billboardVbo_) glDeleteBuffers(1, &billboardVbo_);
    if (billboardEbo_) glDeleteBuffers(1, &billboardEbo_);
    for (auto& level : samplers_) {
      for (auto& row : level) glDeleteSamplers(3, row);
    }
    if (white_) glDeleteTextures(1, &white_);
    for (Program& program : programs_) {
      if (program.id) glDeleteProgram(program.id);
    }
  }

  std::uint32_t CreateMesh(const MeshUpload& upload) override {
    if (upload.vertices.empty() || upload.indices.empty()) return 0;
    GlMesh mesh;
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ebo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.vertices.size() * sizeof(Vertex3D)),
                 upload.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D),
                          reinterpret_cast<void*>(offsetof(Vertex3D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D),
                          reinterpret_cast<void*>(offsetof(Vertex3D, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), reinterpret_cast<void*>(offsetof(Vertex3D, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex3D),
                          reinterpret_cast<void*>(offsetof(Vertex3D, colour)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.indices.size() * 4), upload.indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    mesh.indexCount = static_cast<GLsizei>(upload.indices.size());
    mesh.low = mesh.high = upload.vertices.front().position;
    for (const Vertex3D& v : upload.vertices) {
      mesh.low = glm::min(mesh.low, v.position);
      mesh.high = glm::max(mesh.high, v.position);
    }
    mesh.runs = SplitTriangleRuns(upload.vertices, upload.indices, kLightRunExtent);
    mesh.opaqueColours = std::all_of(upload.vertices.begin(), upload.vertices.end(),
                                     [](const Vertex3D& v) { return v.colour.a == 1.0f; });
    const std::uint32_t id = nextMesh_++;
    meshes_[id] = mesh;
    return id;
  }

  void DeleteMesh(std::uint32_t id) override {
    const auto found = meshes_.find(id);
    if (found == meshes_.end()) return;
    Release(found->second);
    meshes_.erase(found);
  }

  void DrawMesh(const Scene3DState& state, const MeshDraw& draw) override {
    FinishWarmUp();
    const auto found = meshes_.find(draw.mesh);
    if (found == meshes_.end()) return;
    const GlMesh& mesh = found->second;
    // A mesh wholly outside the view draws no pixel.
    if (BoxOffScreen(state.projection * state.view * draw.world, mesh.low, mesh.high)) return;
    Flush();
    FlushQuadBatch();
    if (!state.lighting || state.pointLightCount <= 0) {
      DrawTriangles(state, draw, mesh, 0, static_cast<std::uint32_t>(mesh.indexCount / 3), 0, mesh.low, mesh.high);
      return;
    }
    // Each run gets the lights that reach it; consecutive runs with the same lights
    // are drawn together, in the mesh's triangle order. Runs wholly outside the view
    // draw no pixel: they are left out, or drawn inside a draw of the runs around them
    // when those share their lights (a long wall lit in places is mostly off-screen,
    // and each draw costs the software rasteriser about as much as a small sprite).
    const glm::mat4 clipFromModel = state.projection * state.view * draw.world;
    std::uint32_t first = 0, count = 0, lights = 0;
    std::uint32_t offScreen = 0;              // triangles of off-screen runs after the open draw's last run
    glm::vec3 drawLow(0.0f), drawHigh(0.0f);  // bounds of the open draw's on-screen runs (model space)
    for (const triangleRun& run : mesh.runs) {
      if (BoxOffScreen(clipFromModel, run.low, run.high)) {
        if (count > 0) {
          offScreen += run.triangleCount;
        } else {
          first += run.triangleCount;
        }
        continue;
      }
      glm::vec3 low, high;
      TransformBox(draw.world, run.low, run.high, low, high);
      const std::uint32_t reaching = LightsReachingBox(state, low, high);
      if (count > 0 && reaching != lights) {
        DrawTriangles(state, draw, mesh, first, count, lights, drawLow, drawHigh);
        first += count + offScreen;
        count = 0;
      } else {
        count += offScreen;
      }
      if (count == 0) {
        drawLow = run.low;
        drawHigh = run.high;
      } else {
        drawLow = glm::min(drawLow, run.low);
        drawHigh = glm::max(drawHigh, run.high);
      }
      offScreen = 0;
      lights = reaching;
      count += run.triangleCount;
    }
    if (count > 0) DrawTriangles(state, draw, mesh, first, count, lights, drawLow, drawHigh);
  }

  void DrawBillboard(const Scene3DState& state, const BillboardDraw& submitted) override {
    FinishWarmUp();
    if (!submitted.texture) return;
    // Pixels that would be clipped away or discarded are not drawn: a billboard wholly
    // off-screen is skipped, and one with transparent margins shrinks to the part of
    // its picture that can show (texels of alpha 0 are discarded by every blend mode).
    if (QuadOffScreen(state.projection * state.view, submitted.corners)) return;
    BillboardDraw draw = submitted;
    if (draw.transparent) {
      texelBox visible;
      int width = 0, height = 0;
      if (SdlVisibleTexelBox(draw, visible, width, height)) {
        if (visible.Empty()) return;
        TrimBillboard(draw, visible, width, height);
      }
    }
    const bool sameRun = !pending_.empty() && pendingTexture_ == draw.texture && pendingMode_ == draw.blendMode &&
                         SameBillboardState(pendingState_, state) && pendingTransparent_ == draw.transparent &&
                         pending_.size() / 4 < kMaxBillboardsPerDraw;
    if (!sameRun) {
      Flush();
      pendingTexture_ = draw.texture;
      pendingMode_ = draw.blendMode;
      pendingTransparent_ = draw.transparent;
      pendingState_ = state;
    }
    // Opaque drawing ignores the blend value, as in 2D.
    const float alpha = draw.blendMode == DX_BLENDMODE_NOBLEND ? 1.0f : std::clamp(draw.blendValue, 0, 255) / 255.0f;
    const glm::vec4 colour(draw.bright, alpha);
    for (int i = 0; i < 4; ++i) pending_.push_back(BillboardVertex{draw.corners[i], draw.uv[i], colour});
  }

  void Flush() override {
    if (pending_.empty()) return;
    FlushQuadBatch();
    const Scene3DState& state = pendingState_;
    // Billboards are drawn unlit; the value travels in the vertex alpha.
    const int blendClass = BlendClassFor(pendingMode_, false);
    Program* program = ProgramFor({true, 0, blendClass});
    if (program == nullptr) {
      pending_.clear();
      return;
    }
    Program& billboard = *program;
    LandBackdrop();
    glUseProgram(billboard.id);
    billboard.ApplyScene(state);
    ApplyDepth(state);
    ApplyBlend(billboard, pendingMode_, blendClass, 255, false);
    ApplyFogColour(billboard, state, pendingMode_);
    glDisable(GL_CULL_FACE);
    glUniform1i(billboard.opaque, pendingTransparent_ ? 0 : 1);
    glUniform4f(billboard.diffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pendingTexture_);
    glBindVertexArray(billboardVao_);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    // The vertex buffer is a ring, as in the 2D batch: each run is written behind the
    // previous ones without synchronising, and the storage is orphaned only when the
    // ring is full. Orphaning on every run made the software rasteriser pay for a new
    // buffer per run.
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(pending_.size() * sizeof(BillboardVertex));
    if (bytes > billboardCapacity_ || billboardOffset_ + bytes > billboardCapacity_) {
      billboardCapacity_ = std::max<GLsizeiptr>({bytes, billboardCapacity_, kBillboardRingBytes});
      glBufferData(GL_ARRAY_BUFFER, billboardCapacity_, nullptr, GL_STREAM_DRAW);
      billboardOffset_ = 0;
    }
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, billboardOffset_, bytes,
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (target == nullptr) {
      glBindVertexArray(0);
      pending_.clear();
      Restore();
      return;
    }
    std::memcpy(target, pending_.data(), static_cast<std::size_t>(bytes));
    glUnmapBuffer(GL_ARRAY_BUFFER);
    const GLint baseVertex = static_cast<GLint>(billboardOffset_ / static_cast<GLsizeiptr>(sizeof(BillboardVertex)));
    billboardOffset_ += bytes;
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(pending_.size() / 4 * 6), GL_UNSIGNED_INT, nullptr,
                             baseVertex);
    glBindVertexArray(0);
    pending_.clear();
    ++drawCalls_;
    Restore();
  }

  void BeginFrame() override { pending_.clear(); }
  std::uint64_t DrawCallCount() const override { return drawCalls_; }

 private:
  static constexpr std::uint32_t kMaxBillboardsPerDraw = 8192;

  // Draws `count` triangles of a mesh from `first` on, lit by the point lights whose
  // bits are set in `lights` (none: the sunlit program).
  void DrawTriangles(const Scene3DState& state, const MeshDraw& draw, const GlMesh& mesh, std::uint32_t first,
                     std::uint32_t count, std::uint32_t lights, const glm::vec3& low, const glm::vec3& high) {
    texelBox lit;
    GLint viewport[4] = {}, scissor[4] = {};
    if (lights == 0 || !LitRectangle(state, lights, draw.world, low, high, lit, viewport)) {
      DrawTrianglesIn(state, draw, mesh, first, count, lights, nullptr);
      return;
    }
    if (lit.Empty()) {  // no light reaches the box
      DrawTrianglesIn(state, draw, mesh, first, count, 0, nullptr);
      return;
    }
    // Pixels beyond every light's reach get what the sunlit program gives them: the lit
    // program runs only inside the screen rectangle of the triangles' box cut to the
    // lights' reach (see LitRectangle), the sunlit one in the strips around it (each
    // pixel is drawn by one of them).
    // The parts are cut to the scissor rectangle in force (the draw area), or to the
    // picture when there is none.
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (scissored) {
      glGetIntegerv(GL_SCISSOR_BOX, scissor);
    } else {
      std::copy(viewport, viewport + 4, scissor);
      glEnable(GL_SCISSOR_TEST);
    }
    texelBox clip{scissor[0], scissor[1], scissor[0] + scissor[2], scissor[1] + scissor[3]};
    const int width = viewport[2], height = viewport[3];
    // Parts that the triangles (bounds low..high in model space) do not reach are left out.
    glm::vec2 ndcLow, ndcHigh;
    if (BoxScreenBounds(state.projection * state.view * draw.world, low, high, ndcLow, ndcHigh)) {
      const texelBox shown = PixelRectangle(ndcLow, ndcHigh, width, height);
      clip = {std::max(clip.x0, shown.x0), std::max(clip.y0, shown.y0), std::min(clip.x1, shown.x1),
              std::min(clip.y1, shown.y1)};
    }
    const texelBox parts[5] = {lit,
                               {0, 0, width, lit.y0},
                               {0, lit.y1, width, height},
                               {0, lit.y0, lit.x0, lit.y1},
                               {lit.x1, lit.y0, width, lit.y1}};
    for (int i = 0; i < 5; ++i) {
      const texelBox part{std::max(parts[i].x0, clip.x0), std::max(parts[i].y0, clip.y0),
                          std::min(parts[i].x1, clip.x1), std::min(parts[i].y1, clip.y1)};
      if (part.Empty()) continue;
      DrawTrianglesIn(state, draw, mesh, first, count, i == 0 ? lights : 0, &part);
    }
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (!scissored) glDisable(GL_SCISSOR_TEST);
  }

  // Picture pixels (rows from the bottom) holding a rectangle of normalised device
  // coordinates, grown to whole pixels and one more on each side, cut to the picture.
  static texelBox PixelRectangle(const glm::vec2& low, const glm::vec2& high, int width, int height) {
    const auto toPixels = [](float ndc, int size, bool upper) {
      const float pixel = (ndc * 0.5f + 0.5f) * static_cast<float>(size);
      return std::clamp(static_cast<int>(upper ? std::ceil(pixel) + 1.0f : std::floor(pixel) - 1.0f), 0, size);
    };
    return {toPixels(low.x, width, false), toPixels(low.y, height, false), toPixels(high.x, width, true),
            toPixels(high.y, height, true)};
  }

  // The picture pixels (rows from the bottom) where the lights in `lights` may light the
  // triangles inside the model box [boxLow, boxHigh] placed by `world`: that box cut to each
  // light's cube of reach, on screen. False when lighting every pixel costs no more (the
  // rectangle holds most of the picture) or the parts cannot be bounded on screen.
  static bool LitRectangle(const Scene3DState& state, std::uint32_t lights, const glm::mat4& world,
                           const glm::vec3& boxLow, const glm::vec3& boxHigh, texelBox& rect, GLint viewport[4]) {
    glm::vec3 worldLow, worldHigh;
    TransformBox(world, boxLow, boxHigh, worldLow, worldHigh);
    const glm::mat4 clipFromWorld = state.projection * state.view;
    glm::vec2 low(1.0f), high(-1.0f);
    for (int i = 0; i < kMaxActivePointLights; ++i) {
      if ((lights & (1u << i)) == 0) continue;
      glm::vec3 litLow, litHigh;
      if (!LitPartOfBox(state.pointLights[i], worldLow, worldHigh, litLow, litHigh)) continue;
      glm::vec2 lightLow, lightHigh;
      if (!BoxScreenBounds(clipFromWorld, litLow, litHigh, lightLow, lightHigh)) return false;
      low = glm::min(low, lightLow);
      high = glm::max(high, lightHigh);
    }
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    rect = PixelRectangle(low, high, width, height);
    if (rect.Empty()) rect = {};
    const long long area = static_cast<long long>(std::max(rect.x1 - rect.x0, 0)) * std::max(rect.y1 - rect.y0, 0);
    return area * 4 < static_cast<long long>(width) * height * 3;
  }

  // Draws `count` triangles of a mesh from `first` on, lit by the point lights whose
  // bits are set in `lights` (none: the sunlit program); with `within`, only inside
  // that rectangle of picture pixels (rows from the bottom).
  void DrawTrianglesIn(const Scene3DState& state, const MeshDraw& draw, const GlMesh& mesh, std::uint32_t first,
                       std::uint32_t count, std::uint32_t lights, const texelBox* within) {
    const int lighting = lights != 0 ? 2 : 1;
    // Alpha blending of a source whose alpha is 1 everywhere writes the source. Lit by
    // point lights, the opaque program cost llvmpipe about twice the blended one (a
    // point-lit castle wall: 11 against 5.5 ms), and the cut-out one (which discards
    // nothing of such a source) 8% less again, so those draws take the cut-out program.
    const bool opaqueSource = mesh.opaqueColours && draw.diffuse.a == 1.0f && draw.blendValue >= 255 &&
                              (draw.texture == 0 || SdlTextureOpaque(draw.texture));
    const bool writesSource = BlendClassFor(draw.blendMode, opaqueSource) == kBlendOpaque;
    const int blendClass = lighting == 2 && writesSource ? kBlendCutout : BlendClassFor(draw.blendMode, opaqueSource);
    Program* found = ProgramFor({false, lighting, blendClass});
    if (found == nullptr) return;
    // Surfaces that write depth and only their own colour go in front of a held-back
    // backdrop; anything else may show what lies behind it, so the backdrop is drawn
    // first, though only inside the screen rectangle of the mesh: a sky's clouds drawn
    // first leave the rest of it held back.
    const bool hidesBackdrop =
        (blendClass == kBlendCutout || blendClass == kBlendOpaque || writesSource) && state.zUse && state.zWrite;
    if (!hidesBackdrop) {
      glm::vec2 low, high;
      if (BoxScreenBounds(state.projection * state.view * draw.world, mesh.low, mesh.high, low, high)) {
        LandBackdropWithin(low.x, low.y, high.x, high.y);
      } else {
        LandBackdrop();
      }
    }
    if (within != nullptr) glScissor(within->x0, within->y0, within->x1 - within->x0, within->y1 - within->y0);
    Program& program = *found;
    glUseProgram(program.id);
    program.ApplyScene(state);
    if (lighting == 2) program.ApplyPointLights(state, lights);
    ApplyDepth(state);
    ApplyBlend(program, draw.blendMode, blendClass, draw.blendValue, true);
    ApplyFogColour(program, state, draw.blendMode);
    if (draw.culling == DX_CULLING_NONE) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(draw.culling == DX_CULLING_RIGHT ? GL_FRONT : GL_BACK);
    }
    glUniformMatrix4fv(program.world, 1, GL_FALSE, glm::value_ptr(draw.world));
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(draw.world)));
    glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniformMatrix3fv(program.uvTransform, 1, GL_FALSE, glm::value_ptr(draw.uvTransform));
    glUniform1i(program.opaque, 0);
    glUniform4fv(program.diffuse, 1, glm::value_ptr(draw.diffuse));
    glUniform3fv(program.emissive, 1, glm::value_ptr(state.lighting ? draw.emissive : glm::vec3(0.0f)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, draw.texture ? draw.texture : white_);
    const int u = std::clamp(draw.addressU, 1, 3) - 1, v = std::clamp(draw.addressV, 1, 3) - 1;
    // On a picture of more pixels than 800 x 480, a texture drawn smaller than its texels is
    // filtered from its mipmaps (made on its first such draw; an update of its texels drops
    // them): the finer picture would otherwise show its texels shimmer. At 800 x 480 the
    // picture stays as it always was.
    const bool mip = draw.texture != 0 && SdlPictureScale() > 1.0f && EnsureMipmaps(draw.texture);
    glBindSampler(0, samplers_[mip ? 1 : 0][u][v]);
    glBindVertexArray(mesh.vao);
    const std::uintptr_t offset = static_cast<std::uintptr_t>(first) * 3 * sizeof(std::uint32_t);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 3), GL_UNSIGNED_INT, reinterpret_cast<void*>(offset));
    ++drawCalls_;
    glBindVertexArray(0);
    glBindSampler(0, 0);
    Restore();
  }

  static void Release(GlMesh& mesh) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ebo);
  }

  // Whether the texture bound to unit 0 has mipmaps, making them when it has none yet.
  static bool EnsureMipmaps(std::uint32_t texture) {
    if (SdlTextureHasMipmaps(texture)) return true;
    glGenerateMipmap(GL_TEXTURE_2D);
    SdlNoteMipmaps(texture);
    return true;
  }

  // The program of a variant, linked on first use; nullptr when it does not link.
  Program* ProgramFor(const shaderKey& key) {
    Program& program = programs_[VariantIndex(key)];
    if (program.id == 0 && !program.failed) program.Init(key);
    return program.id ? &program : nullptr;
  }

  // What the 2D batch and the picture's Clear rely on and do not set themselves.
  static void Restore() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
  }

  Program programs_[kProgramVariants];
  std::unordered_map<std::uint32_t, GlMesh> meshes_;
  std::uint32_t nextMesh_ = 1;
  GLuint billboardVao_ = 0, billboardVbo_ = 0, billboardEbo_ = 0;
  GLsizeiptr billboardCapacity_ = 0;
  int warmUpSlice_ = kWarmUpSlices;  // the next warm-up slice; Init leaves them all to do
  bool warming_ = false;             // a warm-up slice is drawing
  GLsizeiptr billboardOffset_ = 0;   // bytes of the ring written since it was orphaned
  static constexpr GLsizeiptr kBillboardRingBytes = 1024 * 1024;
  GLuint samplers_[2][3][3] = {};  // [with mipmaps][wrap u][wrap v]
  GLuint white_ = 0;
  std::vector<BillboardVertex> pending_;
  std::uint32_t pendingTexture_ = 0;
  int pendingMode_ = 0;
  bool pendingTransparent_ = true;
  Scene3DState pendingState_;
  std::uint64_t drawCalls_ = 0;
};

}  // namespace

Renderer3DPtr CreateGlRenderer3D() {
  auto renderer = std::make_unique<CGlRenderer3D>();
  if (!renderer->Init()) {
    LogError("the 3D renderer could not be set up; models and billboards are not drawn");
    return nullptr;
  }
  return Renderer3DPtr(renderer.release());
}

void Renderer3DDeleter::operator()(CRenderer3D* renderer) const { delete renderer; }

}  // namespace vq::platform
