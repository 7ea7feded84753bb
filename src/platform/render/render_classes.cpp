/*
 * Publishes the render types to the reflection registry under string names, so that their fields,
 * properties, read-only values and operations can be reached by name. One function does it in a
 * single pass: enums first, then assets, then components, and last the renderer as a world system.
 * Bases registered here come ahead of the classes that name them, such as Texture before Texture2D
 * and RendererBase before MeshRenderer. A member's entry pairs its name with a member pointer, so
 * renaming the C++ member leaves the published name alone, while editing the string changes what
 * the registry offers.
 */
#include "platform/render/render_classes.h"

#include "platform/core/world.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/render/effects.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh.h"
#include "platform/render/texture.h"

void RegisterRenderClasses(Registry& r) {
  // The function's own address is the key of the guard, so a repeated call on the same registry
  // returns here before anything is registered a second time.
  if (!r.FirstRun(RegisterRenderClasses)) return;

  r.Enum<ShadowCastingMode>();
  r.Enum<LightType>();
  r.Enum<LightShadows>();
  r.Enum<CameraClearFlags>();
  r.Enum<FogMode>();
  r.Enum<TextAnchor>();
  r.Enum<TextAlignment>();
  r.Enum<FilterMode>();
  r.Enum<TextureWrapMode>();

  // Assets (listed for the class list and the inspector; loaded by path).
  r.Class<Texture>("Texture")
      .Field("filterMode", &Texture::filterMode)
      .Field("wrapMode", &Texture::wrapMode)
      .ReadOnly("width", &Texture::width)
      .ReadOnly("height", &Texture::height);
  r.Class<Texture2D, Texture>("Texture2D").ReadOnly("mipmapCount", &Texture2D::mipmapCount);
  r.Class<RenderTexture, Texture>("RenderTexture").ReadOnly("depth", &RenderTexture::depth);
  // Textures go through getter and setter pairs where plain values are bound as fields, so a write
  // to mainTexture or normalMap runs the material's own setter instead of overwriting a member.
  r.Class<Material>("Material")
      .Field("shader", &Material::shader)
      .Field("color", &Material::color)
      .Field("emission", &Material::emission)
      .Field("mainTextureScale", &Material::mainTextureScale)
      .Field("mainTextureOffset", &Material::mainTextureOffset)
      .Property("mainTexture", &Material::mainTexture2D, &Material::SetMainTexture2D)
      .Property("normalMap", &Material::normalMap2D, &Material::SetNormalMap2D)
      .Field("normalStrength", &Material::normalStrength)
      .Field("renderQueue", &Material::renderQueue)
      .Field("name", &Material::name)
      .Property("floats", &Material::floats, &Material::SetFloats)
      .Property("colors", &Material::colors, &Material::SetColors);
  r.Class<Mesh>("Mesh").ReadOnly("vertexCount", &Mesh::vertexCount);

  // The field of view is held to 1 to 179 degrees because a perspective projection takes the
  // tangent of half the angle, which has no finite value at 180.
  r.Class<Camera, Behaviour>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView, Range(1, 179).Enforced())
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
  // Only the shared list and the shadow options are published. The private copies that material()
  // makes stay out of the registry, so reading a renderer through it does not create one.
  r.Class<RendererBase, Behaviour>("RendererBase")
      .Field("materials", &RendererBase::materials)
      .Field("shadowCastingMode", &RendererBase::shadowCastingMode)
      .Field("receiveShadows", &RendererBase::receiveShadows);
  r.Class<SkinnedMesh, Behaviour>("SkinnedMesh")
      .Field("upright", &SkinnedMesh::upright)
      .ReadOnly("jointCount", &SkinnedMesh::jointCount);
  // The grid cell, slot and moved flag are left out on purpose of safety: they are the renderer's
  // bookkeeping, and a write from outside would break its lists.
  r.Class<MeshRenderer, RendererBase>("MeshRenderer").ReadOnly("materialNames", &MeshRenderer::materialNames);

  // The spot angle's range carries no Enforced mark as the camera's does; GatherLights clamps the
  // angle to 1 to 179 itself, raises a range below 0.01 to that value and passes over a light
  // whose intensity is zero.
  r.Class<Light, Behaviour>("Light")
      .Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity, Range(0, 8).AtLeast(0))
      .Field("range", &Light::range, AtLeast(0))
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

  // Registered under Behaviour, not RendererBase, so a text has no material list or shadow options
  // here; the renderer draws it with a null material and the text's own colour.
  r.Class<TextMesh, Behaviour>("TextMesh")
      .Field("text", &TextMesh::text)
      .Field("fontSize", &TextMesh::fontSize)
      .Field("characterSize", &TextMesh::characterSize)
      .Field("anchor", &TextMesh::anchor)
      .Field("alignment", &TextMesh::alignment)
      .Field("lineSpacing", &TextMesh::lineSpacing)
      .Field("color", &TextMesh::color);

  // Play, Stop, Clear and Emit are registered as operations, to be called by name, while isPlaying
  // and particleCount can only be read: state changes go through the operations.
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

  // Weight is offered as 0 to 1, and GatherPost also caps it at 1 when it sums the volumes, so a
  // larger value set from code has no further effect.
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

  r.System<Renderer>("Renderer", 900);
}
