/*
 * Draws ImGui's command lists with one shader program, one vertex array and one pair of buffers
 * that each list refills in turn. The first Draw with lists to show builds these through Init; a
 * failed build is remembered, so later calls return at once. Draw then sets its own blend, scissor
 * and projection state and walks the commands in order, since later ones cover earlier ones.
 * Shutdown must run before the renderer is destroyed, because the destructor releases no GL
 * objects.
 */
#include "platform/gui/gui_gl.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/gui/gui_draw.h"
#include "platform/render/gl_program.h"

namespace {

// Locations 0, 1 and 2 must match the indices in PointAttributesAt and Init. The version directive
// has to open the string, with no line break before it.
const char* kVertex = R"(#version 300 es
precision highp float;
uniform mat4 uProj;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
})";

const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor * texture(uTex, vUV); })";

// Points the vertex attributes at vertex `base` of the bound vertex buffer.
void PointAttributesAt(unsigned int base) {
  // With the default 20-byte vertex, base 65536 starts at byte 1310720.
  const size_t start = static_cast<size_t>(base) * sizeof(ImDrawVert);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(start + IM_OFFSETOF(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(start + IM_OFFSETOF(ImDrawVert, uv)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(start + IM_OFFSETOF(ImDrawVert, col)));
}

}  // namespace

GuiGlRenderer::~GuiGlRenderer() = default;

bool GuiGlRenderer::Init() {
  std::string error;
  program_ = LinkGlProgram(kVertex, kFragment, error);
  if (!program_) {
    std::fprintf(stderr, "[error] interface shader: %s\n", error.c_str());
    return false;
  }
  locTex_ = glGetUniformLocation(program_, "uTex");
  locProj_ = glGetUniformLocation(program_, "uProj");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  // The vertex array records the index buffer binding and the attribute setup. The vertex buffer
  // must be bound before PointAttributesAt, because each pointer captures the buffer bound at that
  // moment.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  PointAttributesAt(0);
  glBindVertexArray(0);
  glContext_ = SDL_GL_GetCurrentContext();
  return true;
}

void GuiGlRenderer::Shutdown() {
  if (!ready_) return;
  // Names mean something only in their own context: when it is gone (it
  // took the objects along) or another one is current, leave them be.
  if (!glContext_ || SDL_GL_GetCurrentContext() != glContext_) {
    ready_ = false;
    return;
  }
  glDeleteProgram(program_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ebo_);
  glDeleteVertexArrays(1, &vao_);
  ready_ = false;
}

void GuiGlRenderer::Draw(ImDrawData* data, unsigned int fontTexture) {
  if (!data || data->CmdListsCount == 0 || failed_) return;
  if (!ready_) {
    ready_ = Init();
    if (!ready_) {
      failed_ = true;
      std::fprintf(stderr, "[error] the interface cannot draw: its shaders did not build\n");
      return;
    }
  }
  int fbW = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
  int fbH = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
  if (fbW <= 0 || fbH <= 0) return;

  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha takes the source at full weight so an opaque target stays opaque: 0.5 over 1 gives 0.5 +
  // 0.5 = 1, where weighting it by itself would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbW, fbH);
  float L = data->DisplayPos.x, R = L + data->DisplaySize.x, T = data->DisplayPos.y, B = T + data->DisplaySize.y;
  // Column-major, mapping a top-left origin to clip space. For an 800x600 display at (0, 0), x
  // runs from -1 at 0 to 1 at 800, and y from 1 at 0 down to -1 at 600.
  const float proj[16] = {2.0f / (R - L),    0, 0, 0, 0, 2.0f / (T - B), 0, 0, 0, 0, -1, 0, (R + L) / (L - R),
                          (T + B) / (B - T), 0, 1};
  glUseProgram(program_);
  glUniform1i(locTex_, 0);
  glUniformMatrix4fv(locProj_, 1, GL_FALSE, proj);
  glBindVertexArray(vao_);
  glActiveTexture(GL_TEXTURE0);
  ImVec2 clipOff = data->DisplayPos, clipScale = data->FramebufferScale;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, list->VtxBuffer.Size * sizeof(ImDrawVert), list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, list->IdxBuffer.Size * sizeof(ImDrawIdx), list->IdxBuffer.Data,
                 GL_STREAM_DRAW);
    unsigned int vertexBase = 0;
    // The previous list may have left the pointers at a later base, so they go back to 0 to agree
    // with vertexBase.
    PointAttributesAt(vertexBase);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      // GLES 3.0 has no base-vertex draw: a command past the first 64K
      // vertices moves the attribute pointers instead.
      if (cmd.VtxOffset != vertexBase) {
        vertexBase = cmd.VtxOffset;
        PointAttributesAt(vertexBase);
      }
      if (cmd.UserCallback) {
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      ImVec2 mn((cmd.ClipRect.x - clipOff.x) * clipScale.x, (cmd.ClipRect.y - clipOff.y) * clipScale.y);
      ImVec2 mx((cmd.ClipRect.z - clipOff.x) * clipScale.x, (cmd.ClipRect.w - clipOff.y) * clipScale.y);
      // A negative size is a GL error that would leave the previous command's scissor box in
      // force.
      if (mx.x <= mn.x || mx.y <= mn.y) continue;
      ImTextureID id = cmd.GetTexID();
      // The atlas carries a marker id, swapped here for the real GL name; other ids hold their GL
      // name directly.
      GLuint tex = id == gui_draw::FontTextureId() ? fontTexture : static_cast<GLuint>(reinterpret_cast<intptr_t>(id));
      if (!tex) continue;  // a picture with no GPU texture draws nothing
      // Scissor boxes count from the bottom: with fbH 720, a clip from y 100 to 150 becomes y 570,
      // height 50.
      glScissor(static_cast<int>(mn.x), static_cast<int>(fbH - mx.y), static_cast<int>(mx.x - mn.x),
                static_cast<int>(mx.y - mn.y));
      glBindTexture(GL_TEXTURE_2D, tex);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
    }
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}
