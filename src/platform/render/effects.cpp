/*
 * Holds the scene-side state of lines, text, particles and post-processing volumes, which join the
 * world's Renderer while enabled, and copies scene lighting into the render settings. Lines and
 * text turn their fields into points or triangles on request, filling a vector the caller
 * supplies. Particles instead keep state between calls: Simulate ages them, then calls Emit for
 * new ones, and both depend on what Play, Stop and Clear left behind.
 */
#include "platform/render/effects.h"

#include <stb_easy_font.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"

// --- LineRenderer ------------------------------------------------------------

void LineRenderer::OnEnable() {
  if (auto* r = world().Get<Renderer>()) r->Add(this);
}

void LineRenderer::OnDisable() {
  if (auto* r = world().Get<Renderer>()) r->Remove(this);
}

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) {
    log().Warning(Path() + ": LineRenderer.positionCount cannot be " + std::to_string(count) + "; set to 0");
    count = 0;
  }
  // Added points repeat the last one, so growing a line draws no stray segment to the origin:
  // going from 2 to 4 makes points 2 and 3 copies of point 1. An empty line grows with default
  // vectors.
  positions.resize(static_cast<size_t>(count), positions.empty() ? Vector3() : positions.back());
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
  if (index < 0 || index >= positionCount()) {
    log().Warning(Path() + ": LineRenderer.SetPosition: index " + std::to_string(index) + " is outside 0.." +
                  std::to_string(positionCount() - 1));
    return;
  }
  positions[index] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3();
  return positions[index];
}

void LineRenderer::WorldPoints(std::vector<Vector3>& out) const {
  out.clear();
  if (useWorldSpace) {
    out.insert(out.end(), positions.begin(), positions.end());
    return;
  }
  Matrix4x4 m = transform()->localToWorldMatrix();
  for (const Vector3& p : positions) out.push_back(m.MultiplyPoint3x4(p));
}

Bounds LineRenderer::bounds() const {
  std::vector<Vector3> pts;
  WorldPoints(pts);
  // A line without points still gets a box, of zero size at the object's position, because pts[0]
  // below needs at least one point.
  if (pts.empty()) return Bounds(transform()->position(), Vector3());
  Bounds b(pts[0], Vector3());
  for (const Vector3& p : pts) b.Encapsulate(p);
  b.Expand(std::max(startWidth, endWidth));
  return b;
}

// --- TextMesh --------------------------------------------------------------------

namespace {
// The stroke font advances 12 units a line at its own size.
constexpr float kFontLine = 12.0f;
constexpr int kFontDefaultSize = 13;
}  // namespace

void TextMesh::OnEnable() {
  if (auto* r = world().Get<Renderer>()) r->Add(this);
}

void TextMesh::OnDisable() {
  if (auto* r = world().Get<Renderer>()) r->Remove(this);
}

float TextMesh::lineHeight() const {
  int size = fontSize > 0 ? fontSize : kFontDefaultSize;
  return characterSize * size * 0.1f * lineSpacing;
}

void TextMesh::BuildTriangles(std::vector<Vector3>& out) const {
  out.clear();
  if (text.empty()) return;
  // Layout below stays in font units, 12 to a line, and this scale is applied once per vertex at
  // the end.
  float scale = lineHeight() / kFontLine;
  // Lay out line by line so alignment can shift each one.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  float widest = 0;
  for (auto& l : lines)
    widest = std::max(widest, static_cast<float>(stb_easy_font_width(const_cast<char*>(l.c_str()))));
  // Empty lines count towards the height: text ending in a newline has one more line, so "A\n" is
  // 24 units high.
  float totalH = kFontLine * lines.size();
  // The anchor's value is read as a 3 by 3 grid, columns first: 4 gives column 1 and row 1, which
  // shifts the block by half its width and half its height.
  int col = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
  float ox = col == 0 ? 0 : col == 1 ? -widest * 0.5f : -widest;
  float oy = row == 0 ? 0 : row == 1 ? totalH * 0.5f : totalH;
  static thread_local std::vector<char> buffer(1 << 16);
  for (size_t i = 0; i < lines.size(); ++i) {
    float w = static_cast<float>(stb_easy_font_width(const_cast<char*>(lines[i].c_str())));
    float ax = alignment == TextAlignment::Left     ? 0
               : alignment == TextAlignment::Center ? (widest - w) * 0.5f
                                                    : widest - w;
    // The font writer stops when its buffer is full, so room is reserved per character. The
    // starting 65536 bytes hold a line of up to 242 characters; a longer one grows the buffer,
    // which the thread then keeps.
    size_t need = lines[i].size() * 270 + 64;
    if (buffer.size() < need) buffer.resize(need);
    int quads = stb_easy_font_print(0, 0, const_cast<char*>(lines[i].c_str()), nullptr, buffer.data(),
                                    static_cast<int>(buffer.size()));
    const float* v = reinterpret_cast<const float*>(buffer.data());  // x, y, z, colour: 16 bytes a vertex
    for (int q = 0; q < quads; ++q) {
      Vector3 p[4];
      for (int k = 0; k < 4; ++k) {
        const float* vk = v + (q * 4 + k) * 4;
        // The font's y grows downwards; ours up.
        p[k] = Vector3((vk[0] + ox + ax) * scale, (-(vk[1] + kFontLine * i) + oy) * scale, 0);
      }
      // Each quad becomes two triangles sharing the diagonal from corner 0 to corner 2, six
      // vertices in all.
      out.insert(out.end(), {p[0], p[1], p[2], p[0], p[2], p[3]});
    }
  }
}

// --- ParticleSystem --------------------------------------------------------------

void ParticleSystem::OnEnable() {
  if (auto* r = world().Get<Renderer>()) r->Add(this);
  // Seeding and playOnAwake happen on the first enable only; disabling and enabling again keeps
  // the particles and does not restart a stopped system.
  if (!started_) {
    started_ = true;
    rng_ = random().NextUInt() | 1u;  // xorshift never leaves zero
    if (playOnAwake) Play();
  }
}

void ParticleSystem::OnDisable() {
  if (auto* r = world().Get<Renderer>()) r->Remove(this);
}

void ParticleSystem::Play() {
  // Restarts the duration clock but leaves live particles and the fractional emission debt; Clear
  // drops those.
  playing_ = true;
  playTime_ = 0;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() {
  particles_.clear();
  emitDebt_ = 0;
}

float ParticleSystem::NextRandom() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The low 24 bits over 2^24 give a value from 0 up to but not including 1, and a float holds 24
  // bits exactly.
  return (rng_ & 0xffffff) / static_cast<float>(0x1000000);
}

void ParticleSystem::Emit(int count) {
  Vector3 origin = transform()->position();
  Quaternion rot = transform()->rotation();
  // Radius of the cone one unit ahead: 45 degrees gives 1. The clamp stops short of 90, where the
  // tangent has no finite value.
  float spread = std::tan(std::clamp(coneAngle, 0.0f, 89.0f) * 3.14159265f / 180.0f);
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(0, maxParticles); ++i) {
    // The square root spreads directions evenly over the disc; a plain random radius would crowd
    // them at the centre.
    float a = NextRandom() * 6.2831853f, r = std::sqrt(NextRandom()) * spread;
    Vector3 dir = rot * Vector3(std::cos(a) * r, std::sin(a) * r, 1).Normalized();
    particles_.push_back({origin, dir * startSpeed, 0, std::max(0.01f, startLifetime), startSize});
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  float g = -9.81f * gravityModifier;
  size_t kept = 0;
  // Survivors are packed towards the front in their old order, and kept never passes i, so no
  // unread particle is overwritten. This runs before the playing_ test, so particles already out
  // finish their lives after Stop.
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity.y += g * dt;
    p.position += p.velocity * dt;
    particles_[kept++] = p;
  }
  particles_.resize(kept);
  if (!playing_) return;
  playTime_ += dt;
  if (!loop && playTime_ > duration) {
    playing_ = false;
    return;
  }
  // Whole particles are emitted and the fraction is carried over, so the rate holds at any frame
  // length: 50 a second over 0.03 s owes 1.5, emits 1 and keeps 0.5. Particles refused by
  // maxParticles are not owed later.
  emitDebt_ += std::max(0.0f, emissionRate) * dt;
  int n = static_cast<int>(emitDebt_);
  emitDebt_ -= n;
  Emit(n);
}

Bounds ParticleSystem::bounds() const {
  Bounds b(transform()->position(), Vector3());
  for (const Particle& p : particles_) b.Encapsulate(p.position);
  b.Expand(startSize);
  return b;
}

// --- PostProcessVolume, SceneLighting ---------------------------------------------

void PostProcessVolume::OnEnable() {
  if (auto* r = world().Get<Renderer>()) r->Add(this);
}

void PostProcessVolume::OnDisable() {
  if (auto* r = world().Get<Renderer>()) r->Remove(this);
}

// Only the SceneLightingValues part is assigned; other render settings stay as they were. If
// several of these wake in one world, the last one's values remain.
void SceneLighting::Awake() { static_cast<SceneLightingValues&>(RenderSettings::Of(world())) = *this; }
