#pragma once
// Draws ImGui draw data with OpenGL ES 3 over whatever is in the frame
// buffer (the 3D frame). Created on first use with the GL context current.

struct ImDrawData;

class GuiGlRenderer {
 public:
  ~GuiGlRenderer();
  void Draw(ImDrawData* data);
  void Shutdown();

 private:
  bool Init();
  bool ready_ = false;
  bool failed_ = false;
  unsigned int program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0, fontTexture_ = 0;
  int locTex_ = -1, locProj_ = -1;
};
