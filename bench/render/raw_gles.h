#pragma once
// The least a GLES3 program does to draw a given draw list: its own context
// and targets, the same meshes in buffers, one instance upload a frame, and
// per run of the list the material's uniforms, the mesh's buffers and one
// instanced call, lit the same way (ambient, a sun, four lights an instance
// from a uniform block, fog), then the picture copied to a final target.

#include <memory>
#include <string>
#include <vector>

#include "platform/render/renderer.h"

class RawGles {
 public:
  ~RawGles();
  // Copies what the renderer's last view drew (null with the reason when no
  // context can be made).
  struct View {
    Matrix4x4 viewProj;
    Vector3 eye;
    FrameLight sun;
    Color ambient;
    int width = 0, height = 0;
  };
  static std::unique_ptr<RawGles> Capture(const Renderer& renderer, const View& view, std::string& error);
  // One frame, waited for (a one-pixel read-back).
  void Frame();
  int drawCalls() const { return drawCalls_; }
  int stateChanges() const { return stateChanges_; }
  long long triangles() const { return triangles_; }

 private:
  RawGles() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int drawCalls_ = 0, stateChanges_ = 0;
  long long triangles_ = 0;
};
