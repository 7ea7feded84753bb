#include "platform/render/render_classes.h"

#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/render/camera.h"
#include "platform/render/effects.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

void RegisterRenderClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;

  r.Enum<ShadowCastingMode>("ShadowCastingMode", {{"Off", 0}, {"On", 1}, {"TwoSided", 2}, {"ShadowsOnly", 3}});
  r.Enum<LightType>("LightType", {{"Spot", 0}, {"Directional", 1}, {"Point", 2}});
  r.Enum<LightShadows>("LightShadows", {{"None", 0}, {"Hard", 1}, {"Soft", 2}});
  r.Enum<CameraClearFlags>("CameraClearFlags",
                           {{"Skybox", 1}, {"SolidColor", 2}, {"Color", 2}, {"Depth", 3}, {"Nothing", 4}});
  r.Enum<FogMode>("FogMode", {{"Linear", 1}, {"Exponential", 2}, {"ExponentialSquared", 3}});
  r.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", 0},
                                    {"UpperCenter", 1},
                                    {"UpperRight", 2},
                                    {"MiddleLeft", 3},
                                    {"MiddleCenter", 4},
                                    {"MiddleRight", 5},
                                    {"LowerLeft", 6},
                                    {"LowerCenter", 7},
                                    {"LowerRight", 8}});
  r.Enum<TextAlignment>("TextAlignment", {{"Left", 0}, {"Center", 1}, {"Right", 2}});
  r.Enum<FilterMode>("FilterMode", {{"Point", 0}, {"Bilinear", 1}, {"Trilinear", 2}});
  r.Enum<TextureWrapMode>("TextureWrapMode", {{"Repeat", 0}, {"Clamp", 1}});

  // Assets (listed for the class list and the inspector; loaded by path).
  r.Class<Texture>("Texture")
      .Field("filterMode", &Texture::filterMode)
      .Field("wrapMode", &Texture::wrapMode)
      .ReadOnly("width", &Texture::width)
      .ReadOnly("height", &Texture::height);
  r.Class<Texture2D, Texture>("Texture2D").ReadOnly("mipmapCount", &Texture2D::mipmapCount);
  r.Class<RenderTexture, Texture>("RenderTexture").ReadOnly("depth", &RenderTexture::depth);
  r.Class<Material>("Material")
      .Field("shader", &Material::shader)
      .Field("color", &Material::color)
      .Field("emission", &Material::emission)
      .Field("mainTextureScale", &Material::mainTextureScale)
      .Field("mainTextureOffset", &Material::mainTextureOffset);
  r.Class<Mesh>("Mesh").ReadOnly("vertexCount", &Mesh::vertexCount);

  r.Class<Camera, Behaviour>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView, Range(0.01f, 179))
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth)
      .Field("rect", &Camera::rect)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("targetTexture", &Camera::targetTexture)
      .ReadOnly("aspect", &Camera::aspect)
      .ReadOnly("pixelRect", &Camera::pixelRect);

  r.Class<MeshFilter, Component>("MeshFilter").Field("mesh", &MeshFilter::mesh);
  r.Class<RendererBase, Behaviour>("RendererBase")
      .Field("materials", &RendererBase::materials)
      .Field("shadowCastingMode", &RendererBase::shadowCastingMode)
      .Field("receiveShadows", &RendererBase::receiveShadows);
  r.Class<MeshRenderer, RendererBase>("MeshRenderer").ReadOnly("materialNames", &MeshRenderer::materialNames);

  r.Class<Light, Behaviour>("Light")
      .Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity, Range(0, 8))
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle, Range(1, 179))
      .Field("shadows", &Light::shadows);

  r.Class<LineRenderer, RendererBase>("LineRenderer")
      .Field("positions", &LineRenderer::positions)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("loop", &LineRenderer::loop)
      .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount);

  r.Class<TextMesh, Behaviour>("TextMesh")
      .Field("text", &TextMesh::text)
      .Field("fontSize", &TextMesh::fontSize)
      .Field("characterSize", &TextMesh::characterSize)
      .Field("anchor", &TextMesh::anchor)
      .Field("alignment", &TextMesh::alignment)
      .Field("lineSpacing", &TextMesh::lineSpacing)
      .Field("color", &TextMesh::color);

  r.Class<ParticleSystem, RendererBase>("ParticleSystem")
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("coneAngle", &ParticleSystem::coneAngle)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("loop", &ParticleSystem::loop)
      .Field("duration", &ParticleSystem::duration)
      .ReadOnly("isPlaying", &ParticleSystem::isPlaying)
      .ReadOnly("particleCount", &ParticleSystem::particleCount)
      .Op("Play", &ParticleSystem::Play)
      .Op("Stop", &ParticleSystem::Stop)
      .Op("Clear", &ParticleSystem::Clear)
      .Op("Emit", &ParticleSystem::Emit);

  r.Class<PostProcessVolume, Behaviour>("PostProcessVolume")
      .Field("weight", &PostProcessVolume::weight, Range(0, 1))
      .Field("isGlobal", &PostProcessVolume::isGlobal)
      .Field("priority", &PostProcessVolume::priority)
      .Field("vignette", &PostProcessVolume::vignette)
      .Field("vignetteIntensity", &PostProcessVolume::vignetteIntensity, Range(0, 1))
      .Field("grain", &PostProcessVolume::grain)
      .Field("grainIntensity", &PostProcessVolume::grainIntensity, Range(0, 1))
      .Field("bloom", &PostProcessVolume::bloom)
      .Field("bloomIntensity", &PostProcessVolume::bloomIntensity)
      .Field("bloomThreshold", &PostProcessVolume::bloomThreshold);

  r.Class<SceneLighting, Behaviour>("SceneLighting")
      .Field("fog", &SceneLighting::fog)
      .Field("fogColor", &SceneLighting::fogColor)
      .Field("fogMode", &SceneLighting::fogMode)
      .Field("fogDensity", &SceneLighting::fogDensity)
      .Field("fogStartDistance", &SceneLighting::fogStartDistance)
      .Field("fogEndDistance", &SceneLighting::fogEndDistance)
      .Field("ambientLight", &SceneLighting::ambientLight);

  RegisterSystem<Renderer>("Renderer", 900);
}
