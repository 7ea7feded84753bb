#pragma once
// A material: which shader draws a surface ("Standard" is lit, "Unlit" is
// not) and its colour, main texture, normal map and emission, plus any further named
// float, colour and texture properties a shader or an effect reads
// ("_BlurAmount"). Loaded from *.material.json or written inline in scenes.

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/assets.h"
#include "platform/math/color.h"
#include "platform/math/vector2.h"
#include "platform/reflect/codec.h"
#include "platform/render/texture.h"

class World;
struct LoadContext;

// Everything a material draws with; a copy of a material copies all of it.
struct MaterialProperties {
  std::string shader = "Standard";
  Color color = Color::white;
  Ref<Texture> mainTexture;
  Color emission = Color(0, 0, 0, 1);
  Vector2 mainTextureScale = Vector2(1, 1);
  Vector2 mainTextureOffset = Vector2(0, 0);
  // Tangent-space normals (RGB, +z out of the surface) on the main texture's
  // coordinates; none: the mesh's own normals. Lit shaders only.
  Ref<Texture> normalMap;
  float normalStrength = 1;  // 0 flat .. 1 as the map has it
  int renderQueue = -1;      // -1: from the shader and colour (opaque 2000, transparent 3000)

 protected:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Ref<Texture>> textures_;
};

class Material : public Asset, public MaterialProperties {
 public:
  Material();
  // A copy with every property, the name and the world, and a draw order of
  // its own (the renderer's own material, instantiated materials).
  Material(const Material& other);
  Material& operator=(const Material&) = delete;
  World* ownerWorld() const { return world_; }
  void SetOwnerWorld(World* world) { world_ = world; }
  static std::unique_ptr<Material> LoadAsset(World& world, const std::string& path, std::string& error);
  // Reads the file format's keys (the registered fields of Material); an
  // unknown key or a bad value is reported through ctx and skipped.
  void ReadJson(const nlohmann::json& j, LoadContext& ctx);

  // Properties by the shader names games use ("_Color", "_MainTex", "_EmissionColor").
  void SetFloat(const std::string& property, float value);
  float GetFloat(const std::string& property) const;
  void SetColor(const std::string& property, const Color& value);
  Color GetColor(const std::string& property) const;
  void SetTexture(const std::string& property, Texture* texture);
  Texture* GetTexture(const std::string& property) const;
  bool HasProperty(const std::string& property) const;
  // The named properties as the file lists them ("floats", "colors"); setting adds to them.
  const std::map<std::string, float>& floats() const { return floats_; }
  void SetFloats(const std::map<std::string, float>& values);
  const std::map<std::string, Color>& colors() const { return colors_; }
  void SetColors(const std::map<std::string, Color>& values);
  // The file's "mainTexture": an image file.
  Ref<Texture2D> mainTexture2D() const;
  void SetMainTexture2D(const Ref<Texture2D>& texture);
  // The file's "normalMap": an image file.
  Ref<Texture2D> normalMap2D() const;
  void SetNormalMap2D(const Ref<Texture2D>& texture);

  bool isUnlit() const { return shader == "Unlit" || shader.rfind("Unlit/", 0) == 0; }
  bool isTransparent() const;
  // Order key of the material for draw sorting (stable for the material's life).
  uint32_t sortId() const { return sortId_; }

 private:
  uint32_t sortId_;
};

// Materials in scene fields: a file path, or an inline material object.
template <>
struct Codec<Ref<Material>> {
  static void Read(Ref<Material>& out, const nlohmann::json& v, LoadContext& ctx);
  static nlohmann::json Write(const Ref<Material>& in, WriteContext& ctx);
  static std::string TypeName() { return "Ref<Material>"; }
};
