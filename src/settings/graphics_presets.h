#pragma once
// Buttons and keys that choose the engine's graphics quality level (the one
// list of project.json, from 0 upwards, higher looking better), plus three
// helpers that live beside them in the levels: an orthographic camera kept
// wide enough on narrow screens, a switch for the post-processing volume and
// a trigger that switches an object off when the player walks in.
//
// The fixed presets select levels by index and expect the project to have at
// least 13. They all name their button operation SetGraphicsToLow, whatever
// level it picks, because the scenes bind them by that name.

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/input/keycode.h"
#include "platform/render/camera.h"
#include "platform/render/effects.h"
#include "platform/ui/selectables.h"

class Registry;
class Collider;

// Level 0.
class LOWEST : public Behaviour {
 public:
  void SetGraphicsToLow();
};

// Level 0, then textures shrunk by how little video memory the device has.
class Medium : public Behaviour {
 public:
  static constexpr int kTextureBudgetMB = 64;

  void SetGraphicsToLow();
  // Top mip levels to skip so textures fit the budget: 0 at or under it, and
  // round(sqrt(budget / memory) * 3.9), halves to even, above it.
  int CalculateMasterTextureLimit(int maxTextureMemorySizeMB);
};

// Level 6.
class HIGH : public Behaviour {
 public:
  void SetGraphicsToLow();
};

// Level 12.
class ULTRA : public Behaviour {
 public:
  void SetGraphicsToLow();
};

// The last level of the list, from its own button, wired at start.
class GraphicsUltra : public Behaviour {
 public:
  Ref<Button> botonUltra;

  void Start() override;
  void CambiarAGraficosUltra();
};

// Low, medium and high buttons (levels 0, 2 and 4), wired at start.
class AdjustGraphicsQuality : public Behaviour {
 public:
  Ref<Button> lowQualityButton;
  Ref<Button> mediumQualityButton;
  Ref<Button> highQualityButton;

  void Start() override;
  void LowQualityButtonClicked();
  void MediumQualityButtonClicked();
  void HighQualityButtonClicked();
  void SetGraphicsQuality(int qualityLevel);
  // Kept for the buttons the scenes still bind; they change nothing.
  void EnableHighPostProcessing() {}
  void DisablePostProcessing() {}
};

// Steps through the levels with two keys, on phones and tablets only (a
// hardware keyboard or a remote there); on a desktop the keys do nothing.
class GraphicsSettings : public Behaviour {
 public:
  KeyCode increaseQualityKey = KeyCode::UpArrow;
  KeyCode decreaseQualityKey = KeyCode::DownArrow;
  int currentQualityLevel = 0;  // what this behaviour believes is current; not refreshed by others
  bool isMobilePlatform = false;

  void Start() override;
  void Update() override;
  void IncreaseQualityLevel();
  void DecreaseQualityLevel();
  void ApplyQualityLevel();
};

// Keeps at least the horizontal extent of a 16:9 view for the orthographic
// camera on its object when the screen is narrower.
class AjustarCamara : public Behaviour {
 public:
  Ref<Camera> mainCamera;

  void Awake() override;
  void Start() override;
  void AjustarResolucion();
};

// Switches a post-processing volume on and off from a button.
class DisablePostProcessing : public Behaviour {
 public:
  Ref<PostProcessVolume> postProcessVolume;

  void Start() override;
  void TogglePostProcessing();
};

// A trigger that switches an object off (a heavy prop, a light rig) when the
// player walks in, with an optional sound.
class FPSMAX : public Behaviour {
 public:
  Ref<GameObject> objectToDisable;
  Ref<AudioClip> soundEffect;
  Ref<AudioSource> audioSource;  // found or added at start

  void Start() override;
  void OnTriggerEnter(Collider* other) override;
};

void RegisterGraphicsPresets(Registry& r);
