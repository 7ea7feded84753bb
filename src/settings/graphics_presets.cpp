/*
 * Turns button clicks, key presses and trigger events into changes to the world's quality level,
 * camera, effects volume or objects. Each quality choice ends in SetQualityLevel; the level in
 * force is held by QualitySettings, so the last caller wins, and only GraphicsSettings keeps a
 * copy of its own. Behaviours with button fields attach their handlers in Start through Wire,
 * while the plain presets are reached by their registered operation names. A missing button,
 * camera, volume or target object is logged and costs only the feature that needs it.
 */
#include "settings/graphics_presets.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/engine/application.h"
#include "platform/input/input.h"
#include "platform/input/keycode_codec.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/registration.h"
#include "platform/render/render_settings.h"

namespace {

// Every preset applies the whole level at once, anti-aliasing included.
void ChooseLevel(World& world, int level) { QualitySettings::Of(world).SetQualityLevel(level, true); }

// Adds a button's click to an operation of the behaviour, while the behaviour lives.
template <class B>
void Wire(B* self, Button* button, void (B::*op)()) {
  // The listener holds a Ref instead of the raw pointer because the button can outlive the
  // behaviour; a click after that finds null and does nothing.
  Ref<B> ref(self);
  button->AddListener([ref, op] {
    if (B* b = ref.Get()) (b->*op)();
  });
}

}  // namespace

void LOWEST::SetGraphicsToLow() { ChooseLevel(world(), 0); }

void Medium::SetGraphicsToLow() {
  ChooseLevel(world(), 0);
  // Set after the level, so the limit computed for this device is the last value written.
  QualitySettings::Of(world()).SetMasterTextureLimit(CalculateMasterTextureLimit(kTextureBudgetMB));
}

// With a budget of 64, 256 MB gives sqrt(0.25) * 3.9 = 1.95, so 2 levels are skipped; 1024 MB
// gives 0.975, so 1; 4096 MB gives 0.4875, so 0. Past the early return a positive budget is below
// the memory, which keeps the result within 0 to 4.
int Medium::CalculateMasterTextureLimit(int maxTextureMemorySizeMB) {
  const int memory = SystemInfo::Of(world()).graphicsMemorySize;
  // This also covers a reported memory of 0 with a positive budget, so the division below never
  // sees that zero.
  if (maxTextureMemorySizeMB >= memory) return 0;
  // Single precision and rounding halves to even, as the level tables were tuned with.
  const float ratio = std::max(0.0f, static_cast<float>(maxTextureMemorySizeMB) / static_cast<float>(memory));
  // The ratio was clamped at 0 because a negative budget would otherwise make this square root
  // NaN.
  const float a = std::sqrt(ratio) * 3.9f;
  return static_cast<int>(std::nearbyint(a));
}

void HIGH::SetGraphicsToLow() { ChooseLevel(world(), 6); }

void ULTRA::SetGraphicsToLow() { ChooseLevel(world(), 12); }

void GraphicsUltra::Start() {
  if (Button* b = botonUltra.Get())
    Wire(this, b, &GraphicsUltra::CambiarAGraficosUltra);
  else
    log().Error("GraphicsUltra on " + Path() + ": botonUltra is not set; the ultra button does nothing");
}

void GraphicsUltra::CambiarAGraficosUltra() {
  // The index is worked out at each click from the list's length, so a list of 13 gives 12 and a
  // longer one still gives its last level.
  ChooseLevel(world(), QualitySettings::Of(world()).count() - 1);
  log().Info("Gráficos cambiados a ultra");
}

void AdjustGraphicsQuality::Start() {
  struct Slot {
    Ref<Button>& button;
    const char* field;
    void (AdjustGraphicsQuality::*op)();
  };
  // One loop serves all three buttons, so an unset one is logged under its field name and the
  // others are still wired.
  for (const Slot& s :
       {Slot{lowQualityButton, "lowQualityButton", &AdjustGraphicsQuality::LowQualityButtonClicked},
        Slot{mediumQualityButton, "mediumQualityButton", &AdjustGraphicsQuality::MediumQualityButtonClicked},
        Slot{highQualityButton, "highQualityButton", &AdjustGraphicsQuality::HighQualityButtonClicked}}) {
    if (Button* b = s.button.Get())
      Wire(this, b, s.op);
    else
      log().Error("AdjustGraphicsQuality on " + Path() + ": " + s.field + " is not set; that button does nothing");
  }
}

void AdjustGraphicsQuality::LowQualityButtonClicked() { SetGraphicsQuality(0); }
void AdjustGraphicsQuality::MediumQualityButtonClicked() { SetGraphicsQuality(2); }
void AdjustGraphicsQuality::HighQualityButtonClicked() { SetGraphicsQuality(4); }
// The index is passed on unchecked; callers other than the three buttons must supply a level that
// exists.
void AdjustGraphicsQuality::SetGraphicsQuality(int qualityLevel) { ChooseLevel(world(), qualityLevel); }

void GraphicsSettings::Start() {
  // Later key steps count from this copy, not from the level in force at the time of the press.
  currentQualityLevel = QualitySettings::Of(world()).GetQualityLevel();
  isMobilePlatform = ApplicationOf(world()).isMobilePlatform();
}

void GraphicsSettings::Update() {
  if (!isMobilePlatform) return;
  // If both keys go down in the same frame, only the increase happens. The platform check guards
  // the keys alone: the registered operations work on a desktop too.
  if (input().GetKeyDown(increaseQualityKey))
    IncreaseQualityLevel();
  else if (input().GetKeyDown(decreaseQualityKey))
    DecreaseQualityLevel();
}

void GraphicsSettings::IncreaseQualityLevel() {
  // Stops at the last index: with 6 levels, a step from 4 reaches 5 and the next changes nothing
  // and logs nothing.
  if (currentQualityLevel < QualitySettings::Of(world()).count() - 1) {
    ++currentQualityLevel;
    ApplyQualityLevel();
  }
}

void GraphicsSettings::DecreaseQualityLevel() {
  if (currentQualityLevel > 0) {
    --currentQualityLevel;
    ApplyQualityLevel();
  }
}

void GraphicsSettings::ApplyQualityLevel() {
  QualitySettings& quality = QualitySettings::Of(world());
  // A refused level leaves here, before it could be used as an index into the names.
  if (!quality.SetQualityLevel(currentQualityLevel, true)) return;
  log().Info("Quality level set to: " + quality.names()[currentQualityLevel]);
}

// Looked up in Awake so that the reference is ready when Start makes the adjustment.
void AjustarCamara::Awake() { mainCamera = GetComponent<Camera>(); }

void AjustarCamara::Start() { AjustarResolucion(); }

void AjustarCamara::AjustarResolucion() {
  const Screen& screen = Screen::Of(world());
  // Checked first because the height is the divisor of the aspect ratio below.
  if (screen.height() <= 0) {
    log().Warning("AjustarCamara on " + Path() + ": the screen reports no height; the camera keeps its size");
    return;
  }
  Camera* camera = mainCamera.Get();
  if (!camera) {
    log().Error("AjustarCamara on " + Path() + ": no camera on this object");
    return;
  }
  const float wide = 16.0f / 9.0f;
  const float aspect = static_cast<float>(screen.width()) / static_cast<float>(screen.height());
  // On a 4:3 screen the factor is 1.778 / 1.333 = 1.333, so a size of 5 becomes 6.67 and size
  // times aspect stays at 8.89, as on 16:9. Screens at least that wide keep their size.
  if (aspect < wide) camera->orthographicSize *= wide / aspect;
}

void DisablePostProcessing::Start() {
  if (!postProcessVolume.Get()) log().Error("PostProcessVolume no asignado en el script DisablePostProcessing.");
}

void DisablePostProcessing::TogglePostProcessing() {
  // Flips the volume's own state instead of a remembered flag, so it stays in step when something
  // else switches the volume.
  if (PostProcessVolume* v = postProcessVolume.Get()) v->SetEnabled(!v->enabled());
}

void FPSMAX::Start() {
  AudioSource* source = GetComponent<AudioSource>();
  if (!source) {
    source = gameObject()->AddComponent<AudioSource>();
  }
  // A source already on the object is reused, and its clip and playOnAwake are overwritten; the
  // sound must wait for the trigger.
  source->playOnAwake = false;
  source->clip = soundEffect;
  audioSource = source;
}

void FPSMAX::OnTriggerEnter(Collider* other) {
  if (!other) return;
  const Rigidbody* body = other->attachedRigidbody();
  // The tag may sit on the collider or on the rigidbody it belongs to, so an untagged limb
  // collider of a tagged player still counts.
  if (!other->CompareTag("Player") && !(body && body->CompareTag("Player"))) return;
  if (GameObject* target = objectToDisable.Get())
    target->SetActive(false);
  else
    log().Once("FPSMAX-no-target-" + std::to_string(GetInstanceID()), LogLevel::Error,
               "FPSMAX on " + Path() + ": objectToDisable is not set");
  // Separate from the target check, so the sound plays even when no object is set.
  if (soundEffect.Get()) {
    if (AudioSource* source = audioSource.Get()) source->PlayOneShot(soundEffect);
  }
}

// Operations and fields are bound by these strings, so renaming a C++ member must leave its string
// alone. RunTime entries are the members that Awake or Start fills in.
void RegisterGraphicsPresets(Registry& r) {
  r.Class<LOWEST, Behaviour>("LOWEST").Op("SetGraphicsToLow", &LOWEST::SetGraphicsToLow);
  r.Class<Medium, Behaviour>("Medium")
      .Op("SetGraphicsToLow", &Medium::SetGraphicsToLow)
      .Op("CalculateMasterTextureLimit", &Medium::CalculateMasterTextureLimit);
  r.Class<HIGH, Behaviour>("HIGH").Op("SetGraphicsToLow", &HIGH::SetGraphicsToLow);
  r.Class<ULTRA, Behaviour>("ULTRA").Op("SetGraphicsToLow", &ULTRA::SetGraphicsToLow);
  r.Class<GraphicsUltra, Behaviour>("GraphicsUltra")
      .Field("botonUltra", &GraphicsUltra::botonUltra)
      .Op("CambiarAGraficosUltra", &GraphicsUltra::CambiarAGraficosUltra);
  // DisablePostProcessing in this list is the class's own empty method, not the behaviour of the
  // same name registered further down.
  r.Class<AdjustGraphicsQuality, Behaviour>("AdjustGraphicsQuality")
      .Field("lowQualityButton", &AdjustGraphicsQuality::lowQualityButton)
      .Field("mediumQualityButton", &AdjustGraphicsQuality::mediumQualityButton)
      .Field("highQualityButton", &AdjustGraphicsQuality::highQualityButton)
      .Op("LowQualityButtonClicked", &AdjustGraphicsQuality::LowQualityButtonClicked)
      .Op("MediumQualityButtonClicked", &AdjustGraphicsQuality::MediumQualityButtonClicked)
      .Op("HighQualityButtonClicked", &AdjustGraphicsQuality::HighQualityButtonClicked)
      .Op("SetGraphicsQuality", &AdjustGraphicsQuality::SetGraphicsQuality)
      .Op("EnableHighPostProcessing", &AdjustGraphicsQuality::EnableHighPostProcessing)
      .Op("DisablePostProcessing", &AdjustGraphicsQuality::DisablePostProcessing);
  r.Class<GraphicsSettings, Behaviour>("GraphicsSettings")
      .Field("increaseQualityKey", &GraphicsSettings::increaseQualityKey)
      .Field("decreaseQualityKey", &GraphicsSettings::decreaseQualityKey)
      .RunTime("currentQualityLevel", &GraphicsSettings::currentQualityLevel)
      .RunTime("isMobilePlatform", &GraphicsSettings::isMobilePlatform)
      .Op("IncreaseQualityLevel", &GraphicsSettings::IncreaseQualityLevel)
      .Op("DecreaseQualityLevel", &GraphicsSettings::DecreaseQualityLevel)
      .Op("ApplyQualityLevel", &GraphicsSettings::ApplyQualityLevel);
  r.Class<AjustarCamara, Behaviour>("AjustarCamara")
      .RunTime("mainCamera", &AjustarCamara::mainCamera)
      .Op("AjustarResolucion", &AjustarCamara::AjustarResolucion);
  r.Class<DisablePostProcessing, Behaviour>("DisablePostProcessing")
      .Field("postProcessVolume", &DisablePostProcessing::postProcessVolume)
      .Op("TogglePostProcessing", &DisablePostProcessing::TogglePostProcessing);
  r.Class<FPSMAX, Behaviour>("FPSMAX")
      .Field("objectToDisable", &FPSMAX::objectToDisable)
      .Field("soundEffect", &FPSMAX::soundEffect)
      .RunTime("audioSource", &FPSMAX::audioSource);
}
