#pragma once
// Building GLSL ES 3.00 programs, shared by the renderer and the interface
// drawer. Call with the GL context current.

#include <string>

// Compiles and links a vertex and a fragment shader; 0 with the driver's
// messages appended to error when either fails.
unsigned LinkGlProgram(const char* vertexSource, const char* fragmentSource, std::string& error);
