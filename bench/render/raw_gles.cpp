/*
 * Replays a draw list taken from the engine's renderer with plain GLES3 calls, as a baseline for
 * frame cost. Capture makes a hidden window with its own context, builds programs and targets, and
 * copies lights, items, runs and mesh data into Impl. Frame then works from that copy alone: it
 * uploads lights and instances, draws one instanced call per run into the scene target, copies the
 * result to the final target and reads a pixel back. A Frame needs a Capture that succeeded, and
 * its counters describe the latest frame.
 */
#include "raw_gles.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstring>
#include <map>

#include "platform/render/gl_program.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace {

// Locations 0 to 2 are per vertex and 4 to 12 per instance; they must match the attribute setup in
// Capture and Frame. Light indices and the count arrive as floats, so adding 0.5 before the cast
// rounds them to the nearest whole number.
const char* kVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iLights;
layout(location = 12) in float iCount;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out ivec4 vLights;
flat out int vCount;
void main() {
  vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vUv = aUv;
  vLights = ivec4(iLights + 0.5);
  vCount = int(iCount + 0.5);
  gl_Position = uViewProj * w;
}
)";

// Each light is spread over three arrays whose w parts hold range, outer cosine and inner cosine.
// Falloff is squared: at half the range it is 0.5 * 0.5 = 0.25. No real cosine lies below -1, so
// an outer value of -1.5 or less marks a light without a cone. The block takes 3 * 255 * 16 =
// 12240 bytes, within the 16384 that GLES3 guarantees.
const char* kFs = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in ivec4 vLights;
flat in int vCount;
uniform vec4 uColor;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
layout(std140) uniform Lights {
  vec4 uPos[255];
  vec4 uCol[255];
  vec4 uDir[255];
};
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
  for (int i = 0; i < 4; ++i) {
    if (i >= vCount) break;
    int k = vLights[i];
    vec3 d = uPos[k].xyz - vWorld;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float att = clamp(1.0 - dist / uPos[k].w, 0.0, 1.0);
    att *= att;
    if (uCol[k].w > -1.5) att *= smoothstep(uCol[k].w, uDir[k].w, dot(-l, uDir[k].xyz));
    light += uCol[k].rgb * att * max(dot(n, l), 0.0);
  }
  fragColor = vec4(uColor.rgb * light, uColor.a);
}
)";

// Builds one triangle from the vertex number alone: 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3),
// which covers the whole screen, with vUv running from 0 to 1 over the visible part.
const char* kCopyVs = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kCopyFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv); }
)";

// The parts start at floats 0, 16, 25 and 29, and one instance takes 120 bytes. The packing and
// the attribute pointers in Frame both rely on this layout.
constexpr int kFloats = 30;  // model 16, normal 9, lights 4, count 1

// A vao of 0 means the mesh is not uploaded yet; count is the number of indices, not triangles.
struct RawMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

}  // namespace

struct RawGles::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint program = 0, copy = 0, ubo = 0, instances = 0, empty = 0;
  GLint viewProj = -1, color = -1, ambient = -1, sunDir = -1, sunColor = -1, copyTex = -1;
  GLuint sceneFbo = 0, sceneTex = 0, sceneDepth = 0, finalFbo = 0, finalTex = 0;
  int width = 0, height = 0;
  View view;
  // Keyed by the engine mesh's address. Once Capture is done the pointers serve just as keys, and
  // Frame does not read through them.
  std::map<const Mesh*, RawMesh> meshes;
  // The captured list: per item its mesh, colour, matrix and lights.
  struct Item {
    const Mesh* mesh;
    Color color;
    Matrix4x4 model;
    // Indices into the light block; the first count of them are used.
    uint8_t lights[4];
    uint8_t count;
  };
  std::vector<Item> items;
  std::vector<DrawRun> runs;
  std::vector<float> lightBlock, data;
};

// The context goes before its window. Capture sets impl_ first, so this also cleans up after a
// failed capture; GL objects are not deleted singly but left to go with the context.
RawGles::~RawGles() {
  if (!impl_) return;
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
}

// Leaves its own context current when it returns. On failure the local pointer releases what was
// made so far.
std::unique_ptr<RawGles> RawGles::Capture(const Renderer& renderer, const View& v, std::string& error) {
  std::unique_ptr<RawGles> raw(new RawGles());
  raw->impl_ = std::make_unique<Impl>();
  Impl& im = *raw->impl_;
  im.view = v;
  im.width = v.width;
  im.height = v.height;
  // The renderer's off-screen device has the video driver up already.
  im.window = SDL_CreateWindow("raw", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!im.window || !(im.context = SDL_GL_CreateContext(im.window))) {
    error = std::string("no context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(im.window, im.context);
  im.program = LinkGlProgram(kVs, kFs, error);
  im.copy = LinkGlProgram(kCopyVs, kCopyFs, error);
  if (!im.program || !im.copy) return nullptr;
  im.viewProj = glGetUniformLocation(im.program, "uViewProj");
  im.color = glGetUniformLocation(im.program, "uColor");
  im.ambient = glGetUniformLocation(im.program, "uAmbient");
  im.sunDir = glGetUniformLocation(im.program, "uSunDir");
  im.sunColor = glGetUniformLocation(im.program, "uSunColor");
  im.copyTex = glGetUniformLocation(im.copy, "uTex");
  // Ties the block to binding point 0, where Frame binds the buffer. This is program state, so
  // once is enough.
  glUniformBlockBinding(im.program, glGetUniformBlockIndex(im.program, "Lights"), 0);
  glGenBuffers(1, &im.ubo);
  glGenBuffers(1, &im.instances);
  glGenVertexArrays(1, &im.empty);

  // Leaves the new framebuffer bound, which the depth attachment below relies on. The linear
  // minify filter matters: the default one expects mipmaps, and without them the texture would be
  // incomplete and not sample properly.
  auto target = [&](GLuint& fbo, GLuint& tex) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, im.width, im.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  };
  target(im.sceneFbo, im.sceneTex);
  glGenRenderbuffers(1, &im.sceneDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, im.sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, im.width, im.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, im.sceneDepth);
  target(im.finalFbo, im.finalTex);

  // The lights, once: the block is set a view, as the renderer does.
  const std::vector<FrameLight>& lights = renderer.frameLights();
  // Laid out as the shader's three arrays one after the other, four floats an entry. Light 2 has
  // its parts at floats 8, 1028 and 2048. Unused entries stay zero, and lights past the 255th are
  // left out.
  im.lightBlock.assign(3 * 255 * 4, 0);
  for (size_t i = 0; i < lights.size() && i < 255; ++i) {
    const FrameLight& l = lights[i];
    float p[4] = {l.position.x, l.position.y, l.position.z, l.range};
    float c[4] = {l.color.r, l.color.g, l.color.b, l.cosOuter};
    float d[4] = {l.direction.x, l.direction.y, l.direction.z, l.cosInner};
    std::memcpy(&im.lightBlock[i * 4], p, 16);
    std::memcpy(&im.lightBlock[(255 + i) * 4], c, 16);
    std::memcpy(&im.lightBlock[(510 + i) * 4], d, 16);
  }

  for (const DrawItem& it : renderer.drawList()) {
    // The matrix and colour are copied by value, so later changes to the scene do not reach the
    // captured frame.
    Impl::Item item{it.mesh, it.material->color, *it.model, {}, it.lightCount};
    std::memcpy(item.lights, it.lights, 4);
    // Every item is kept, even when its mesh is already uploaded, because the runs address items
    // by their position in the list.
    im.items.push_back(item);
    RawMesh& m = im.meshes[it.mesh];
    if (m.vao) continue;
    const Mesh& mesh = *it.mesh;
    std::vector<float> verts;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      // A mesh short of normals or texture coordinates gets an upward normal and zero coordinates,
      // so each vertex always fills 8 floats, 32 bytes.
      Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 1, 0);
      Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2(0, 0);
      verts.insert(verts.end(),
                   {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * 4), verts.data(), GL_STATIC_DRAW);
    for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    // The index buffer binding is stored in the vertex array object, so it must happen while m.vao
    // is bound; Frame then draws without binding it again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles.size() * 4), mesh.triangles.data(),
                 GL_STATIC_DRAW);
    // Divisor 1 advances these attributes once per instance. Their pointers are set in Frame,
    // since they depend on where each run starts.
    for (int a = 4; a <= 12; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(mesh.triangles.size());
  }
  im.runs = renderer.drawRuns();
  return raw;
}

void RawGles::Frame() {
  Impl& im = *impl_;
  SDL_GL_MakeCurrent(im.window, im.context);
  drawCalls_ = stateChanges_ = 0;
  triangles_ = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, im.sceneFbo);
  glViewport(0, 0, im.width, im.height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Set again every frame, because the copy pass at the end turns depth testing and culling off.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glUseProgram(im.program);
  glUniformMatrix4fv(im.viewProj, 1, GL_FALSE, im.view.viewProj.data());
  glUniform3f(im.ambient, im.view.ambient.r, im.view.ambient.g, im.view.ambient.b);
  glUniform3f(im.sunDir, im.view.sun.direction.x, im.view.sun.direction.y, im.view.sun.direction.z);
  glUniform3f(im.sunColor, im.view.sun.color.r, im.view.sun.color.g, im.view.sun.color.b);
  glBindBuffer(GL_UNIFORM_BUFFER, im.ubo);
  // Uploaded each frame although the contents stay as captured, so the cost of the upload is part
  // of the frame.
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(im.lightBlock.size() * 4), im.lightBlock.data(),
               GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, im.ubo);
  // The instances of the frame, as the matrices stand.
  im.data.resize(im.items.size() * kFloats);
  for (size_t n = 0; n < im.items.size(); ++n) {
    const Impl::Item& it = im.items[n];
    float* d = &im.data[n * kFloats];
    // 64 bytes are the 16 floats of the matrix, which the shader reads as four columns.
    std::memcpy(d, it.model.data(), 64);
    it.model.NormalMatrix(d + 16);
    for (int i = 0; i < 4; ++i) d[25 + i] = it.lights[i];
    d[29] = it.count;
  }
  glBindBuffer(GL_ARRAY_BUFFER, im.instances);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.data.size() * 4), im.data.data(), GL_STREAM_DRAW);
  // Both start null, so the first run counts a colour change and a mesh change. Colours are
  // compared by value and meshes by address: runs with meshes A, A, B in one colour make 1 + 2 = 3
  // changes.
  const Color* color = nullptr;
  const Mesh* mesh = nullptr;
  for (const DrawRun& run : im.runs) {
    const Impl::Item& it = im.items[run.first];
    if (!color || !(*color == it.color)) {
      color = &it.color;
      glUniform4f(im.color, it.color.r, it.color.g, it.color.b, it.color.a);
      ++stateChanges_;
    }
    const RawMesh& m = im.meshes[it.mesh];
    glBindVertexArray(m.vao);
    if (it.mesh != mesh) ++stateChanges_;
    mesh = it.mesh;
    GLsizei stride = kFloats * 4;
    // Byte offset of float f in the run's first instance: for first = 10 and f = 16 it is (10 * 30
    // + 16) * 4 = 1264. Moving the pointers stands in for a base instance, which GLES 3.0 draw
    // calls lack. The instance buffer must still be bound to GL_ARRAY_BUFFER here, as each pointer
    // call records it.
    auto at = [&](int f) { return reinterpret_cast<void*>((static_cast<size_t>(run.first) * kFloats + f) * 4); };
    for (int c = 0; c < 4; ++c) glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride, at(c * 4));
    for (int c = 0; c < 3; ++c) glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, stride, at(16 + c * 3));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(25));
    glVertexAttribPointer(12, 1, GL_FLOAT, GL_FALSE, stride, at(29));
    glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(run.count));
    ++drawCalls_;
    // Three indices a triangle: 36 indices drawn for 5 instances add 60.
    triangles_ += static_cast<long long>(m.count / 3) * run.count;
  }
  glBindVertexArray(0);
  // The picture to the final target, as the renderer's last pass does.
  glBindFramebuffer(GL_FRAMEBUFFER, im.finalFbo);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(im.copy);
  // Goes to texture unit 0, the active one by default, which the sampler is set to below.
  glBindTexture(GL_TEXTURE_2D, im.sceneTex);
  glUniform1i(im.copyTex, 0);
  // The copy shader reads no attributes, so an array object with none enabled is enough.
  glBindVertexArray(im.empty);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  unsigned char px[4];
  // Reads from the final target, still bound, and so waits until the frame's drawing is done; the
  // pixel itself is not used.
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
}
