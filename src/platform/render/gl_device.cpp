/*
 * Draws the game's pictures through OpenGL ES 3, either into a window's context that is already
 * current or into a hidden off-screen one. A frame runs BeginFrame, SetFrameLook, an optional
 * RenderShadowMap, then BindTarget, Viewport, Clear and SetView before the draw calls, and ends
 * with FinishFrame, which copies the scene target to the screen or the off-screen target. Meshes
 * and textures are uploaded on first use, kept on the asset and checked by version and device
 * generation at each draw. Their GL names are queued when an asset dies and deleted at the next
 * BeginFrame, when the context is current.
 */
#include "platform/render/gl_device.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/error_text.h"
#include "platform/render/gl_program.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

// The software driver keeps a few allocations to the end of the process. The leak
// checker can name them (and its suppressions skip them) only while the driver is
// still mapped.
void KeepDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
  // Visits each shared object mapped into the process; the callback's return value decides whether
  // the walk goes on.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // RTLD_NOLOAD makes dlopen find a library that is mapped already instead of loading one,
        // and RTLD_NODELETE then pins it, so a later dlclose by SDL or the driver loader leaves it
        // in place. The handle is dropped on purpose, since nothing is to be closed.
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        // Zero continues the walk; a driver may consist of several mapped objects.
        return 0;
      },
      nullptr);
#endif
}

namespace {

// --- shaders -------------------------------------------------------------------

// The post look: vignette and grain, shared by the post pass and by the
// phone tiers' in-place look. A phone cannot afford a second full-screen pass
// of its own, so there the surfaces (and pictures drawn into the frame) shade
// the look themselves and the frame is only copied out; uLookFrame.w says
// whether the target being drawn is the frame. Spliced in where a shader
// says @LOOK@.
const char* kLookGlsl = R"(
uniform vec4 uLook;       // x vignette, y grain, z glow, w glow threshold
uniform vec4 uLookFrame;  // xy 1 / the frame's size in pixels, z time, w 1 where the look is drawn in place
vec3 Vignette(vec3 c, vec2 uv, float amount) {
  vec2 d = uv - 0.5;
  return c * (1.0 - amount * smoothstep(0.2, 0.8, dot(d, d) * 2.0));
}
vec3 Grain(vec3 c, vec2 uv, float time, float amount) {
  float n = fract(sin(dot(uv * 1000.0 + time, vec2(12.9898, 78.233))) * 43758.5453);
  return c + (n - 0.5) * amount;
}
vec3 InPlaceLook(vec3 c) {
  if (uLookFrame.w < 0.5) return c;
  vec2 uv = gl_FragCoord.xy * uLookFrame.xy;
  c += max(c - vec3(uLook.w), vec3(0.0)) * uLook.z;
  if (uLook.x > 0.0) c = Vignette(c, uv, uLook.x);
  if (uLook.y > 0.0) c = Grain(c, uv, uLookFrame.z, uLook.y);
  return c;
}
)";

// Shaders share GLSL by text replacement, as the language has no include. The first marker is
// replaced, and a source without one comes back unchanged.
std::string WithLook(const char* source) {
  std::string s = source;
  // The 6 in the replace below is the length of the marker, so the two must change together.
  const size_t at = s.find("@LOOK@");
  if (at != std::string::npos) s.replace(at, 6, kLookGlsl);
  return s;
}

// Objects sharing mesh and material are drawn by one instanced call: each
// instance brings its model and normal matrices, the frame lights that reach
// it (indices into the frame's light block) and which of them the shadow map
// darkens. Dynamic triangles leave those arrays off and get the identity.
const char* kSurfaceVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iLights;  // indices into the frame's lights
layout(location = 12) in vec2 iMeta;    // x how many of them, y the shadow slot
uniform mat4 uViewProj;
uniform vec4 uUvST;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec4 vShadowPos;  // the map's coordinates of the point and of its normal (linear, so interpolated here)
out vec4 vShadowDir;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
flat out ivec4 vLights;
flat out int vLightCount;
flat out int vShadowSlot;
void main() {
  vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vShadowPos = uShadowMatrix * w;
  vShadowDir = uShadowMatrix * vec4(vNormal, 0.0);
  vUv = aUv * uUvST.xy + uUvST.zw;
  vColor = aColor;
  vLights = ivec4(floor(iLights + 0.5));
  vLightCount = int(floor(iMeta.x + 0.5));
  vShadowSlot = int(floor(iMeta.y + 0.5));
  gl_Position = uViewProj * w;
}
)";

// Colour is built in a fixed order: texture times tints, then light, emission, fog, and last the
// in-place look, so the look also acts on fogged pixels. A light fades with the square of the
// remaining range: at half its range the factor is (1 - 0.5) squared, 0.25. The array length 255
// must agree with kLightSlots, or the offsets UploadLights writes to no longer match the block.
const char* kSurfaceFs = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec4 vShadowPos;
in vec4 vShadowDir;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
flat in ivec4 vLights;
flat in int vLightCount;
flat in int vShadowSlot;  // -1 none, 0..3 one of the object's lights, 4 the sun
uniform sampler2D uTex;
uniform sampler2D uNormalMap;
uniform float uNormalStrength;  // 0: the material has no normal map
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
layout(std140) uniform FrameLights {
  vec4 uLightPos[255];    // xyz position, w range
  vec4 uLightColor[255];  // rgb colour x intensity, w cos of the outer cone (-2: point)
  vec4 uLightDir[255];    // xyz spot direction, w cos of the inner cone
};
uniform vec4 uFogColor;
uniform vec4 uFog;            // x mode (0 off), y density, z start, w end
uniform vec3 uEye;
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;   // world to the map's [0, 1] texture space
uniform vec4 uShadowParams;   // x texel size, y normal offset, z depth bias, w taps (1 or 4)
uniform vec3 uShadowLightPos;
out vec4 fragColor;
@LOOK@

// 1 where the shadow light reaches the surface, 0 where a caster is in the way.
float Shadow(vec3 n) {
  // Offsetting along the normal by about a texel keeps a surface from
  // shadowing itself where it faces the light at a grazing angle.
  float offset = uShadowParams.y;
  if (vShadowSlot < 4) offset *= length(uShadowLightPos - vWorld);
  vec4 p = vShadowPos + vShadowDir * (offset / max(length(vNormal), 1e-6));
  if (p.w <= 0.0) return 1.0;
  vec3 c = p.xyz / p.w;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  c.z -= uShadowParams.z;
  // Each tap is a filtered 2x2 comparison; four of them soften the edge further.
  if (uShadowParams.w < 2.0) return textureLod(uShadowMap, c, 0.0);
  float d = uShadowParams.x * 0.75;
  return 0.25 * (textureLod(uShadowMap, c + vec3(-d, -d, 0.0), 0.0) + textureLod(uShadowMap, c + vec3(d, -d, 0.0), 0.0) +
                 textureLod(uShadowMap, c + vec3(-d, d, 0.0), 0.0) + textureLod(uShadowMap, c + vec3(d, d, 0.0), 0.0));
}

// The surface normal bent by the normal map. The meshes carry no tangents:
// the frame comes from how position and texture coordinate change across the
// pixel, which costs a few derivatives and no vertex data.
vec3 Bumped(vec3 n) {
  vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
  vec2 du1 = dFdx(vUv), du2 = dFdy(vUv);
  vec3 p2 = cross(dp2, n), p1 = cross(n, dp1);
  vec3 t = p2 * du1.x + p1 * du2.x;
  vec3 b = p2 * du1.y + p1 * du2.y;
  // The sign of the frame's determinant: the camera looks along +z with +x
  // right and +y up, so a surface facing it turns the screen's frame over.
  float k = sign(dot(dp1, p2)) * inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
  vec3 m = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
  m.xy *= uNormalStrength;
  return normalize(mat3(t * k, b * k, n) * m);
}

void main() {
  vec4 base = texture(uTex, vUv) * uColor * vColor;
  vec3 c = base.rgb;
  if (uLit == 1) {
    vec3 ng = normalize(vNormal);
    vec3 n = uNormalStrength > 0.0 ? Bumped(ng) : ng;
    float sun = max(dot(n, -uSunDir), 0.0);
    if (vShadowSlot == 4 && sun > 0.0) sun *= Shadow(ng);
    vec3 light = uAmbient + uSunColor * sun;
    // The map is read once a pixel, outside the loop: a GPU running the loop
    // for a block of pixels at once would read it for every light otherwise.
    float shadowed = 1.0;
    if (vShadowSlot >= 0 && vShadowSlot < vLightCount) {
      int k = vLights[vShadowSlot];
      vec3 d = uLightPos[k].xyz - vWorld;
      float reach = max(1.0 - length(d) / uLightPos[k].w, 0.0) * max(dot(n, d), 0.0);
      if (uLightColor[k].w > -1.5) reach *= step(uLightColor[k].w, dot(-normalize(d), uLightDir[k].xyz));
      if (reach > 0.0) shadowed = Shadow(ng);
    }
    for (int i = 0; i < 4; ++i) {
      if (i >= vLightCount) break;
      int k = vLights[i];
      vec3 d = uLightPos[k].xyz - vWorld;
      float dist = length(d);
      vec3 l = d / max(dist, 1e-4);
      float att = clamp(1.0 - dist / uLightPos[k].w, 0.0, 1.0);
      att *= att;
      if (uLightColor[k].w > -1.5)
        att *= smoothstep(uLightColor[k].w, uLightDir[k].w, dot(-l, uLightDir[k].xyz));
      float lambert = max(dot(n, l), 0.0);
      if (i == vShadowSlot) att *= shadowed;
      light += uLightColor[k].rgb * att * lambert;
    }
    c *= light;
  }
  c += uEmission;
  if (uFog.x > 0.5) {
    float z = length(vWorld - uEye);
    float f = 1.0;
    if (uFog.x < 1.5) f = clamp((uFog.w - z) / max(uFog.w - uFog.z, 1e-4), 0.0, 1.0);
    else if (uFog.x < 2.5) f = exp(-uFog.y * z);
    else f = exp(-(uFog.y * z) * (uFog.y * z));
    c = mix(uFogColor.rgb, c, f);
  }
  fragColor = vec4(InPlaceLook(c), base.a);
}
)";

// One triangle covering the screen, from the vertex index alone.
const char* kFullscreenVs = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One source gives two programs: Create inserts a LOOK define for the second. Without it the
// preprocessor drops the look code and its uniforms.
const char* kBlitFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uTint;
out vec4 fragColor;
#ifdef LOOK
@LOOK@
#endif
void main() {
  fragColor = texture(uTex, vUv) * uTint;
#ifdef LOOK
  fragColor.rgb = InPlaceLook(fragColor.rgb);
#endif
}
)";

// Depth only, for the shadow map.
const char* kDepthVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0)); }
)";

// Depth is written by the fixed pipeline, so main stays empty; an ES program still needs a
// fragment shader to link.
const char* kDepthFs = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The glow samples a 5 by 5 grid three texels apart, reaching six texels each way, and averages
// what lies above the threshold. With threshold 0.8 and strength 0.5, a neighbourhood of pure
// white adds 0.2 * 0.5 = 0.1. The sums are taken from the untouched source picture, before
// vignette and grain.
const char* kPostFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uTexel;
uniform vec4 uPost;  // x vignette, y grain, z bloom, w bloom threshold
uniform float uTime;
out vec4 fragColor;
@LOOK@
void main() {
  vec3 c = texture(uTex, vUv).rgb;
  if (uPost.z > 0.0) {
    vec3 glow = vec3(0.0);
    for (int i = -2; i <= 2; ++i)
      for (int j = -2; j <= 2; ++j) {
        vec3 s = texture(uTex, vUv + vec2(float(i), float(j)) * uTexel * 3.0).rgb;
        glow += max(s - vec3(uPost.w), vec3(0.0));
      }
    c += glow / 25.0 * uPost.z;
  }
  if (uPost.x > 0.0) c = Vignette(c, vUv, uPost.x);
  if (uPost.y > 0.0) c = Grain(c, vUv, uTime, uPost.y);
  fragColor = vec4(c, 1.0);
}
)";

// ES 3.0 shaders cannot name a binding point themselves, so Create ties the block to this one and
// UploadLights attaches the buffer to it.
constexpr GLuint kLightBinding = 0;
constexpr GLint kNormalMapUnit = 2;                     // units 0 and 1: the main texture and the shadow map
constexpr int kLightSlots = Renderer::kMaxFrameLights;  // the shader's array size
// Three vec4 arrays of kLightSlots (std140: 16 bytes a vec4).
constexpr GLsizeiptr kLightBlockBytes = 3 * kLightSlots * 16;
// An instance: model matrix (16), normal matrix (9), light indices (4),
// light count and shadow slot (2). The shadow pass fills only the matrix.
constexpr int kInstanceFloats = 31;

// GL names to free once the context is current again (resources die with
// their assets, which may be at any time).
struct Garbage {
  // Kept apart by kind because GL numbers each kind separately and has a delete call for each.
  std::vector<GLuint> textures, framebuffers, renderbuffers, buffers, arrays;
};

// The GPU copy of a picture or of a render texture. Pictures leave fbo and depth at 0; a render
// texture has an fbo, and a depth buffer when it asked for one.
struct GlTexture {
  GLuint tex = 0, fbo = 0, depth = 0;
  int w = 0, h = 0;
  long long bytes = 0;  // what it holds on the GPU
  uint64_t owner = 0;   // the generation of the device that made it (0: dropped)
  std::weak_ptr<Garbage> garbage;
  // Makes no GL call, since an asset may die while another context or none is current; the names
  // are queued for FreeGarbage instead. If the device is gone or abandoned the weak pointer is
  // empty and the names are simply forgotten.
  ~GlTexture() {
    if (auto g = garbage.lock()) {
      if (tex) g->textures.push_back(tex);
      if (fbo) g->framebuffers.push_back(fbo);
      if (depth) g->renderbuffers.push_back(depth);
    }
  }
};

// The GPU copy of a mesh: one interleaved vertex buffer, one index buffer and the vertex array
// that describes both.
struct GlMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  // Indices, not triangles: a single quad of two triangles has 6.
  GLsizei count = 0;
  uint64_t owner = 0;  // the generation of the device that made it (0: dropped)
  std::weak_ptr<Garbage> garbage;
  // Queues the names in the same way as GlTexture; both buffers go in one list because GL deletes
  // them with the same call.
  ~GlMesh() {
    if (auto g = garbage.lock()) {
      if (vao) g->arrays.push_back(vao);
      if (vbo) g->buffers.push_back(vbo);
      if (ibo) g->buffers.push_back(ibo);
    }
  }
};

// FNV-1a over the bytes of what a shadow map is drawn from.
void Mix(uint64_t& h, const void* data, size_t size) {
  // Works on raw bytes, so pass values without padding: padding may differ between equal objects
  // and would make them look changed. The order of the calls matters to the result.
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

// The hash depends on the order of the casters, so the same casters listed differently cause one
// needless redraw, not a wrong map. Anything new that affects the drawn depths must be mixed in
// here, or RenderShadowMap will keep an outdated map.
uint64_t ShadowSignature(const ShadowView& view, const std::vector<ShadowItem>& casters) {
  uint64_t h = 14695981039346656037ull;
  Mix(h, view.viewProj.data(), 16 * sizeof(float));
  Mix(h, &view.size, sizeof view.size);
  for (const ShadowItem& c : casters) {
    // The id tells meshes apart; the version catches a mesh whose contents changed under the same
    // id.
    const uint64_t id[2] = {c.mesh->sortId(), c.mesh->version()};
    Mix(h, id, sizeof id);
    Mix(h, c.model->data(), 16 * sizeof(float));
    // Sidedness decides whether back faces are culled, which changes the depths drawn.
    Mix(h, &c.twoSided, sizeof c.twoSided);
  }
  return h == 0 ? 1 : h;  // 0 is "nothing drawn yet"
}

// Every device gets a number never used before, so a copy made by a device
// that is gone (a lost context) is never taken for one of the next device's,
// even when the new device sits at the old one's address.
uint64_t gDeviceGenerations = 0;

// Reference counts SDL's off-screen video driver among the worlds using it.
int gOffscreenUsers = 0;
// Set when Create starts SDL's video itself, so that the destructor does not shut down video that
// the program had started for its own use.
bool gWeInitedVideo = false;

}  // namespace

// All GL names and the state shared between the calls of a frame. A name of 0 means not made,
// which GL's delete calls accept. The members that do GL work expect the context to be current.
struct GlDevice::Impl {
  SDL_Window* window = nullptr;  // our hidden off-screen window
  SDL_GLContext context = nullptr;
  // The device holds the lasting reference; each copy has a weak one. Resetting or replacing this
  // pointer therefore cuts off every copy made so far from the queue.
  std::shared_ptr<Garbage> garbage = std::make_shared<Garbage>();
  // Increments first, so the first device is 1 and 0 remains free to mark a dropped copy.
  uint64_t generation = ++gDeviceGenerations;
  // Copies of meshes and pictures, so a low-memory warning can free them all
  // (each is made again from the asset the next time it is drawn).
  std::vector<std::weak_ptr<GlMesh>> meshCopies;
  // Filled by TextureFor with pictures, whose pixels can be uploaded again from the asset.
  std::vector<std::weak_ptr<GlTexture>> textureCopies;
  std::vector<std::weak_ptr<GlTexture>> targets;  // render textures: counted, never dropped

  // Remembers a copy without keeping it alive. Dead entries are swept just when the vector would
  // have to grow, which keeps the cost per call low: a full list of 8 with 3 expired shrinks to 5
  // and takes the new one without reallocating.
  template <class T>
  static void Track(std::vector<std::weak_ptr<T>>& list, const std::shared_ptr<T>& copy) {
    if (list.size() == list.capacity())
      list.erase(std::remove_if(list.begin(), list.end(), [](const std::weak_ptr<T>& w) { return w.expired(); }),
                 list.end());
    // Runs after the sweep; the vector may still grow here if nothing had expired.
    list.push_back(copy);
  }

  // Program names, linked once in Create.
  GLuint surface = 0, blit = 0, post = 0, depth = 0;
  GLuint blitLook = 0;  // the copy that also shades the in-place look
  // Starts at -1, which is also what GL returns for a uniform the linker removed; setting a
  // uniform at -1 is silently ignored.
  GLint surfaceLook = -1, surfaceLookFrame = -1, blitLookTex = -1, blitLookTint = -1, blitLookLook = -1,
        blitLookFrame = -1;
  // This frame's look when the surfaces shade it in place (phone tiers), and
  // whether the target bound now is the frame.
  PostParams look;
  // Set by SetFrameLook and read by SendLook, UseCopy and FinishFrame, so the look is shaded in
  // the surfaces or in the post pass, but not in both.
  bool lookInPlace = false;
  // Set by BindTarget and read by SetView and DrawPicture; a target must be bound before the view
  // is set for it.
  bool drawingFrame = false;
  // Create fills this by position, not by name. A member added or moved here must be added or
  // moved in that list as well, or uniforms receive each other's values without any compile error.
  struct {
    GLint viewProj, uvST, tex, color, emission, lit, ambient, sunDir, sunColor, fogColor, fog, eye, shadowMap,
        shadowMatrix, shadowParams, shadowLightPos, normalMap, normalStrength;
  } u{};
  GLint depthViewProj = -1;
  // The frame's point and spot lights (a uniform block, set once a view) and
  // the per-instance stream of the list being drawn.
  GLuint lightUbo = 0, instanceVbo = 0;
  // The two vectors are scratch space, kept as members so that their memory is reused from draw to
  // draw.
  std::vector<float> lightBlock;
  std::vector<float> instances;
  // The shadow map: a depth texture sampled with comparison, and its target.
  GLuint shadowTex = 0, shadowFbo = 0;
  // Edge length in texels; 0 means there is no map, so the next request builds one.
  int shadowSize = 0;
  // Set when the driver refuses a depth-only framebuffer, so the attempt is not repeated each
  // frame.
  bool shadowBroken = false;
  // What the map holds: the light's view and every caster with its place.
  // While none of it changes (a still spot light over still geometry) the
  // map is kept rather than drawn again.
  uint64_t shadowSignature = 0;
  // The map the current view's surfaces sample, when shadowOn.
  ShadowView shadow;
  // True when SetView was given a shadow view matching the map; DrawItems gives out shadow slots
  // according to it.
  bool shadowOn = false;
  GLint blitTex = -1, blitTint = -1, postTex = -1, postTexel = -1, postParams = -1, postTime = -1;
  // One white texel, bound where a draw has no texture, so that the shader's multiplication leaves
  // the tint as it is.
  GLuint white = 0;
  // Has no attributes enabled: the full-screen triangle is computed from the vertex index, and
  // this keeps buffers of an earlier draw out of it.
  GLuint emptyVao = 0;
  GLuint dynVao = 0, dynVbo = 0;
  // Size of the dynamic vertex buffer in bytes, not in vertices.
  size_t dynCapacity = 0;

  // Frame targets: the scene target (multisampled when asked), its resolve
  // texture, and our final target when off-screen.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0, sceneTex = 0;
  // Used when multisampling: the scene renderbuffers cannot be sampled by a shader, so their
  // averaged picture goes into this texture.
  GLuint resolveFbo = 0, resolveTex = 0;
  GLuint finalFbo = 0, finalTex = 0;
  // 0 stands for no multisampling; FinishFrame uses it to decide whether a resolve is needed.
  int samples = 0;
  int textureLimit = 0;

  // Deletes what the destructors of the copies have queued. The context must be current, which is
  // why this is called from BeginFrame and not from the destructors.
  void FreeGarbage() {
    Garbage& g = *garbage;
    if (!g.textures.empty()) glDeleteTextures(static_cast<GLsizei>(g.textures.size()), g.textures.data());
    if (!g.framebuffers.empty())
      glDeleteFramebuffers(static_cast<GLsizei>(g.framebuffers.size()), g.framebuffers.data());
    if (!g.renderbuffers.empty())
      glDeleteRenderbuffers(static_cast<GLsizei>(g.renderbuffers.size()), g.renderbuffers.data());
    if (!g.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(g.buffers.size()), g.buffers.data());
    if (!g.arrays.empty()) glDeleteVertexArrays(static_cast<GLsizei>(g.arrays.size()), g.arrays.data());
    // Empties the lists, because GL may hand a deleted name out again and a second delete would
    // then destroy a live object.
    g = Garbage();
  }

  // Clears size and signature along with the names: the size makes RenderShadowMap allocate again,
  // and signature 0, which ShadowSignature does not return, makes it draw again.
  void DeleteShadowMap() {
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowFbo = shadowTex = 0;
    shadowSize = 0;
    shadowSignature = 0;
  }

  // Which of these exist depends on multisampling and off-screen use; GL skips zero names, so no
  // checks are needed.
  void DeleteTargets() {
    GLuint fbos[] = {sceneFbo, resolveFbo, finalFbo};
    glDeleteFramebuffers(3, fbos);
    GLuint rbs[] = {sceneColor, sceneDepth};
    glDeleteRenderbuffers(2, rbs);
    GLuint texs[] = {sceneTex, resolveTex, finalTex};
    glDeleteTextures(3, texs);
    sceneFbo = sceneColor = sceneDepth = sceneTex = resolveFbo = resolveTex = finalFbo = finalTex = 0;
  }

  // Storage without contents for use as a render target. The new texture stays bound on the active
  // unit.
  static GLuint MakeColorTexture(int w, int h) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps; with a single level the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Filter taps that reach past the border, as the glow's do, repeat the edge pixel instead of
    // wrapping to the other side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
  }

  GLuint TextureFor(Texture* t, int limit);
  void DrawStream(const std::vector<DynVertex>& vertices, GLuint texture, const Color& color, const Color& emission,
                  bool additive);
  GlTexture* TargetFor(RenderTexture* rt);
  GlMesh* MeshFor(Mesh* m);
  // Points the bound mesh's instance attributes at instance `first` of the
  // instance buffer.
  void PointInstances(uint32_t first);
  // The attribute values of one unmoved, unlit, unshadowed instance, for
  // draws without an instance buffer.
  void IdentityInstance();
  void UploadLights(const std::vector<FrameLight>& lights);
  // The look's uniforms of the program in use; here: the target is the frame.
  void SendLook(GLint lookAt, GLint frameAt, bool here);
  // Picks the copy program for a picture drawn into the frame (with the
  // in-place look when there is one) or elsewhere, with its texture unit 0 and tint.
  void UseCopy(bool intoFrame, const Color& tint);
  int frameWidth = 1, frameHeight = 1;
};

// Drops the garbage queue before the context, so copies held by assets that outlive the device
// find an empty weak pointer. The window goes after the context made for it. An abandoned device
// skips all context work.
GlDevice::~GlDevice() {
  if (!impl_) return;
  if (impl_->context && !abandoned_) {
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    impl_->garbage.reset();  // the context takes every GL object with it
    SDL_GL_DeleteContext(impl_->context);
  }
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  // The offscreen_ test comes first so that a device drawing to a window does not touch the count.
  if (offscreen_ && --gOffscreenUsers == 0 && gWeInitedVideo) {
    SDL_VideoQuit();
    gWeInitedVideo = false;
  }
}

// Returns null and a reason in error on any failure. When not off-screen, the caller must have
// made its context current beforehand, since GL is queried without one being created here. The
// steps build on each other: context, version check, programs, uniform locations, then the objects
// reused in every frame.
std::unique_ptr<GlDevice> GlDevice::Create(bool offscreen, std::string& error) {
  std::unique_ptr<GlDevice> d(new GlDevice());
  d->impl_ = std::make_unique<Impl>();
  Impl& im = *d->impl_;
  d->offscreen_ = offscreen;
  if (offscreen) {
    // Video that is already running is used as it is, whatever its driver.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      // Tells SDL that the program's entry point is taken care of, as SDL's own main wrapper may
      // not be in use.
      SDL_SetMainReady();
      if (SDL_VideoInit("offscreen") != 0) {
        error = std::string("no off-screen video driver: ") + ErrorText(SDL_GetError());
        return nullptr;
      }
      gWeInitedVideo = true;
    }
    ++gOffscreenUsers;
    // These attributes take effect when a window or context is created, so they must be set before
    // both calls below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The window's size does not matter: off-screen frames are drawn into framebuffers sized by
    // BeginFrame.
    im.window = SDL_CreateWindow("offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!im.window) {
      error = std::string("no off-screen window: ") + ErrorText(SDL_GetError());
      return nullptr;
    }
    im.context = SDL_GL_CreateContext(im.window);
    if (!im.context) {
      error = std::string("no OpenGL ES 3 context: ") + ErrorText(SDL_GetError());
      return nullptr;
    }
    SDL_GL_MakeCurrent(im.window, im.context);
    KeepDriverLoaded();
  }
  // GL returns null when no context is current, which the check below reports as "none".
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Compares 11 characters, up to the major version: "OpenGL ES 3.2" passes, while "OpenGL ES 2.0"
  // and desktop GL fail.
  if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
    error = std::string("an OpenGL ES 3 context is needed, got ") + (version ? version : "none");
    return nullptr;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  d->description_ = std::string(version) + " | " + (renderer ? renderer : "?");
  // GLES has no portable video-memory query; a quarter of system memory is
  // what shared-memory phone GPUs can use for textures in practice.
  d->videoMemoryMB_ = std::max(256, SDL_GetSystemRAM() / 4);

  // The string made by WithLook lives until the end of the statement, so the pointer stays valid
  // during the link.
  im.surface = LinkGlProgram(kSurfaceVs, WithLook(kSurfaceFs).c_str(), error);
  // The plain copy stays the simplest shader there is: drivers copy those fastest.
  const std::string blit = WithLook(kBlitFs);
  im.blit = LinkGlProgram(kFullscreenVs, blit.c_str(), error);
  std::string blitLook = blit;
  // The version directive must be the first line of a shader, so the define goes in right after
  // the first line break.
  blitLook.insert(blitLook.find('\n') + 1, "#define LOOK 1\n");
  im.blitLook = LinkGlProgram(kFullscreenVs, blitLook.c_str(), error);
  im.post = LinkGlProgram(kFullscreenVs, WithLook(kPostFs).c_str(), error);
  im.depth = LinkGlProgram(kDepthVs, kDepthFs, error);
  if (!im.surface || !im.blit || !im.blitLook || !im.post || !im.depth) {
    error = "shader build failed: " + error;
    return nullptr;
  }
  GLuint p = im.surface;
  // The order must be that of the members of u, as the values are assigned by position.
  im.u = {glGetUniformLocation(p, "uViewProj"),     glGetUniformLocation(p, "uUvST"),
          glGetUniformLocation(p, "uTex"),          glGetUniformLocation(p, "uColor"),
          glGetUniformLocation(p, "uEmission"),     glGetUniformLocation(p, "uLit"),
          glGetUniformLocation(p, "uAmbient"),      glGetUniformLocation(p, "uSunDir"),
          glGetUniformLocation(p, "uSunColor"),     glGetUniformLocation(p, "uFogColor"),
          glGetUniformLocation(p, "uFog"),          glGetUniformLocation(p, "uEye"),
          glGetUniformLocation(p, "uShadowMap"),    glGetUniformLocation(p, "uShadowMatrix"),
          glGetUniformLocation(p, "uShadowParams"), glGetUniformLocation(p, "uShadowLightPos"),
          glGetUniformLocation(p, "uNormalMap"),    glGetUniformLocation(p, "uNormalStrength")};
  im.depthViewProj = glGetUniformLocation(im.depth, "uViewProj");
  GLuint block = glGetUniformBlockIndex(p, "FrameLights");
  if (block == GL_INVALID_INDEX) {
    error = "shader build failed: no light block";
    return nullptr;
  }
  // Part of the program's state, as are the sampler units set below; once is enough for the life
  // of the program.
  glUniformBlockBinding(p, block, kLightBinding);
  glGenBuffers(1, &im.lightUbo);
  glBindBuffer(GL_UNIFORM_BUFFER, im.lightUbo);
  // Reserves the full block once, since GL requires the bound buffer to be at least as large as
  // the shader's block, even when few lights are filled in.
  glBufferData(GL_UNIFORM_BUFFER, kLightBlockBytes, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  glGenBuffers(1, &im.instanceVbo);
  glUseProgram(im.surface);
  // Samplers start out at unit 0. A comparison sampler and an ordinary one may not share a unit in
  // a draw, so the shadow map needs a unit of its own even while no shadow is in use.
  glUniform1i(im.u.shadowMap, 1);
  glUniform1i(im.u.normalMap, kNormalMapUnit);
  glUseProgram(0);
  im.blitTex = glGetUniformLocation(im.blit, "uTex");
  im.blitTint = glGetUniformLocation(im.blit, "uTint");
  im.postTex = glGetUniformLocation(im.post, "uTex");
  im.postTexel = glGetUniformLocation(im.post, "uTexel");
  im.postParams = glGetUniformLocation(im.post, "uPost");
  im.postTime = glGetUniformLocation(im.post, "uTime");
  im.surfaceLook = glGetUniformLocation(im.surface, "uLook");
  im.surfaceLookFrame = glGetUniformLocation(im.surface, "uLookFrame");
  im.blitLookTex = glGetUniformLocation(im.blitLook, "uTex");
  im.blitLookTint = glGetUniformLocation(im.blitLook, "uTint");
  im.blitLookLook = glGetUniformLocation(im.blitLook, "uLook");
  im.blitLookFrame = glGetUniformLocation(im.blitLook, "uLookFrame");

  glGenTextures(1, &im.white);
  glBindTexture(GL_TEXTURE_2D, im.white);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenVertexArrays(1, &im.emptyVao);
  glGenVertexArrays(1, &im.dynVao);
  glGenBuffers(1, &im.dynVbo);
  // Describes a DynVertex by byte offsets: three position floats at 0, two texture coordinates at
  // 12 and four colour bytes at 20. A change to that struct must be repeated here.
  glBindVertexArray(im.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, im.dynVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(3);
  // GL_TRUE scales the bytes, so 255 arrives in the shader as 1.0.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DynVertex), reinterpret_cast<void*>(20));
  // Dynamic vertices carry no normal, so the shader reads one constant instead. DrawStream turns
  // lighting off, so the value does not affect the colour.
  glDisableVertexAttribArray(1);
  glVertexAttrib3f(1, 0, 0, -1);
  glBindVertexArray(0);
  return d;
}

// SDL reports success as 0, which becomes true here.
bool GlDevice::MakeCurrent() {
  if (!impl_->context) return true;  // the window keeps its own context current
  return SDL_GL_MakeCurrent(impl_->window, impl_->context) == 0;
}

// Prepares the scene target, and the final one when off-screen. Targets are rebuilt when size or
// sample count changes and otherwise kept with last frame's contents, so clearing is left to
// Clear. The context must be current.
void GlDevice::BeginFrame(int width, int height, int msaa, int textureLimit) {
  Impl& im = *impl_;
  im.FreeGarbage();
  im.textureLimit = textureLimit;
  // A window can shrink to nothing, and a framebuffer with a side of 0 is incomplete.
  width = std::max(1, width);
  height = std::max(1, height);
  im.frameWidth = width;
  im.frameHeight = height;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Values of 1 or less mean off, and higher ones are capped by the hardware: with a limit of 4,
  // asking for 1 gives 0 and asking for 8 gives 4.
  int samples = std::min(msaa > 1 ? msaa : 0, static_cast<int>(maxSamples));
  // A nonzero sceneFbo shows that targets exist at all; without that test a first frame could
  // match by chance.
  if (im.sceneFbo && width == width_ && height == height_ && samples == im.samples) return;
  im.DeleteTargets();
  width_ = width;
  height_ = height;
  im.samples = samples;
  glGenFramebuffers(1, &im.sceneFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, im.sceneFbo);
  glGenRenderbuffers(1, &im.sceneDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, im.sceneDepth);
  if (samples > 0) {
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glGenRenderbuffers(1, &im.sceneColor);
    glBindRenderbuffer(GL_RENDERBUFFER, im.sceneColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, im.sceneColor);
    glGenFramebuffers(1, &im.resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, im.resolveFbo);
    im.resolveTex = Impl::MakeColorTexture(width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, im.resolveTex, 0);
    // Making the resolve target changed the bound framebuffer; the depth attachment after the
    // branches must land on the scene's.
    glBindFramebuffer(GL_FRAMEBUFFER, im.sceneFbo);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    im.sceneTex = Impl::MakeColorTexture(width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, im.sceneTex, 0);
  }
  // Shared by both branches: the bound renderbuffer's storage has the same sample count as the
  // colour, as GL requires of a complete framebuffer.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, im.sceneDepth);
  if (offscreen_) {
    glGenFramebuffers(1, &im.finalFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, im.finalFbo);
    im.finalTex = Impl::MakeColorTexture(width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, im.finalTex, 0);
  }
}

// Gives the render texture's framebuffer, making a new one when there is none, when its size
// changed or when it came from an earlier device. Making one leaves its framebuffer bound, so
// callers bind the one they want afterwards.
GlTexture* GlDevice::Impl::TargetFor(RenderTexture* rt) {
  auto* g = static_cast<GlTexture*>(rt->gpu.get());
  if (g && g->owner == generation && g->w == rt->width() && g->h == rt->height()) return g;
  auto made = std::make_shared<GlTexture>();
  made->owner = generation;
  made->garbage = garbage;
  made->w = rt->width();
  made->h = rt->height();
  // Four bytes a pixel for colour and four more for depth with stencil: 256 by 256 with depth is
  // 524288 bytes.
  made->bytes = 4LL * made->w * made->h * (rt->depth() > 0 ? 2 : 1);
  // Goes into targets rather than textureCopies, because what was drawn into it cannot be restored
  // from an asset.
  Track(targets, made);
  made->tex = MakeColorTexture(made->w, made->h);
  glGenFramebuffers(1, &made->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, made->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made->tex, 0);
  if (rt->depth() > 0) {
    glGenRenderbuffers(1, &made->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, made->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, made->w, made->h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, made->depth);
  }
  // A fresh target reads as transparent black, as on the null device.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | (made->depth ? GL_DEPTH_BUFFER_BIT : 0));
  // Lets go of the previous target, whose destructor queues its names if nothing else holds it.
  rt->gpu = made;
  rt->Create();
  return made.get();
}

// Gives a GL name ready to bind, uploading the picture first if its version, its chosen level or
// the device changed. Null gives the white texel. An upload binds the texture on the active unit,
// so the caller picks the unit before calling.
GLuint GlDevice::Impl::TextureFor(Texture* t, int limit) {
  if (!t) return white;
  if (auto* rt = dynamic_cast<RenderTexture*>(t)) return TargetFor(rt)->tex;
  // Render textures have been handled above, so what remains is expected to be a Texture2D; the
  // cast does not check it.
  auto* tex = static_cast<Texture2D*>(t);
  auto* g = static_cast<GlTexture*>(t->gpu.get());
  // The first mip level to upload; larger ones are left out to save memory.
  int level = tex->LimitedLevel(limit);
  if (g && g->owner == generation && t->gpuVersion == t->version() && t->gpuLimit == level) return g->tex;
  // A copy from this device keeps its GL name and just gets new contents; a dropped one, or one of
  // another device, is replaced by a new object.
  if (!g || g->owner != generation) {
    auto made = std::make_shared<GlTexture>();
    made->owner = generation;
    made->garbage = garbage;
    glGenTextures(1, &made->tex);
    Track(textureCopies, made);
    t->gpu = made;
    g = made.get();
  }
  glBindTexture(GL_TEXTURE_2D, g->tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The asset's chosen level becomes GL's level 0. With 10 levels and level 2 chosen, 8 are
  // uploaded; at least one is in any case.
  int levels = std::max(1, tex->mipmapCount() - level);
  g->bytes = 0;
  for (int i = 0; i < levels; ++i) g->bytes += 4LL * tex->levelWidth(level + i) * tex->levelHeight(level + i);
  for (int i = 0; i < levels; ++i)
    glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, tex->levelWidth(level + i), tex->levelHeight(level + i), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, tex->level(level + i).data());
  // Tells GL where the chain ends. Without it a chain that stops before 1 by 1 would count as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  bool point = t->filterMode == FilterMode::Point;
  glTexParameteri(
      GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
      levels > 1 ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR) : (point ? GL_NEAREST : GL_LINEAR));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
  // Every mode other than Clamp is treated as repeating.
  GLint wrap = t->wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Recorded after the upload, together with the level; these are what the early return compares
  // next time.
  t->gpuVersion = t->version();
  t->gpuLimit = level;
  t->uploadedWidth = tex->levelWidth(level);
  t->uploadedHeight = tex->levelHeight(level);
  return g->tex;
}

// Gives the mesh's GPU copy, uploading it again when the mesh's version has moved on. Position,
// normal and texture coordinate are interleaved, followed by a colour when the mesh has one for
// each vertex.
GlMesh* GlDevice::Impl::MeshFor(Mesh* m) {
  auto* g = static_cast<GlMesh*>(m->gpu.get());
  if (g && g->owner == generation && m->gpuVersion == m->version()) return g;
  if (!g || g->owner != generation) {
    auto made = std::make_shared<GlMesh>();
    made->owner = generation;
    made->garbage = garbage;
    glGenVertexArrays(1, &made->vao);
    glGenBuffers(1, &made->vbo);
    glGenBuffers(1, &made->ibo);
    Track(meshCopies, made);
    m->gpu = made;
    g = made.get();
  }
  size_t n = m->vertices.size();
  // A colour list of any other length is ignored as a whole, and DrawItems then supplies white by
  // the same test.
  bool colored = m->colors.size() == n && n > 0;
  // Counted in floats: 8 make 32 bytes a vertex, 12 make 48.
  size_t stride = colored ? 12 : 8;
  std::vector<float> data(n * stride);
  for (size_t i = 0; i < n; ++i) {
    float* d = &data[i * stride];
    const Vector3& p = m->vertices[i];
    // A short normal or texture coordinate list is filled up, with an upward normal and (0, 0), so
    // that reading stays within the lists.
    Vector3 nn = i < m->normals.size() ? m->normals[i] : Vector3(0, 1, 0);
    Vector2 uv = i < m->uv.size() ? m->uv[i] : Vector2(0, 0);
    d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = nn.x, d[4] = nn.y, d[5] = nn.z, d[6] = uv.x, d[7] = uv.y;
    if (colored) d[8] = m->colors[i].r, d[9] = m->colors[i].g, d[10] = m->colors[i].b, d[11] = m->colors[i].a;
  }
  glBindVertexArray(g->vao);
  glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  GLsizei s = static_cast<GLsizei>(stride * sizeof(float));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(24));
  if (colored) {
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(32));
  } else {
    // Needed when a mesh that had colours is uploaded again without them; otherwise the old
    // pointer would still be read.
    glDisableVertexAttribArray(3);
  }
  // The instance attributes read the instance buffer, pointed at per draw.
  for (int a = 4; a <= 12; ++a) {
    // Both settings are stored in the vertex array. The divisor of 1 advances these attributes
    // once an instance instead of once a vertex.
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  // The index buffer binding belongs to the vertex array, so it is made while that is bound, and
  // the array is released before anything else can alter it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->triangles.size() * 4), m->triangles.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  g->count = static_cast<GLsizei>(m->triangles.size());
  m->gpuVersion = m->version();
  return g;
}

// ES 3.0 cannot start an instanced draw at a given instance, so the pointers are moved instead.
// The mesh's vertex array must be bound. For first = 10 the matrix starts at float 310, byte 1240,
// and the normal matrix 16 floats later, at byte 1304.
void GlDevice::Impl::PointInstances(uint32_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  constexpr GLsizei stride = kInstanceFloats * sizeof(float);
  auto at = [&](int offset) {
    return reinterpret_cast<void*>((static_cast<size_t>(first) * kInstanceFloats + offset) * sizeof(float));
  };
  for (int c = 0; c < 4; ++c) glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride, at(c * 4));
  for (int c = 0; c < 3; ++c) glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, stride, at(16 + c * 3));
  glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(25));
  glVertexAttribPointer(12, 2, GL_FLOAT, GL_FALSE, stride, at(29));
}

// These constants are read where an attribute array is disabled, as in dynVao. The last two calls
// mean no lights and shadow slot -1.
void GlDevice::Impl::IdentityInstance() {
  for (int c = 0; c < 4; ++c) glVertexAttrib4f(4 + c, c == 0, c == 1, c == 2, c == 3);
  for (int c = 0; c < 3; ++c) glVertexAttrib3f(8 + c, c == 0, c == 1, c == 2);
  glVertexAttrib4f(11, 0, 0, 0, 0);
  glVertexAttrib2f(12, 0, -1);
}

// Packs the lights tightly on the CPU, then writes each array to its fixed place in the block. Two
// lights give 24 floats: positions in 0 to 7, colours in 8 to 15, directions in 16 to 23. With 255
// slots these go to bytes 0, 4080 and 8160. Lights beyond the slots are dropped.
void GlDevice::Impl::UploadLights(const std::vector<FrameLight>& lights) {
  // Comes before the early return because the shader declares the block, so a draw needs a buffer
  // attached even when no light is used.
  glBindBufferBase(GL_UNIFORM_BUFFER, kLightBinding, lightUbo);
  size_t n = std::min(lights.size(), static_cast<size_t>(kLightSlots));
  if (n == 0) return;  // no instance names a light
  // The block's three arrays, each filled as far as the frame's lights go.
  lightBlock.resize(3 * n * 4);
  for (size_t i = 0; i < n; ++i) {
    const FrameLight& l = lights[i];
    float p[4] = {l.position.x, l.position.y, l.position.z, l.range};
    float c[4] = {l.color.r, l.color.g, l.color.b, l.cosOuter};
    float d[4] = {l.direction.x, l.direction.y, l.direction.z, l.cosInner};
    std::memcpy(&lightBlock[i * 4], p, sizeof(p));
    std::memcpy(&lightBlock[(n + i) * 4], c, sizeof(c));
    std::memcpy(&lightBlock[(2 * n + i) * 4], d, sizeof(d));
  }
  glBindBuffer(GL_UNIFORM_BUFFER, lightUbo);
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(n * 16);
  for (int a = 0; a < 3; ++a)
    glBufferSubData(GL_UNIFORM_BUFFER, a * kLightSlots * 16, bytes, &lightBlock[static_cast<size_t>(a) * n * 4]);
  // Clears the general binding; the indexed one made above stays and feeds the shader.
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// Null selects the frame's scene target. The viewport is not changed, so it must be set
// separately.
void GlDevice::BindTarget(RenderTexture* target) {
  impl_->drawingFrame = !target;
  if (target)
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->TargetFor(target)->fbo);
  else
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->sceneFbo);
}

// Leaves the chosen copy program in use; the caller binds the picture on unit 0 and draws the
// triangle.
void GlDevice::Impl::UseCopy(bool intoFrame, const Color& tint) {
  if (intoFrame && lookInPlace) {
    glUseProgram(blitLook);
    glUniform1i(blitLookTex, 0);
    glUniform4f(blitLookTint, tint.r, tint.g, tint.b, tint.a);
    SendLook(blitLookLook, blitLookFrame, true);
  } else {
    glUseProgram(blit);
    glUniform1i(blitTex, 0);
    glUniform4f(blitTint, tint.r, tint.g, tint.b, tint.a);
  }
}

// Must come before SetView and DrawPicture, which send the stored values to their programs.
void GlDevice::SetFrameLook(const PostParams& post) {
  Impl& im = *impl_;
  im.lookInPlace = post.enabled && post.cheap;
  im.look = post;
}

// The inverse size turns a pixel's position into 0 to 1 across the whole frame, so the vignette is
// centred on the frame rather than on one camera's viewport.
void GlDevice::Impl::SendLook(GLint lookAt, GLint frameAt, bool here) {
  glUniform4f(lookAt, look.vignette, look.grain, look.bloom, look.bloomThreshold);
  glUniform4f(frameAt, 1.0f / std::max(1, frameWidth), 1.0f / std::max(1, frameHeight), look.time,
              lookInPlace && here ? 1.0f : 0.0f);
}

// Fractions are cut off. The scissor gets the same rectangle because a viewport does not limit
// glClear; Clear switches the test on to stay within it.
void GlDevice::Viewport(const Rect& r) {
  glViewport(static_cast<GLint>(r.x), static_cast<GLint>(r.y), static_cast<GLsizei>(r.width),
             static_cast<GLsizei>(r.height));
  glScissor(static_cast<GLint>(r.x), static_cast<GLint>(r.y), static_cast<GLsizei>(r.width),
            static_cast<GLsizei>(r.height));
}

// Clears inside the rectangle last given to Viewport.
void GlDevice::Clear(bool color, const Color& c, bool depth) {
  if (!color && !depth) return;
  glEnable(GL_SCISSOR_TEST);
  // GL's write masks apply to clears as well, so a mask left off by an earlier pass would keep old
  // contents.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(c.r, c.g, c.b, c.a);
  glClear((color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0));
  glDisable(GL_SCISSOR_TEST);
}

// Draws the casters' depths as the light sees them and returns whether a usable map exists. Each
// run is a stretch of casters sharing a mesh and sidedness, read from its first entry. A redraw
// leaves the map's framebuffer and viewport set, so BindTarget and Viewport must follow before the
// scene is drawn.
bool GlDevice::RenderShadowMap(const ShadowView& view, const std::vector<ShadowItem>& casters,
                               const std::vector<DrawRun>& runs) {
  Impl& im = *impl_;
  if (im.shadowBroken) return false;
  if (im.shadowSize != view.size) {
    im.DeleteShadowMap();
    glGenTextures(1, &im.shadowTex);
    glBindTexture(GL_TEXTURE_2D, im.shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, view.size, view.size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Linear filtering of a comparison sampler gives a 2x2 PCF per tap for free.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of a comparison, 1 where the given depth is at most the
    // stored one, as a shadow sampler expects.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &im.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, im.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, im.shadowTex, 0);
    GLenum none = GL_NONE;
    // There is no colour attachment, so both drawing and reading of colour are switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      im.DeleteShadowMap();
      im.shadowBroken = true;
      return false;
    }
    // Set after the completeness check, so a failed attempt does not pass for a finished map.
    im.shadowSize = view.size;
  }
  const uint64_t signature = ShadowSignature(view, casters);
  // A map just allocated has signature 0 and cannot match, so it is drawn at least once.
  if (signature == im.shadowSignature) {
    ++shadowMapsKept_;
    return true;
  }
  im.shadowSignature = signature;
  // The map must not be bound for sampling while it is drawn into.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, im.shadowFbo);
  glViewport(0, 0, view.size, view.size);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // With colour off, only depth is produced; the mask is restored below, as later passes would
  // otherwise draw nothing visible.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Pushes caster depths back by their slope, against acne on lit faces.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glFrontFace(GL_CCW);
  glUseProgram(im.depth);
  glUniformMatrix4fv(im.depthViewProj, 1, GL_FALSE, view.viewProj.data());
  // Keeps the full 31-float layout so that PointInstances serves both passes. The floats after the
  // matrix may hold old values, which the depth shader does not read.
  im.instances.resize(casters.size() * kInstanceFloats);
  for (size_t i = 0; i < casters.size(); ++i)
    std::memcpy(&im.instances[i * kInstanceFloats], casters[i].model->data(), 16 * sizeof(float));
  glBindBuffer(GL_ARRAY_BUFFER, im.instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.instances.size() * sizeof(float)), im.instances.data(),
               GL_STREAM_DRAW);
  // -1 matches neither state, so the first run sets culling whatever GL was left with.
  int culling = -1;
  for (const DrawRun& run : runs) {
    const ShadowItem& it = casters[run.first];
    GlMesh* gm = im.MeshFor(it.mesh);
    // A mesh without triangles is skipped; its instances still occupy their places, so later runs
    // keep their offsets.
    if (!gm || gm->count == 0) continue;
    if (culling != (it.twoSided ? 0 : 1)) {
      culling = it.twoSided ? 0 : 1;
      if (culling) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
      } else {
        glDisable(GL_CULL_FACE);
      }
    }
    glBindVertexArray(gm->vao);
    im.PointInstances(run.first);
    glDrawElementsInstanced(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(run.count));
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_CULL_FACE);
  return true;
}

void GlDevice::ReleaseShadowMap() { impl_->DeleteShadowMap(); }

// Deletes the copies at once and reports how many, so the context must be current. Render textures
// stay, as their contents have no other source.
GlDevice::Freed GlDevice::ReleaseCopies() {
  Impl& im = *impl_;
  Freed freed;
  for (auto& w : im.meshCopies)
    if (auto m = w.lock(); m && m->owner == im.generation) {
      // The copy object itself stays with its asset but is overwritten by an empty one: owner 0
      // makes the next MeshFor build anew, and with no names left its destructor queues nothing a
      // second time.
      GLuint buffers[] = {m->vbo, m->ibo};
      glDeleteBuffers(2, buffers);
      glDeleteVertexArrays(1, &m->vao);
      *m = GlMesh();
      ++freed.meshes;
    }
  for (auto& w : im.textureCopies)
    if (auto t = w.lock(); t && t->owner == im.generation) {
      // Pictures have neither framebuffer nor depth buffer, so the texture is all there is to
      // delete.
      glDeleteTextures(1, &t->tex);
      *t = GlTexture();
      ++freed.textures;
    }
  im.meshCopies.clear();
  im.textureCopies.clear();
  im.DeleteShadowMap();
  return freed;
}

// Counts the shadow map at 4 bytes a texel, so 1024 by 1024 adds 4194304, plus live pictures and
// render textures. The frame's own targets are not included. Copies that were dropped or belong to
// another device are passed over.
long long GlDevice::TextureBytes() const {
  long long total = 4LL * impl_->shadowSize * impl_->shadowSize;
  for (const auto* list : {&impl_->textureCopies, &impl_->targets})
    for (const auto& w : *list)
      if (auto t = w.lock(); t && t->owner == impl_->generation) total += t->bytes;
  return total;
}

void GlDevice::Abandon() {
  // The context and every name in it are gone already: nothing may be
  // deleted now, least of all in a context made since.
  impl_->garbage = std::make_shared<Garbage>();
  impl_->meshCopies.clear();
  impl_->textureCopies.clear();
  impl_->targets.clear();
  // Keeps the destructor from making the lost context current.
  abandoned_ = true;
  // Our own off-screen context is lost by ending it.
  if (impl_->context) {
    SDL_GL_DeleteContext(impl_->context);
    impl_->context = nullptr;
  }
}

// Loads what stays the same for a whole view into the surface program, where it persists through
// the draws that follow. Call it after RenderShadowMap, BindTarget and SetFrameLook, since it uses
// the results of all three.
void GlDevice::SetView(const Matrix4x4& viewProj, const Vector3& eye, const RenderSettings& rs, const FrameLight* sun,
                       const std::vector<FrameLight>& lights, const ShadowView* shadow) {
  Impl& im = *impl_;
  glUseProgram(im.surface);
  // Shadows need both a view and a map of the same size; if drawing the map failed, the view is
  // simply lit without them.
  im.shadowOn = shadow && im.shadowTex && shadow->size == im.shadowSize;
  if (im.shadowOn) im.shadow = *shadow;
  im.UploadLights(lights);
  if (im.shadowOn) {
    // Clip space [-1, 1] to texture space [0, 1].
    Matrix4x4 toTexture = Matrix4x4::Translate(Vector3(0.5f, 0.5f, 0.5f)) * Matrix4x4::Scale(Vector3(0.5f, 0.5f, 0.5f));
    // Scaling applies first, then the shift: -1 becomes -0.5 + 0.5 = 0 and 1 becomes 1. The shader
    // divides by w later, so this also holds for a spot light's perspective.
    Matrix4x4 m = toTexture * shadow->viewProj;
    glUniformMatrix4fv(im.u.shadowMatrix, 1, GL_FALSE, m.data());
    glUniform4f(im.u.shadowParams, 1.0f / shadow->size, shadow->normalOffset, shadow->depthBias,
                shadow->soft ? 4.0f : 1.0f);
    glUniform3f(im.u.shadowLightPos, shadow->lightPosition.x, shadow->lightPosition.y, shadow->lightPosition.z);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, im.shadowTex);
  }
  glUniformMatrix4fv(im.u.viewProj, 1, GL_FALSE, viewProj.data());
  glUniform3f(im.u.eye, eye.x, eye.y, eye.z);
  // Tells the surfaces whether to shade the look: a render texture gets none, because it would be
  // applied again when its picture reaches the frame.
  im.SendLook(im.surfaceLook, im.surfaceLookFrame, im.drawingFrame);
  Color a = rs.ambientLight * rs.ambientIntensity;
  glUniform3f(im.u.ambient, a.r, a.g, a.b);
  if (sun) {
    glUniform3f(im.u.sunDir, sun->direction.x, sun->direction.y, sun->direction.z);
    glUniform3f(im.u.sunColor, sun->color.r, sun->color.g, sun->color.b);
  } else {
    // A black sun adds no light; the direction just has to be a valid one.
    glUniform3f(im.u.sunDir, 0, -1, 0);
    glUniform3f(im.u.sunColor, 0, 0, 0);
  }
  glUniform4f(im.u.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b, rs.fogColor.a);
  // The mode's number goes to the shader as it is: 1 is linear, 2 exponential, 3 exponential
  // squared, and 0 switches fog off. Linear fog from 10 to 50 leaves a surface at distance 30 with
  // (50 - 30) / 40 = half its own colour.
  glUniform4f(im.u.fog, rs.fog ? static_cast<float>(static_cast<int>(rs.fogMode)) : 0.0f, rs.fogDensity,
              rs.fogStartDistance, rs.fogEndDistance);
  glUniform1i(im.u.tex, 0);
  glActiveTexture(GL_TEXTURE0);
}

// Draws the view's objects, one instanced call a run. A run covers neighbouring items with the
// same mesh and material, taken from its first item. SetView must have been called for the target.
void GlDevice::DrawItems(const std::vector<DrawItem>& items, const std::vector<DrawRun>& runs) {
  Impl& im = *impl_;
  if (items.empty()) return;
  glUseProgram(im.surface);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  // Every instance of the list in one upload; each run draws a slice of it.
  im.instances.resize(items.size() * kInstanceFloats);
  for (size_t n = 0; n < items.size(); ++n) {
    const DrawItem& it = items[n];
    float* d = &im.instances[n * kInstanceFloats];
    std::memcpy(d, it.model->data(), 16 * sizeof(float));
    it.model->NormalMatrix(d + 16);
    // Unused places get index 0, a valid entry, and the shader stops at the light count before
    // using them.
    for (int i = 0; i < 4; ++i) d[25 + i] = i < it.lightCount ? it.lights[i] : 0;
    // Which of the item's lights the shadow map darkens (the sun, one of its
    // four nearest, or none).
    int slot = -1;
    // A negative lightIndex means the map belongs to the sun, slot 4. Otherwise the slot is the
    // light's position in the item's own list: with lights 7, 2, 9 and the map made for light 2,
    // it is 1. An item the light does not reach keeps -1.
    if (im.shadowOn && it.receiveShadows) {
      if (im.shadow.lightIndex < 0)
        slot = 4;
      else
        for (int i = 0; i < it.lightCount; ++i)
          if (it.lights[i] == im.shadow.lightIndex) slot = i;
    }
    d[29] = it.lightCount;
    d[30] = static_cast<float>(slot);
  }
  glBindBuffer(GL_ARRAY_BUFFER, im.instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.instances.size() * sizeof(float)), im.instances.data(),
               GL_STREAM_DRAW);
  // Compared by address, so neighbouring runs with the same material skip the uniforms and texture
  // binds.
  const Material* currentMat = nullptr;
  for (const DrawRun& run : runs) {
    const DrawItem& it = items[run.first];
    if (it.material != currentMat) {
      currentMat = it.material;
      const Material& m = *it.material;
      const bool bumped = m.normalMap.Get() && !m.isUnlit() && m.normalStrength > 0;
      if (bumped) {
        // The unit is chosen before TextureFor runs, because an upload binds on the active unit
        // and would otherwise disturb the main texture's.
        glActiveTexture(GL_TEXTURE0 + kNormalMapUnit);
        glBindTexture(GL_TEXTURE_2D, im.TextureFor(m.normalMap.Get(), im.textureLimit));
        glActiveTexture(GL_TEXTURE0);
      }
      // Zero makes the shader skip the normal map, so whatever is still bound on its unit does no
      // harm.
      glUniform1f(im.u.normalStrength, bumped ? m.normalStrength : 0.0f);
      glBindTexture(GL_TEXTURE_2D, im.TextureFor(m.mainTexture.Get(), im.textureLimit));
      glUniform4f(im.u.color, m.color.r, m.color.g, m.color.b, m.color.a);
      glUniform3f(im.u.emission, m.emission.r, m.emission.g, m.emission.b);
      glUniform1i(im.u.lit, m.isUnlit() ? 0 : 1);
      glUniform4f(im.u.uvST, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
      // Transparent surfaces are tested against depth but do not write it, so one does not hide
      // another drawn after it. They blend in the order of the runs.
      if (m.isTransparent()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    GlMesh* gm = im.MeshFor(it.mesh);
    if (!gm || gm->count == 0) continue;
    glBindVertexArray(gm->vao);
    if (it.mesh->colors.size() != it.mesh->vertices.size() || it.mesh->vertices.empty())
      glVertexAttrib4f(3, 1, 1, 1, 1);
    im.PointInstances(run.first);
    glDrawElementsInstanced(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(run.count));
  }
  glBindVertexArray(0);
  // Restores what a transparent last run would leave behind.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws triangles built this frame with the material's colour, emission and main texture; without
// a material they are white with no glow. The camera and fog come from the last SetView.
void GlDevice::DrawDynamic(const std::vector<DynVertex>& vertices, Material* material, bool additive, int& drawCalls) {
  if (vertices.empty()) return;
  Impl& im = *impl_;
  Color c = material ? material->color : Color::white;
  Color e = material ? material->emission : Color(0, 0, 0, 1);
  im.DrawStream(vertices, im.TextureFor(material ? material->mainTexture.Get() : nullptr, im.textureLimit), c, e,
                additive);
  ++drawCalls;
}

// Takes a GL texture name, as TextureName returns it, and 0 gives plain white.
void GlDevice::DrawTriangles(const std::vector<DynVertex>& vertices, unsigned int texture, int& drawCalls) {
  if (vertices.empty()) return;
  Impl& im = *impl_;
  im.DrawStream(vertices, texture ? texture : im.white, Color::white, Color(0, 0, 0, 1), false);
  ++drawCalls;
}

// Shared by both dynamic draws. It uses the surface program, so it overrides the material uniforms
// left by DrawItems, and the vertices must already be in world space because the model matrix is
// the identity.
void GlDevice::Impl::DrawStream(const std::vector<DynVertex>& vertices, GLuint texture, const Color& c, const Color& e,
                                bool additive) {
  Impl& im = *this;
  glUseProgram(im.surface);
  glBindVertexArray(im.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, im.dynVbo);
  size_t bytes = vertices.size() * sizeof(DynVertex);
  // Grows to at least double, so a slowly rising load reallocates rarely: from 24000 bytes, a need
  // of 30000 gives 48000 and a need of 60000 gives 60000.
  if (bytes > im.dynCapacity) {
    im.dynCapacity = std::max(bytes, im.dynCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.dynCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  im.IdentityInstance();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform4f(im.u.color, c.r, c.g, c.b, c.a);
  glUniform3f(im.u.emission, e.r, e.g, e.b);
  glUniform1i(im.u.lit, 0);
  glUniform1f(im.u.normalStrength, 0);
  glUniform4f(im.u.uvST, 1, 1, 0, 0);
  glEnable(GL_DEPTH_TEST);
  // Triangles are visible from both sides, so their winding does not matter.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Additive drawing brightens what is behind it; alpha still scales what is added, so fading
  // works in both modes.
  glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Lays a picture over the current viewport, blended by alpha and regardless of depth.
void GlDevice::DrawPicture(Texture* texture, const Color& tint) {
  Impl& im = *impl_;
  GLuint src = im.TextureFor(texture, im.textureLimit);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glBindVertexArray(im.emptyVao);
  im.UseCopy(im.drawingFrame, tint);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, src);
  // Indices 0, 1 and 2 become the clip positions (-1, -1), (3, -1) and (-1, 3): one triangle whose
  // overhang is cut off, leaving the viewport covered without a diagonal seam.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  // The surface program is what the scene's draws expect to find in use.
  glUseProgram(im.surface);
}

// May upload, so the context must be current. The name lasts until the copy is released, so ask
// again each frame rather than store it.
unsigned int GlDevice::TextureName(Texture* texture) { return impl_->TextureFor(texture, impl_->textureLimit); }

// Ends the frame by bringing the scene to the final target, through the post shader when a look is
// wanted and not shaded already, otherwise by a plain copy.
void GlDevice::FinishFrame(const PostParams& post) {
  Impl& im = *impl_;
  GLuint source = im.sceneTex;
  if (im.samples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, im.resolveFbo);
    // Averages the samples into the resolve texture. ES demands equal rectangles for this, so no
    // scaling can happen here.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = im.resolveTex;
  }
  BindFinal();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(im.emptyVao);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  // On the phone tiers the surfaces have shaded the look already: a plain copy.
  if (post.enabled && !im.lookInPlace) {
    glUseProgram(im.post);
    glUniform1i(im.postTex, 0);
    glUniform2f(im.postTexel, 1.0f / width_, 1.0f / height_);
    glUniform4f(im.postParams, post.vignette, post.grain, post.bloom, post.bloomThreshold);
    glUniform1f(im.postTime, post.time);
  } else {
    glUseProgram(im.blit);
    glUniform1i(im.blitTex, 0);
    glUniform4f(im.blitTint, 1, 1, 1, 1);
  }
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

// Framebuffer 0 is the window's own. The viewport is reset to the full size, since a camera may
// have left a smaller one.
void GlDevice::BindFinal() {
  glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? impl_->finalFbo : 0);
  glViewport(0, 0, width_, height_);
}

// Copies a picture to a render texture, to the frame within the given viewport, or to the final
// target; dest wins if both it and destIsFrame are given. Blending is off, so the destination is
// overwritten, alpha included.
void GlDevice::Blit(Texture* source, RenderTexture* dest, bool destIsFrame, const Rect& viewport, Material* material) {
  Impl& im = *impl_;
  // Looked up before the destination is bound, because creating a render texture's target binds
  // that target's framebuffer.
  GLuint src = im.TextureFor(source, 0);
  if (dest) {
    glBindFramebuffer(GL_FRAMEBUFFER, im.TargetFor(dest)->fbo);
    glViewport(0, 0, dest->width(), dest->height());
  } else if (destIsFrame) {
    glBindFramebuffer(GL_FRAMEBUFFER, im.sceneFbo);
    Viewport(viewport);
  } else {
    BindFinal();
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(im.emptyVao);
  // Shaders beyond ours are not compiled from assets; a material tints the copy.
  Color tint = material && material->isUnlit() ? material->color : Color::white;
  // The in-place look goes on just for copies into the frame, which FinishFrame will then copy
  // plainly.
  im.UseCopy(!dest && destIsFrame, tint);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, src);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

// Reads a rectangle of a render texture, or of the finished picture when target is null, so call
// it after FinishFrame in that case. GL counts y from the bottom, so the first row returned is the
// lowest.
bool GlDevice::Read(RenderTexture* target, int x, int y, int w, int h, std::vector<Color32>& out) {
  Impl& im = *impl_;
  int tw = target ? target->width() : width_, th = target ? target->height() : height_;
  // An empty rectangle or one reaching outside fails before any GL call, leaving out untouched: in
  // a 100 wide target, x = 90 with w = 20 is refused.
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > tw || y + h > th) return false;
  if (target)
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.TargetFor(target)->fbo);
  else
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_ ? im.finalFbo : 0);
  // Widened before multiplying, so a large area does not overflow an int.
  out.resize(static_cast<size_t>(w) * h);
  // Discards errors left by earlier calls, so that the check at the end speaks for this read
  // alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}
