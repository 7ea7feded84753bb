#pragma once
// Draws ImGui draw data with OpenGL ES 3 over whatever is in the frame
// buffer (the 3D frame). Created on first use with the GL context current;
// its GL objects belong to that context alone.

struct ImDrawData;

class GuiGlRenderer {
 public:
  ~GuiGlRenderer();
  // fontTexture: the GL name that stands for the font atlas's id.
  void Draw(ImDrawData* data, unsigned int fontTexture);
  void Shutdown();

 private:
  bool Init();
  bool ready_ = false;
  bool failed_ = false;
  void* glContext_ = nullptr;  // the context the objects were made in
  unsigned int program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
  int locTex_ = -1, locProj_ = -1;
};
