// The single-header libraries' implementations, compiled once, here. Their include
// folders are system folders for the build, so their own warnings stay out of ours.

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

// stb keeps its last failure until the next one, and some failures set none: clearing it
// before a decode lets the caller tell a reason of this decode from a stale one.
void ClearImageFailureReason() { stbi__g_failure_reason = nullptr; }

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

// The same switches as mesh.cpp, which uses the loader.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
