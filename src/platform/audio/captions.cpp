/*
 * Turns the sounds now playing into short on-screen texts. Each Render walks the sources of
 * AudioSystem, looks up every audible voice's clip in a table read once from JSON, and adds or
 * renews an entry in shown_. CaptionOverlay, created when the first caption appears, asks Layout
 * for boxes on each OnGUI and draws them. shown_ is filled even while the player has captions off;
 * only Layout checks that preference.
 */
#include "platform/audio/captions.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/gui/gui.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registration.h"
#include "platform/render/render_settings.h"

namespace {
// Closer than this a sound is "here" and gets no direction.
constexpr float kNearMetres = 1.0f;
// After its sound ends a caption stays this long, so it does not flicker between steps.
constexpr double kLinger = 0.4;
}  // namespace

CaptionSystem::CaptionSystem(World& world) : WorldSystem(world) {}

// loaded_ is set before anything can fail, so a missing or broken table is not read again every
// frame. A missing file is silent, while a malformed one is logged. Reloading rebuilds table_,
// which invalidates pointers that Find returned earlier.
void CaptionSystem::LoadTable() {
  loaded_ = true;
  table_.clear();
  if (!world_.assets().reader().Exists(kTableFile)) return;
  nlohmann::json j;
  std::string error;
  if (!world_.assets().reader().ReadJson(kTableFile, j, error)) {
    world_.log().Warning(std::string(kTableFile) + ": " + error + "; no captions");
    return;
  }
  const nlohmann::json list = j.is_object() ? j.value("captions", nlohmann::json()) : nlohmann::json();
  if (!list.is_array()) {
    world_.log().Warning(std::string(kTableFile) + ": expected {\"captions\": [...]}; no captions");
    return;
  }
  for (const nlohmann::json& e : list) {
    Entry entry;
    // Asking for a json default makes value() hand back whatever type is there, so a wrongly typed
    // field is reported below instead of throwing.
    const bool hasClip = e.is_object() && e.value("clip", nlohmann::json()).is_string();
    const bool voice = e.is_object() && e.value("voice", nlohmann::json()).is_string();
    const bool sound = e.is_object() && e.value("sound", nlohmann::json()).is_string();
    // voice == sound holds when both texts are given and when neither is, so one test rejects both
    // cases.
    if (!hasClip || voice == sound) {
      world_.log().Warning(std::string(kTableFile) + ": skipping " + e.dump() +
                           " (it needs a \"clip\" and either a \"voice\" or a \"sound\" text)");
      continue;
    }
    entry.clip = e["clip"].get<std::string>();
    entry.voice = voice;
    entry.text = e[voice ? "voice" : "sound"].get<std::string>();
    entry.notFromPlayer = e.value("notFromPlayer", false) == true;
    table_.push_back(std::move(entry));
  }
}

// The longest matching entry wins, whatever the table order: for "audio/footstep_water_1.wav",
// "audio/footstep_water_" beats "audio/footstep_", and a full path beats both. Between equal
// entries the first stays. The pointer leads into table_.
const CaptionSystem::Entry* CaptionSystem::Find(const std::string& clipPath) {
  if (!loaded_) LoadTable();
  const Entry* best = nullptr;
  for (const Entry& e : table_) {
    const bool prefix = !e.clip.empty() && e.clip.back() == '_';
    const bool match = prefix ? clipPath.starts_with(e.clip) : clipPath == e.clip;
    if (match && (!best || e.clip.size() > best->clip.size())) best = &e;
  }
  return best;
}

bool CaptionSystem::enabled() const { return world_.prefs().GetInt(kEnabledKey, 1) != 0; }

// Clamped, so a stored value outside the range still picks a valid size.
int CaptionSystem::size() const { return std::clamp(world_.prefs().GetInt(kSizeKey, 1), 0, 2); }

// At size 1 a screen 1080 high gives 48.6, rounded to 49; one 360 high gives 16, which the floor
// lifts to 20.
float CaptionSystem::FontSize(int size, float screenHeight) {
  // A share of the screen's height, with a floor that stays readable on a small phone.
  static const float kShare[] = {0.034f, 0.045f, 0.06f};
  static const float kFloor[] = {16, 20, 26};
  const int i = std::clamp(size, 0, 2);
  return std::max(kFloor[i], std::round(screenHeight * kShare[i]));
}

// Height is ignored, so a sound straight overhead counts as near and gets no direction. 0.7071 is
// the cosine of 45 degrees, which makes ahead and behind quarter circles and leaves the rest to
// the sides. A point 3 m to the right and 1 m ahead has ahead 0.32 and side 0.95, so it is "to
// your right".
std::string CaptionSystem::Direction(const Transform& listener, const Vector3& point) {
  Vector3 to = point - listener.position();
  to.y = 0;
  if (to.Magnitude() < kNearMetres) return "";
  Vector3 forward = listener.forward(), right = listener.right();
  forward.y = right.y = 0;
  const float ahead = Vector3::Dot(to.Normalized(), forward.Normalized());
  const float side = Vector3::Dot(to.Normalized(), right.Normalized());
  if (ahead >= 0.7071f) return "ahead";
  if (ahead <= -0.7071f) return "behind you";
  return side > 0 ? "to your right" : "to your left";
}

// Walks up through the parents, so a source on a child object of the player, however deep, counts
// as the player's.
bool CaptionSystem::OnPlayer(AudioSource& source) const {
  for (Transform* t = source.transform(); t; t = t->parent()) {
    GameObject* go = t->gameObject();
    if (go && (go->CompareTag("Player") || go->name == "Player")) return true;
  }
  return false;
}

bool CaptionSystem::WithinEarshot(AudioSource& source) const {
  // A sound placed in the world is told only where it carries to the player, faded
  // with distance as the device fades it (linear to silence at maxDistance, or
  // inverse distance from minDistance held from maxDistance on). The game's volume
  // settings do not count: a player who turned the sound down still reads it.
  AudioSystem* audio = world_.Get<AudioSystem>();
  AudioListener* l = audio ? audio->activeListener() : nullptr;
  // A flat sound carries everywhere, unless its own level is down to silence (music
  // that waits at zero for a chase).
  if (!l || source.spatialBlend <= 0) return source.volume >= kAudible;
  const float d = Vector3::Distance(l->transform()->position(), source.transform()->position());
  // Both limits are raised so that near is above zero and far is not below near, which std::clamp
  // needs of its bounds.
  const float near = std::max(source.minDistance, 0.01f);
  const float far = std::max(source.maxDistance, near);
  float fade = 1;
  if (source.rolloffMode == AudioRolloffMode::Linear)
    fade = d <= near ? 1.0f : std::max(0.0f, 1 - (d - near) / std::max(far - near, 0.01f));
  else
    fade = near / std::clamp(d, near, far);
  // With volume 1, near 1 and far 50, the inverse fade is 0.05 at 20 m, which is told, and 0.025
  // at 40 m, which is not. With far 20 it never drops below 0.05, so that sound is told at any
  // distance.
  return source.volume * fade >= kAudible;
}

std::string CaptionSystem::TextFor(const Entry& e, AudioSource& source) {
  if (e.voice) return e.text;
  std::string where;
  AudioSystem* audio = world_.Get<AudioSystem>();
  if (AudioListener* l = audio ? audio->activeListener() : nullptr; l && source.spatialBlend > 0)
    where = Direction(*l->transform(), source.transform()->position());
  return "[" + e.text + (where.empty() ? "" : ", " + where) + "]";
}

void CaptionSystem::Render() {
  AudioSystem* audio = world_.Get<AudioSystem>();
  if (!audio) return;
  if (!loaded_) LoadTable();
  // Caption times run on real time, while whether a voice plays or is still delayed is judged on
  // the audio clock. The two must not be mixed.
  const double now = world_.time().realtimeSinceStartup;
  if (!table_.empty()) {
    const double clock = AudioClock(world_);
    for (AudioSource* s : audio->sources()) {
      if (!s->isActiveAndEnabled()) continue;
      auto consider = [&](const AudioVoice& v) {
        const AudioClip* clip = v.clip.Get();
        if (!v.active || !clip || !s->VoicePlaying(v, clock) || clock < v.startTime) return;
        const Entry* e = Find(clip->path.empty() ? clip->name : clip->path);
        if (!e || (e->notFromPlayer && OnPlayer(*s)) || !WithinEarshot(*s)) return;
        const int id = s->GetInstanceID();
        // One caption per pair of source and clip: a clip repeated on the same source renews its
        // entry instead of adding another.
        auto it = std::find_if(shown_.begin(), shown_.end(),
                               [&](const Shown& c) { return c.sourceId == id && c.clip == clip; });
        if (it == shown_.end()) {
          Shown c;
          c.sourceId = id;
          c.clip = clip;
          c.source = s->gameObject()->Path();
          c.since = now;
          shown_.push_back(std::move(c));
          // push_back may move the vector's storage, so the iterator is taken anew.
          it = shown_.end() - 1;
        }
        // Rewritten every frame, so the direction follows the listener as it turns.
        it->text = TextFor(*e, *s);
        // A scream of 0.5 s first shown at 10 stays until 12 through the minimum; a line of 5 s
        // stays until about 15.4 through the linger. Once a voice ends or falls out of earshot,
        // until is no longer pushed on.
        it->until = std::max(it->since + kMinSeconds, now + kLinger);
      };
      consider(s->mainVoice());
      for (const AudioVoice& v : s->oneShots()) consider(v);
    }
  }
  // Expired captions go before the cap is applied, so they do not take the place of live ones.
  std::erase_if(shown_, [now](const Shown& c) { return now > c.until; });
  if (shown_.size() > static_cast<size_t>(kMaxShown)) shown_.erase(shown_.begin(), shown_.end() - kMaxShown);
  if (!shown_.empty()) EnsureOverlay();
}

// The overlay survives scene changes. If its object is destroyed all the same, the reference reads
// null and the next caption creates a new one.
void CaptionSystem::EnsureOverlay() {
  if (overlay_.Get()) return;
  GameObject* go = world_.CreateGameObject("Captions");
  go->AddComponent<CaptionOverlay>();
  world_.DontDestroyOnLoad(go);
  overlay_ = go;
}

// Lists the shown captions even when they are turned off; the enabled flag tells whether the
// player sees them.
nlohmann::json CaptionSystem::Dump() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Shown& c : shown_) list.push_back({{"text", c.text}, {"source", c.source}});
  return {{"captions",
           {{"enabled", enabled()}, {"size", size()}, {"clearSides", clearSides_}, {"shown", std::move(list)}}}};
}

// Stacks boxes upwards from 86% of the screen's height. At 1920 by 1080 and size 1 the font is 49
// and the box 1568 wide; with 300 pixels kept clear at each side it narrows to 1271.
std::vector<CaptionSystem::Line> CaptionSystem::Layout(float w, float h) const {
  std::vector<Line> lines;
  if (!enabled() || shown_.empty()) return lines;
  const float font = FontSize(size(), h);
  // Beside controls the box narrows (and wraps sooner) rather than run under
  // them, down to a floor a few words wide.
  float width = std::min(w * 0.9f, font * 32);
  // A character is taken as half the font size wide, an estimate that decides between one row and
  // two.
  if (clearSides_ > 0) width = std::max(std::min(width, w - 2 * (clearSides_ + font * 0.5f)), font * 10);
  // A caption wraps onto a second row when its text is wider than the box.
  const float charsPerRow = width / (font * 0.5f);
  float bottom = h * 0.86f;
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
    const float rows = static_cast<float>(it->text.size()) > charsPerRow ? 2.0f : 1.0f;
    Line line;
    line.height = font * 1.5f * rows;
    line.width = width;
    line.x = (w - width) / 2;
    line.y = bottom - line.height;
    line.fontSize = static_cast<int>(font);
    line.text = it->text;
    bottom = line.y - font * 0.3f;
    lines.push_back(std::move(line));
  }
  return lines;
}

// The layout is worked out anew on each call, so changes to the screen, the size or the preference
// show at once.
void CaptionOverlay::OnGUI() {
  CaptionSystem* captions = CaptionSystem::Of(world());
  if (!captions) return;
  Screen& screen = Screen::Of(world());
  for (const CaptionSystem::Line& line :
       captions->Layout(static_cast<float>(screen.width()), static_cast<float>(screen.height()))) {
    GUIStyle style;
    style.fontSize = line.fontSize;
    style.alignment = TextAnchor::MiddleCenter;
    style.wordWrap = true;
    style.normal.background = Color(0, 0, 0, 0.7f);
    style.normal.textColor = Color::white;
    style.padding = line.fontSize * 0.3f;
    GUI::Box(Rect(line.x, line.y, line.width, line.height), GUIContent(line.text), style);
  }
}

void RegisterCaptions(Registry& r) {
  r.Class<CaptionOverlay, Behaviour>("CaptionOverlay");
  r.System<CaptionSystem>("Captions", 810);
}
