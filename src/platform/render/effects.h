#pragma once
// The small drawn things of a level: cables (LineRenderer), 3D text
// (TextMesh), sparks and smoke (ParticleSystem), the post-processing volume
// and a scene's fog and ambient settings (SceneLighting).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/vector3.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_types.h"

// A strip through its points, turned to face the camera.
class LineRenderer : public RendererBase {
 public:
  std::vector<Vector3> positions;
  float startWidth = 0.05f;
  float endWidth = 0.05f;
  Color startColor = Color::white;
  Color endColor = Color::white;
  bool useWorldSpace = true;
  bool loop = false;

  void OnEnable() override;
  void OnDisable() override;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int count);
  void SetPosition(int index, const Vector3& position);  // out of range: logged, ignored
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& points) { positions = points; }
  Bounds bounds() const override;
  // The points in world space.
  void WorldPoints(std::vector<Vector3>& out) const;
  int slot = -1;
};

// Text drawn in the world with a built-in stroke font, on the object's XY plane.
class TextMesh : public Behaviour {
 public:
  std::string text;
  int fontSize = 0;         // 0: the font's own size
  float characterSize = 1;  // scale of one font pixel
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlignment alignment = TextAlignment::Left;
  float lineSpacing = 1;
  Color color = Color::white;

  void OnEnable() override;
  void OnDisable() override;
  // Height of one line in local units.
  float lineHeight() const;
  // Local-space triangles of the text (three vertices each), anchored.
  void BuildTriangles(std::vector<Vector3>& out) const;
  int slot = -1;
};

// A simple emitter: particles leave the object along its forward cone,
// fade and die; simulated on the game clock, drawn as camera-facing quads.
class ParticleSystem : public RendererBase {
 public:
  float emissionRate = 10;  // per second
  float startLifetime = 2;
  float startSpeed = 2;
  float startSize = 0.1f;
  Color startColor = Color::white;
  Color endColor = Color(1, 1, 1, 0);
  float gravityModifier = 0;
  float coneAngle = 25;  // degrees around forward
  int maxParticles = 500;
  bool playOnAwake = true;
  bool loop = true;
  float duration = 5;

  void OnEnable() override;
  void OnDisable() override;
  void Play();
  void Stop();  // stops emitting; live particles fade out
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  void Simulate(float dt);
  Bounds bounds() const override;

  struct Particle {
    Vector3 position, velocity;
    float age, lifetime, size;
  };
  const std::vector<Particle>& particles() const { return particles_; }
  int slot = -1;

 private:
  float NextRandom();
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool started_ = false;
  float emitDebt_ = 0;
  float playTime_ = 0;
  uint32_t rng_ = 0;
};

// The picture finish of a camera's image: vignette, film grain and a cheap
// bloom. Enabled volumes blend by weight; disabling one switches it off.
class PostProcessVolume : public Behaviour {
 public:
  float weight = 1;
  bool isGlobal = true;
  int priority = 0;
  bool vignette = true;
  float vignetteIntensity = 0.35f;
  bool grain = false;
  float grainIntensity = 0.15f;
  bool bloom = false;
  float bloomIntensity = 0.5f;
  float bloomThreshold = 0.8f;

  void OnEnable() override;
  void OnDisable() override;
  int slot = -1;
};

// Fog and ambient light a scene sets for the world when it loads.
class SceneLighting : public Behaviour, public SceneLightingValues {
 public:
  void Awake() override;
};
