/*
 * Compiles two shader sources and links them into one GL program; Succeeded makes the same status
 * check for both steps, and id 0 stands for failure throughout.
 */
#include "platform/render/gl_program.h"

#include <GLES3/gl3.h>

namespace {

// Whether a shader compiled or a program linked; if not, its log goes to
// error and the object is deleted.
template <class GetIv, class GetLog, class Delete>
bool Succeeded(GLuint id, GLenum status, GetIv getIv, GetLog getLog, Delete del, std::string& error) {
  GLint ok = 0;
  getIv(id, status, &ok);
  if (ok) return true;
  char log[2048] = {0};
  getLog(id, sizeof log - 1, nullptr, log);
  error += log;
  del(id);
  return false;
}

GLuint Compile(GLenum type, const char* src, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return Succeeded(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, error) ? s : 0;
}

}  // namespace

unsigned LinkGlProgram(const char* vs, const char* fs, std::string& error) {
  // Both shaders compile before either result is tested, so error can hold the messages of both.
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error), f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!v || !f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here; GL frees them once the program itself
  // goes.
  glDeleteShader(v);
  glDeleteShader(f);
  return Succeeded(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, error) ? p : 0;
}
