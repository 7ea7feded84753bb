/*
 * Runs a campaign level from load to win or death, and the credits after the last one. Trigger
 * volumes look up the scene's LevelDirector and report checkpoints, objectives and the exit to it,
 * while its Update applies monster damage and notices death. A win or a death raises `finished` or
 * `dying`, which shuts out later reports, then starts a coroutine that freezes time, covers the
 * screen and loads a scene. What must outlive that load is kept outside the scene, in the shared
 * CampaignAttempt and the preferences, and Start reads both back.
 */
#include "world/campaign.h"

#include <algorithm>
#include <cmath>

#include "enemies/kestra/health_and_damage.h"
#include "enemies/monster_catch.h"
#include "menus/campaign_progress.h"
#include "platform/ads/ad_hold.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/milestones.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registration.h"
#include "platform/render/render_settings.h"
#include "platform/scene/scene_manager.h"
#include "world/contact_filters.h"

using Tarnel::Kestra::HealthAndDamage::PlayerHealthManager;

namespace {

// What outlives the reloads of one attempt at a level: a retry is the same
// attempt, so deaths and the clock carry on.
struct CampaignAttempt {
  // Tells a retry from a new attempt: Start keeps the record only if this matches the scene.
  // CompleteLevel blanks it, so playing a finished level again counts afresh.
  std::string scene;
  int deaths = 0;
  // Never paused or restarted by a retry, so time lost to deaths counts against `parTime`.
  double startedAt = 0;  // real seconds
};

constexpr float kBannerSeconds = 6;
// This and the death time are waited in real seconds, because the beat itself stops game time.
constexpr float kCompleteSeconds = 2.5f;
constexpr float kDeathSeconds = 3;

std::string SceneName(const Component& c) { return c.scenes().GetActiveScene().name; }

// Text sizes follow the screen's height so a phone in landscape reads them.
int FontSize(int screenHeight, float share) { return std::max(16, static_cast<int>(screenHeight * share)); }

GUIStyle TextStyle(int size, TextAnchor alignment, Color color) {
  GUIStyle style;
  style.fontSize = size;
  style.alignment = alignment;
  style.wordWrap = true;
  style.normal.textColor = color;
  return style;
}

// All three states get the same colour, so a box doesn't change under the pointer or a press.
GUIStyle FillStyle(Color color) {
  GUIStyle style;
  style.normal.background = color;
  style.hover.background = color;
  style.active.background = color;
  return style;
}

// A line with a dark shadow under it, legible on any part of a level.
void ShadowedLabel(const Rect& rect, const std::string& text, GUIStyle style) {
  const Color color = style.normal.textColor;
  // The shadow takes its alpha from the text, so both fade together. It is drawn first, or it
  // would cover the line.
  style.normal.textColor = Color(0, 0, 0, color.a * 0.8f);
  // Grows with the text: 2 pixels at size 28, and at least 1.
  const float offset = std::max(1.0f, style.fontSize / 14.0f);
  GUI::Label(Rect(rect.x + offset, rect.y + offset, rect.width, rect.height), text, style);
  style.normal.textColor = color;
  GUI::Label(rect, text, style);
}

LevelDirector* DirectorOf(const Component& c) { return c.FindObjectOfType<LevelDirector>(); }

}  // namespace

// --- LevelDirector -------------------------------------------------------------------

void LevelDirector::Awake() {
  // Done in Awake because ShowObjective, at the end of Start, may switch the exit on again at
  // once.
  if (exitObject) exitObject->SetActive(false);
}

void LevelDirector::Start() {
  // A level always begins running, whatever paused the scene before it; under a
  // full-screen ad (the last level's win ad, a retry's loss ad) it waits for the ad.
  if (AdHoldOf(world()).fullscreenAdShowing())
    StartCoroutine(RunAfterTheAd());
  else
    time().timeScale = 1;
  const std::string scene = SceneName(*this);
  auto& attempt = world().Shared<CampaignAttempt>();
  // The same scene name means a reload after a death, and the count and clock carry on.
  if (attempt.scene != scene) {
    attempt = CampaignAttempt{scene, 0, time().realtimeSinceStartup};
  }
  Milestones(world()).Report(world(), MilestoneKind::LevelStarted, scene);
  // Scenes outside the campaign have no number and leave the "continue" mark alone.
  if (campaign::Number(world(), scene) > 0) prefs().SetString(campaign::kContinueKey, scene);

  player = FindWithTag("Player");
  if (!player)
    log().Error("LevelDirector on " + Path() + ": no object tagged \"Player\"; the level cannot be finished");
  if (dangerous && player) {
    PlayerHealthManager* health = player->GetComponent<PlayerHealthManager>();
    // A manager already on the player keeps its own starting health; `startingHealth` counts only
    // for one added here.
    if (!health) {
      health = player->AddComponent<PlayerHealthManager>();
      health->startingHealth = startingHealth;
    }
    PlayerHealthManager::startingH(world()) = health->startingHealth;
    PlayerHealthManager::ResetHealth(world());
  }

  // Has to come after the player is found, since it moves the player, and before ShowObjective,
  // since it sets `stage`.
  RestoreCheckpoint();
  auto& hooks = world().Shared<MonsterCatch>();
  // The hook lives in the world, not in the scene, so it holds a Ref. Returning true tells the
  // caller that the catch was dealt with here.
  hooks.handler = [self = Ref<LevelDirector>(this)]() {
    LevelDirector* director = self.Get();
    return director && director->TakeOverCatch();
  };
  // A monster goal met (the crawler in the grinder) is an objective done, not a scene change.
  hooks.levelEnd = [self = Ref<LevelDirector>(this)]() {
    LevelDirector* director = self.Get();
    if (!director) return false;
    director->NextObjective();
    return true;
  };
  ShowObjective();
}

Routine LevelDirector::RunAfterTheAd() {
  // Until the ad closes, the time scale is left as it was found.
  co_await WaitWhile([this] { return AdHoldOf(world()).fullscreenAdShowing(); });
  time().timeScale = 1;
}

void LevelDirector::OnDestroy() {
  // The next scene's director puts in its own; a level without one lets monsters reload.
  auto& hook = world().Shared<MonsterCatch>();
  hook.handler = nullptr;
  hook.levelEnd = nullptr;
  // A beat cut short by another load must not leave the next scene frozen; an ad
  // that opened as the beat ended keeps the pause until it closes.
  if ((finished || dying) && !AdHoldOf(world()).fullscreenAdShowing()) time().timeScale = 1;
}

void LevelDirector::Update() {
  // Unscaled, because the banner and the fade must go on while a beat holds the time scale at 0.
  const float dt = time().unscaledDeltaTime;
  bannerTime = std::max(0.0f, bannerTime - dt);
  if (finished || dying) {
    // Full after 1.5 seconds, well within the 2.5 and 3 seconds that the beats last.
    fade = std::min(1.0f, fade + dt / 1.5f);
    return;
  }
  // Scaled time, so a pause doesn't bring the hint nearer.
  stageTime += time().deltaTime;
  // The order decides when several devices act in one frame: touch, then stick, then keys. The 0.3
  // threshold ignores a stick that rests slightly off centre, and a frame without input keeps the
  // last device.
  if (input().touchCount() > 0)
    lastDevice = Device::Touch;
  else if (std::fabs(input().GetJoystickAxis(0)) > 0.3f || std::fabs(input().GetJoystickAxis(1)) > 0.3f)
    lastDevice = Device::Gamepad;
  else if (input().anyKeyDown())
    lastDevice = Device::Keyboard;
  if (!dangerous) return;
  HurtByMonsters();
  // The guards put the shared health back to full as soon as they see it at
  // zero, possibly before this frame gets here: the manager's own flag remembers.
  GameObject* body = player.Get();
  PlayerHealthManager* health = body ? body->GetComponent<PlayerHealthManager>() : nullptr;
  if (Health() <= 0 || (health && health->dead())) KillPlayer();
}

void LevelDirector::HurtByMonsters() {
  GameObject* body = player.Get();
  // A paused frame has no length and so deals no damage.
  if (!body || touchDamage <= 0 || time().deltaTime <= 0) return;
  const Vector3 at = body->transform()->position();
  for (GameObject* monster : FindGameObjectsWithTag("Enemy")) {
    if (!monster->activeInHierarchy()) continue;
    // Measured between the two objects' positions, not their surfaces, so a big monster needs a
    // bigger `touchRadius`.
    if ((monster->transform()->position() - at).Magnitude() > touchRadius) continue;
    // `touchDamage` is a rate per second: at 20, a frame of 0.02 s takes 0.4, whatever the frame
    // rate.
    body->SendMessage("PlayerTakeDamage", Arg(touchDamage * time().deltaTime));
    return;  // one monster or a crowd: the same bite
  }
}

// True when the player's health manager has a slider of its own; OnGUI then leaves out its bar.
bool LevelDirector::LevelShowsHealth() const {
  GameObject* body = player.Get();
  PlayerHealthManager* health = body ? body->GetComponent<PlayerHealthManager>() : nullptr;
  return health && health->healthSlider;
}

// A level that isn't dangerous reports 1, so it can't read as dead.
float LevelDirector::Health() const { return dangerous ? PlayerHealthManager::currentPlayerHealth(world()) : 1; }

void LevelDirector::ShowObjective() {
  stageTime = 0;
  bannerTime = kBannerSeconds;
  // The exit opens with the last objective: of three, at stage 2. With none it is open from the
  // start, and a checkpoint restored into the last stage opens it straight away.
  const bool last = objectives.empty() || stage >= static_cast<int>(objectives.size()) - 1;
  if (last && exitObject) exitObject->SetActive(true);
}

// Finishing objective `index` moves on to the one after it, even if some are skipped: with four
// objectives at stage 1, index 2 leads to stage 3, while index 0 is old and ignored.
void LevelDirector::ObjectiveReached(int index) {
  if (finished || dying || index < stage || objectives.empty()) return;
  const int last = static_cast<int>(objectives.size()) - 1;
  // The last objective isn't ticked off here; CompleteLevel ends it.
  if (stage >= last) return;
  stage = std::min(index + 1, last);
  ShowObjective();
}

void LevelDirector::ReachCheckpoint(const std::string& id, int objective) {
  // Standing in the current checkpoint's volume again neither saves nor shows the message anew.
  if (finished || dying || id.empty() || id == checkpoint) return;
  checkpoint = id;
  const std::string scene = SceneName(*this);
  prefs().SetString(campaign::CheckpointKey(scene), id);
  // Written at once: a checkpoint must survive the game being killed, not only quit.
  prefs().Save();
  Milestones(world()).Report(world(), MilestoneKind::Checkpoint, id);
  toastTime = 2.5f;
  // ObjectiveReached takes the objective just done, hence the minus one: a checkpoint for
  // objective 2 reached at stage 0 passes 1 and lands on stage 2. A checkpoint never moves the
  // stage back.
  if (objective > stage) ObjectiveReached(objective - 1);
}

void LevelDirector::RestoreCheckpoint() {
  const std::string id = prefs().GetString(campaign::CheckpointKey(SceneName(*this)), "");
  if (id.empty()) return;
  for (LevelCheckpoint* point : FindObjectsOfType<LevelCheckpoint>(true)) {
    if (point->checkpointId != id) continue;
    checkpoint = id;
    // Clamped, so a checkpoint that names an objective beyond the list gives the last one.
    if (!objectives.empty()) stage = std::clamp(point->objective, 0, static_cast<int>(objectives.size()) - 1);
    if (GameObject* body = player.Get()) {
      const Vector3 at = point->transform()->position();
      body->transform()->SetPosition(at);
      // The physics body is moved along with the transform so that the two agree, and its old
      // speed is dropped.
      if (Rigidbody* rb = body->GetComponent<Rigidbody>()) {
        rb->MovePosition(at);
        rb->SetVelocity(Vector3::zero);
      }
    }
    // Runs with the player already in place, and only on a restore; ReachCheckpoint doesn't invoke
    // it.
    point->onRestore.Invoke();
    return;
  }
  log().Warning("LevelDirector on " + Path() + ": no checkpoint '" + id + "' in this level; starting at the beginning");
}

void LevelDirector::CompleteLevel() {
  if (finished || dying) return;
  // Set before anything is recorded, so a second touch of the exit, or a death in the same frame,
  // changes nothing.
  finished = true;
  const std::string scene = SceneName(*this);
  Milestones(world()).Report(world(), MilestoneKind::LevelComplete, scene);
  const int number = campaign::Number(world(), scene);
  auto& attempt = world().Shared<CampaignAttempt>();
  // Must read the attempt before it is blanked below, or the deaths and the time would be lost.
  campaign::RecordStars(
      world(), number,
      campaign::StarsFor(attempt.deaths > 0, time().realtimeSinceStartup - attempt.startedAt, parTime));
  attempt = CampaignAttempt{};
  // Without this, playing the level again would begin at its last checkpoint.
  campaign::ForgetCheckpoint(world(), scene);
  if (number > 0) {
    campaign::Unlock(world(), number + 1);
    const auto& levels = campaign::Levels(world());
    // Level numbers start at 1 and the list at 0, so `levels[number]` is the next level: after
    // level 3 it is entry 3, the fourth. The last level has no next and leaves the mark as it is.
    if (number < static_cast<int>(levels.size())) prefs().SetString(campaign::kContinueKey, levels[number]);
  }
  prefs().Save();
  StartCoroutine(CompleteBeat());
}

// Each call needs a matching EndBeat, which gives back both the time scale and the hold on ads.
void LevelDirector::BeginBeat(AudioClip* clip, const char* text, Color fade) {
  PlayClip(clip);
  beatText = text;
  fadeColor = fade;
  time().timeScale = 0;
  // No ad starts over a beat; one asked for meanwhile waits for its end (or for the
  // director to go with the scene).
  AdHoldOf(world()).Push(this);
}

void LevelDirector::EndBeat() {
  // Time is started before the hold is released; the other way round, an ad that opens on the
  // release could have its pause undone.
  time().timeScale = 1;
  AdHoldOf(world()).Pop(this);
}

Routine LevelDirector::CompleteBeat() {
  BeginBeat(completeSound.Get(), "Level complete", Color(0, 0, 0, 1));
  co_await WaitForSecondsRealtime(kCompleteSeconds);
  EndBeat();
  // A scene named in `nextScene` wins over the campaign's order.
  std::string next = nextScene;
  if (next.empty()) {
    const int number = campaign::Number(world(), SceneName(*this));
    const auto& levels = campaign::Levels(world());
    if (number == 0)
      next = "Title";  // a room outside the campaign leads nowhere in it
    else
      next = number < static_cast<int>(levels.size()) ? levels[number] : "Ending";
  }
  // Checked before loading, so a misspelt or absent scene leads to the title instead of a failed
  // load.
  if (scenes().BuildIndexOf(next) < 0) {
    log().Error("LevelDirector on " + Path() + ": no scene named '" + next + "' to go on to; back to the title");
    next = "Title";
  }
  scenes().LoadScene(next);
}

void LevelDirector::KillPlayer() {
  // Update, a monster's catch and a call by name can all report the same death; only the first
  // counts.
  if (finished || dying) return;
  dying = true;
  if (dangerous) PlayerHealthManager::currentPlayerHealth(world()) = 0;  // a catch empties the bar too
  // Kept in the shared attempt, so it survives the reload and reaches the star count in
  // CompleteLevel.
  world().Shared<CampaignAttempt>().deaths++;
  Milestones(world()).Report(world(), MilestoneKind::PlayerDied);
  StartCoroutine(DeathBeat());
}

// Claims the catch even after a win, so that a monster touching the player during the end beat
// can't reload the level over it.
bool LevelDirector::TakeOverCatch() {
  if (!finished) KillPlayer();
  return true;
}

Routine LevelDirector::DeathBeat() {
  BeginBeat(deathSound.Get(), "You died", Color(0.45f, 0, 0, 1));
  co_await WaitForSecondsRealtime(kDeathSeconds);
  EndBeat();
  // The same scene again; the checkpoint in the preferences puts the player back there.
  const Scene here = scenes().GetActiveScene();
  // A scene without a build index is loaded by its path, or by its name if it has no path.
  if (here.buildIndex >= 0)
    scenes().LoadScene(here.buildIndex);
  else
    scenes().LoadScene(here.path.empty() ? here.name : here.path);
}

void LevelDirector::PlayClip(AudioClip* clip) {
  if (!clip) return;
  AudioSource* source = GetComponent<AudioSource>();
  // The source is added at the first sound, so a director needs none set up beforehand.
  if (!source) source = gameObject()->AddComponent<AudioSource>();
  source->PlayOneShot(clip);
}

std::string LevelDirector::Binding(const std::string& action) const {
  // What each device calls the control: a hint names the one in the player's hands.
  struct Names {
    const char* action;
    const char* keyboard;
    const char* touch;
    const char* gamepad;
  };
  static const Names kNames[] = {
      {"use", "E", "the hand button", "X"},
      {"left", "the left mouse button", "the L button", "the left trigger"},
      {"right", "the right mouse button", "the R button", "the right trigger"},
      {"walk", "W A S D", "a thumb on the left half", "the left stick"},
      {"look", "the mouse", "a drag on the right half", "the right stick"},
  };
  for (const Names& n : kNames) {
    if (action != n.action) continue;
    switch (lastDevice) {
      case Device::Touch:
        return n.touch;
      case Device::Gamepad:
        return n.gamepad;
      default:
        return n.keyboard;
    }
  }
  // An unknown action comes back in its braces, so a misspelt one shows up on screen.
  return "{" + action + "}";
}

// Swaps each `{action}` for the control's name on the last used device: "Press {use}" becomes
// "Press E" with a keyboard and "Press X" with a gamepad.
std::string LevelDirector::HintText(const std::string& hint) const {
  std::string text;
  for (size_t at = 0; at < hint.size();) {
    const size_t open = hint.find('{', at), close = open == std::string::npos ? open : hint.find('}', open);
    // With no brace left, or one that is never closed, the rest is copied as it stands.
    if (close == std::string::npos) {
      text += hint.substr(at);
      break;
    }
    text += hint.substr(at, open - at) + Binding(hint.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return text;
}

void LevelDirector::OnGUI() {
  const Screen& screen = Screen::Of(world());
  const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  // On a screen 1080 pixels high these come to 54 and 38; FontSize doesn't go below 16.
  const int big = FontSize(screen.height(), 0.05f), small = FontSize(screen.height(), 0.036f);

  // "Checkpoint" shows under the objective line, clear of the captions at the bottom.
  float toastY = h * objectiveTop + big * 1.5f;
  if (!objectives.empty() && !finished && !dying) {
    const CampaignObjective& now = objectives[std::clamp(stage, 0, static_cast<int>(objectives.size()) - 1)];
    // The objective stays on screen but dims once its banner time is over.
    const float alpha = bannerTime > 0 ? 1.0f : 0.7f;
    float y = h * objectiveTop;
    // The title shows only with the first objective's banner, and pushes that objective down a
    // line.
    if (stage == 0 && bannerTime > 0 && !levelTitle.empty()) {
      ShadowedLabel(Rect(0, y, w, small * 1.5f), levelTitle,
                    TextStyle(small, TextAnchor::UpperCenter, Color(0.8f, 0.75f, 0.7f, 1)));
      y += small * 1.4f;
    }
    ShadowedLabel(Rect(w * 0.2f, y, w * 0.6f, big * 2.6f), now.text,
                  TextStyle(big, TextAnchor::UpperCenter, Color(1, 0.95f, 0.85f, alpha)));
    y += big * 1.5f;
    toastY = y;
    if (!now.hint.empty() && stageTime >= now.hintDelay) {
      // Keeps the height of three hint lines free, so "Checkpoint" lands below the hint.
      toastY += small * 3;
      ShadowedLabel(Rect(w * 0.15f, y, w * 0.7f, small * 3), HintText(now.hint),
                    TextStyle(small, TextAnchor::UpperCenter, Color(0.85f, 0.85f, 0.9f, 0.9f)));
    }
  }
  if (toastTime > 0 && !finished && !dying) {
    ShadowedLabel(Rect(0, toastY, w, small * 1.5f), "Checkpoint",
                  TextStyle(small, TextAnchor::UpperCenter, Color(0.8f, 0.9f, 0.8f, 1)));
  }

  if (dangerous && player && !LevelShowsHealth()) {
    const float bw = std::max(160.0f, w * 0.2f), bh = std::max(14.0f, h * 0.028f), pad = std::max(12.0f, h * 0.025f);
    const float top = std::max(pad, h * healthBarTop);
    // The floor of 1 prevents a division by zero. With 35 of 100 left, the bar is filled to 0.35
    // of its width.
    const float share = std::clamp(Health() / std::max(1.0f, PlayerHealthManager::startingH(world())), 0.0f, 1.0f);
    GUI::Box(Rect(pad - 2, top - 2, bw + 4, bh + 4), "", FillStyle(Color(0, 0, 0, 0.65f)));
    if (share > 0) GUI::Box(Rect(pad, top, bw * share, bh), "", FillStyle(Color(0.75f, 0.08f, 0.06f, 0.95f)));
  }

  if (finished || dying) {
    Color cover = fadeColor;
    // Stops at 0.85, so the level stays faintly visible behind the text.
    cover.a = fade * 0.85f;
    GUI::Box(Rect(0, 0, w, h), "", FillStyle(cover));
    // The text fades in twice as fast as the cover and is fully there after 0.75 seconds.
    ShadowedLabel(Rect(0, h * 0.42f, w, big * 2.5f), beatText,
                  TextStyle(big * 3 / 2, TextAnchor::UpperCenter, Color(1, 0.92f, 0.88f, std::min(1.0f, fade * 2))));
  }
}

void LevelDirector::LateUpdate() { toastTime = std::max(0.0f, toastTime - time().unscaledDeltaTime); }

// --- volumes ------------------------------------------------------------------------

void LevelCheckpoint::OnTriggerEnter(Collider* other) {
  if (!IsPlayer(other)) return;
  LevelDirector* director = DirectorOf(*this);
  // Below the stage `afterObjective` the volume does nothing, which keeps a checkpoint from being
  // taken out of order. It stays in place and works on a later visit.
  if (director && director->Stage() >= afterObjective) director->ReachCheckpoint(checkpointId, objective);
}

void LevelExit::OnTriggerEnter(Collider* other) {
  if (!IsPlayer(other)) return;
  if (LevelDirector* director = DirectorOf(*this))
    director->CompleteLevel();
  else
    log().Error("LevelExit on " + Path() + ": no LevelDirector in this level; the exit leads nowhere");
}

void ObjectiveTrigger::OnTriggerEnter(Collider* other) {
  if (!IsPlayer(other)) return;
  LevelDirector* director = DirectorOf(*this);
  // Stricter than ObjectiveReached, which accepts later objectives too: only the current one
  // counts. Returning here also skips the switch-off below, so a trigger entered early is still
  // there when its turn comes.
  if (!director || director->Stage() != objective) return;
  director->ObjectiveReached(objective);
  if (disappear) gameObject()->SetActive(false);
}

// --- EndingCredits ------------------------------------------------------------------

void EndingCredits::Start() {
  Milestones(world()).Report(world(), MilestoneKind::GameComplete);
  const int count = static_cast<int>(campaign::Levels(world()).size());
  // Starts at 2, as the first level isn't unlocked anywhere in this code.
  for (int n = 2; n <= count; ++n) campaign::Unlock(world(), n);
  // The campaign is over, so no level is left to continue.
  prefs().DeleteKey(campaign::kContinueKey);
  prefs().Save();
}

void EndingCredits::Update() {
  elapsed += time().unscaledDeltaTime;
  if (leaving) return;
  // Input is ignored for the first 3 seconds, so a press carried over from the last level doesn't
  // skip the credits.
  const bool skipped = elapsed > 3 && (input().anyKeyDown() || input().GetMouseButtonDown(0) ||
                                       (input().touchCount() > 0 && input().GetTouch(0).phase == TouchPhase::Began));
  if (elapsed < duration && !skipped) return;
  // Keeps the load from being asked for again on the frames until the scene changes.
  leaving = true;
  scenes().LoadScene(titleScene);
}

void EndingCredits::OnGUI() {
  const Screen& screen = Screen::Of(world());
  const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  const int size = FontSize(screen.height(), 0.045f);
  const float lineHeight = size * 1.6f;
  // The credits rise from above the captions' band, so a spoken line never sits on one.
  const float floor = h * 0.7f;
  // `scrollSpeed` is in pixels per second on a screen 720 high: 40 becomes 80 at 1440, so the
  // credits take the same time on both.
  const float top = floor - elapsed * scrollSpeed * h / 720.0f;
  for (size_t i = 0; i < lines.size(); ++i) {
    const float y = top + lineHeight * static_cast<float>(i);
    if (y < -lineHeight || y > floor) continue;
    // A line fades in over its first line height above the floor: half a line up, it is at 0.5.
    const float alpha = std::clamp((floor - y) / lineHeight, 0.0f, 1.0f);
    const bool heading = i == 0;
    ShadowedLabel(Rect(0, y, w, lineHeight), lines[i],
                  TextStyle(heading ? size * 3 / 2 : size, TextAnchor::UpperCenter,
                            heading ? Color(0.9f, 0.2f, 0.15f, alpha) : Color(0.88f, 0.85f, 0.8f, alpha)));
  }
}

void RegisterCampaign(Registry& r) {
  // A plain record rather than a component, registered so that the director's `objectives` list
  // can be described field by field.
  r.Record<CampaignObjective>("CampaignObjective")
      .Field("text", &CampaignObjective::text)
      .Field("hint", &CampaignObjective::hint)
      .Field("hintDelay", &CampaignObjective::hintDelay);
  // The run-time entries let the level's progress be read by name, while the operations let scene
  // events drive it through the same guarded methods that the trigger volumes use.
  r.Class<LevelDirector, Behaviour>("LevelDirector")
      .Field("levelTitle", &LevelDirector::levelTitle)
      .Field("objectives", &LevelDirector::objectives)
      .Field("exitObject", &LevelDirector::exitObject)
      .Field("dangerous", &LevelDirector::dangerous)
      .Field("startingHealth", &LevelDirector::startingHealth)
      .Field("touchDamage", &LevelDirector::touchDamage)
      .Field("touchRadius", &LevelDirector::touchRadius)
      .Field("parTime", &LevelDirector::parTime)
      .Field("completeSound", &LevelDirector::completeSound)
      .Field("deathSound", &LevelDirector::deathSound)
      .Field("nextScene", &LevelDirector::nextScene)
      .Field("objectiveTop", &LevelDirector::objectiveTop)
      .Field("healthBarTop", &LevelDirector::healthBarTop)
      .RunTime("stage", &LevelDirector::stage)
      .RunTime("stageTime", &LevelDirector::stageTime)
      .RunTime("finished", &LevelDirector::finished)
      .RunTime("dying", &LevelDirector::dying)
      .RunTime("checkpoint", &LevelDirector::checkpoint)
      .Op("ObjectiveReached", &LevelDirector::ObjectiveReached)
      .Op("NextObjective", &LevelDirector::NextObjective)
      .Op("CompleteLevel", &LevelDirector::CompleteLevel)
      .Op("KillPlayer", &LevelDirector::KillPlayer);
  r.Class<LevelCheckpoint, Behaviour>("LevelCheckpoint")
      .Field("checkpointId", &LevelCheckpoint::checkpointId)
      .Field("objective", &LevelCheckpoint::objective)
      .Field("afterObjective", &LevelCheckpoint::afterObjective)
      .Field("onRestore", &LevelCheckpoint::onRestore);
  // Has no settings: where the exit leads is decided by the director.
  r.Class<LevelExit, Behaviour>("LevelExit");
  r.Class<ObjectiveTrigger, Behaviour>("ObjectiveTrigger")
      .Field("objective", &ObjectiveTrigger::objective)
      .Field("disappear", &ObjectiveTrigger::disappear);
  r.Class<EndingCredits, Behaviour>("EndingCredits")
      .Field("lines", &EndingCredits::lines)
      .Field("scrollSpeed", &EndingCredits::scrollSpeed)
      .Field("duration", &EndingCredits::duration)
      .Field("titleScene", &EndingCredits::titleScene);
}
