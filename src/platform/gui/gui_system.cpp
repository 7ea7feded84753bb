#include "platform/gui/gui_system.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/gui/gui.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gl.h"
#include "platform/gui/gui_state.h"
#include "platform/input/input.h"
#include "platform/render/font_file.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace {

constexpr const char* kFontPath = "fonts/DejaVuSans.ttf";
constexpr float kFontPixels = 24;  // raster size; text of any size scales from it

// The system whose pass is running on this thread. Set only for the length
// of a pass (and put back after it), so nothing of one world's interface
// outlives its pass or reaches another world.
thread_local GuiSystem* tRunning = nullptr;

// The keys the interface hears, in ImGui's key-map order.
const KeyCode kGuiKeys[] = {KeyCode::Tab,       KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::UpArrow,
                            KeyCode::DownArrow, KeyCode::PageUp,    KeyCode::PageDown,   KeyCode::Home,
                            KeyCode::End,       KeyCode::Insert,    KeyCode::Delete,     KeyCode::Backspace,
                            KeyCode::Space,     KeyCode::Return,    KeyCode::Escape,     KeyCode::KeypadEnter,
                            KeyCode::A,         KeyCode::C,         KeyCode::V,          KeyCode::X,
                            KeyCode::Y,         KeyCode::Z};
constexpr int kGuiKeyCount = static_cast<int>(sizeof kGuiKeys / sizeof kGuiKeys[0]);

// The font atlas of one world, from that world's assets.
ImFontAtlas* BuildAtlas(World& world) {
  ImFontAtlas* atlas = IM_NEW(ImFontAtlas)();
  std::vector<unsigned char> bytes;
  std::string error;
  bool usable = world.assets().reader().ReadBytes(kFontPath, bytes, error);
  if (usable && !CheckFontFile(bytes.data(), bytes.size(), error)) {
    world.log().Warning(std::string(kFontPath) + ": " + error + "; using the built-in font");
    usable = false;
    error.clear();
  }
  if (usable && !bytes.empty()) {
    void* data = IM_ALLOC(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.FontDataOwnedByAtlas = true;
    if (!atlas->AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), kFontPixels, &cfg)) {
      world.log().Warning(std::string(kFontPath) + ": not a usable font; using the built-in one");
      atlas->AddFontDefault();
    }
  } else {
    if (!error.empty()) world.log().Warning(std::string(kFontPath) + ": " + error + "; using the built-in font");
    atlas->AddFontDefault();
  }
  unsigned char* pixels;
  int w, h;
  atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
  atlas->SetTexID(gui_draw::FontTextureId());
  return atlas;
}

using gui_draw::ContextScope;

}  // namespace

GuiPassState* CurrentGuiPass() { return tRunning ? tRunning->pass_.get() : nullptr; }

GuiPassSettings* CurrentGuiSettings() { return tRunning ? &tRunning->pass_->settings : nullptr; }

Vector2 ScreenSize(World& world) {
  if (auto* r = world.Get<Renderer>())
    return Vector2(static_cast<float>(r->screen().width()), static_cast<float>(r->screen().height()));
  return Vector2(static_cast<float>(world.options().screenWidth), static_cast<float>(world.options().screenHeight));
}

GuiSystem* GuiSystem::Current() { return tRunning; }

GuiSystem::GuiSystem(World& world) : WorldSystem(world), pass_(std::make_unique<GuiPassState>()) {}

GuiSystem::~GuiSystem() {
  scratch_.reset();
  if (context_) {
    ContextScope scope(context_);
    if (gl_) gl_->Shutdown();
    ImGui::DestroyContext(context_);
  }
  if (atlas_) IM_DELETE(atlas_);
}

void GuiSystem::SceneLoaded() {
  if (!context_ || inPass_ || context_->Windows.Size <= kWindowsKeptAcrossLoads) return;
  scratch_.reset();  // made from the old context's shared data
  ImGui::DestroyContext(context_);
  context_ = nullptr;  // made again, with the same font atlas, when next needed
}

ImFontAtlas* GuiSystem::Atlas() {
  if (!atlas_) atlas_ = BuildAtlas(world_);
  return atlas_;
}

void GuiSystem::HookOverlay() {
  overlayHooked_ = true;
  // The renderer makes its device lazily and calls overlays only when it
  // draws with one, so the hook goes in whether or not a GPU exists yet.
  if (auto* r = world_.Get<Renderer>()) r->AddOverlay([this] { DrawOverlay(); });
}

void GuiSystem::BeginFrame() {
  if (!overlayHooked_) HookOverlay();
  Input& in = world_.input();
  if (!world_.options().headless && in.GetKeyDown(KeyCode::F1)) inspectorOpen = !inspectorOpen;
  in.overlayOwnsCursor = inspectorOpen;
  if (!inspectorOpen) {
    inspectorInput_.reset();
    hoveredObject_ = 0;
    return;
  }
  // The inspector keeps the frame's input for itself; the game sees none of it.
  if (!inspectorInput_) {
    inspectorInput_ = std::make_unique<Input>(in);
  } else {
    in.KeepHeldFrom(*inspectorInput_);
    *inspectorInput_ = in;
  }
  in.Swallow();
}

unsigned int GuiSystem::FontTextureName() {
  Renderer* r = world_.Get<Renderer>();
  if (!r || !r->hasGpu()) return 0;
  if (!fontTexture_) {
    ImFontAtlas* atlas = Atlas();
    unsigned char* pixels;
    int w, h;
    atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
    Texture2D* t = Texture2D::Create(world_, w, h, false);
    t->name = "Interface Font";
    t->wrapMode = TextureWrapMode::Clamp;
    // Rows go up as the atlas stores them (top first): the glyphs' uvs
    // count from the atlas's top, so the copy is kept as it is.
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    std::memcpy(px.data(), pixels, px.size() * 4);
    t->SetPixels32(px);
    t->Apply(false);
    fontTexture_ = t;
  }
  return r->TextureName(fontTexture_.Get());
}

void GuiSystem::EnsureContext() {
  if (context_) return;
  context_ = ImGui::CreateContext(Atlas());
  ContextScope scope(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigInputTextCursorBlink = false;
  // The renderer honours each command's vertex offset, so a list may pass
  // the 64K vertices 16-bit indices can reach (thousands of interface objects).
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  for (int i = 0; i < kGuiKeyCount; ++i) io.KeyMap[i] = i;
  ImGui::StyleColorsDark();
  // Draw lists made before the first frame need the font's white texel.
  ImGui::SetCurrentFont(io.Fonts->Fonts[0]);
}

ImDrawList* GuiSystem::ScratchDrawList() {
  EnsureContext();
  if (!scratch_) {
    ContextScope scope(context_);
    scratch_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
  }
  ImDrawList* dl = scratch_.get();
  dl->_ResetForNewFrame();
  // Large canvases may pass 64K vertices; each command then says where its own start.
  dl->Flags |= ImDrawListFlags_AllowVtxOffset;
  dl->PushClipRect(ImVec2(-1e9f, -1e9f), ImVec2(1e9f, 1e9f));
  dl->PushTextureID(gui_draw::FontTextureId());
  return dl;
}

void GuiSystem::AddTextInput(const char* utf8) {
  if (!utf8 || !*utf8) return;
  textEvents_ = true;
  // A runaway input method cannot grow this without bound.
  if (pendingText_.size() < 4096) pendingText_ += utf8;
}

void GuiSystem::BindToGpu() {
  if (textureBinder) return;
  if (Renderer* r = world_.Get<Renderer>(); r && r->hasGpu())
    textureBinder = [r](Texture2D* t) { return r->TextureName(t); };
}

GuiImage GuiSystem::ImageOf(Texture2D* texture) {
  if (!texture) return {};
  // The world-space interface asks in the 3D pass, before the first interface pass.
  BindToGpu();
  GuiImage img;
  img.width = texture->width();
  img.height = texture->height();
  if (textureBinder) img.texture = textureBinder(texture);
  return img;
}

GuiImage GuiSystem::ResolveTexture(const std::string& path) {
  // Headless there is nothing to draw a picture with: skip the file too.
  BindToGpu();
  if (path.empty() || !textureBinder) return {};
  return ImageOf(world_.assets().Load<Texture2D>(path));
}

bool GuiSystem::EnsureFrame() {
  if (!inPass_) return false;
  if (frameOpen_) return true;
  if (!context_) {
    EnsureContext();
    ImGui::SetCurrentContext(context_);
  }
  ImGuiIO& io = ImGui::GetIO();
  Vector2 screen = ScreenSize(world_);
  io.DisplaySize = ImVec2(std::max(1.0f, screen.x), std::max(1.0f, screen.y));
  io.DeltaTime = std::max(1e-4f, world_.time().unscaledDeltaTime);
  FeedInput(inspectorOpen && inspectorInput_ ? *inspectorInput_ : world_.input());
  ImGui::NewFrame();
  frameOpen_ = true;
  ++framesOpened;
  return true;
}

namespace {
// SDL's game-controller button numbers.
constexpr int kPadA = 0, kPadDpadUp = 11, kPadDpadDown = 12, kPadDpadLeft = 13, kPadDpadRight = 14;
}  // namespace

void GuiSystem::FeedInput(const Input& in) {
  ImGuiIO& io = ImGui::GetIO();
  float h = io.DisplaySize.y;
  Vector3 m = in.mousePosition();
  ImVec2 pos(m.x, h - m.y);
  // A press let go within the same frame still shows as down for this frame, so
  // the interface sees the click when it is released in the next.
  bool down[3];
  for (int i = 0; i < 3; ++i) down[i] = in.GetMouseButton(i) || in.GetMouseButtonDown(i);
  // A finger stands in for the left button when no mouse button is held.
  if (!down[0] && !down[1] && !down[2] && in.touchCount() > 0) {
    const Touch& t = in.touches().front();
    pos = ImVec2(t.position.x, h - t.position.y);
    down[0] = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
  }
  io.MousePos = pos;
  for (int i = 0; i < 3; ++i) io.MouseDown[i] = down[i];
  // The pad walks the focus through the controls with the d-pad and presses with A,
  // wherever a menu has the screen (the game clears padMenuNavigation while it plays).
  pass_->padNav = in.padMenuNavigation && in.lastDevice() == InputDevice::Gamepad && padControls_ > 0;
  if (pass_->padNav) {
    // Only a move wraps: a window that draws fewer controls while it slides in must
    // not shift the focus of the one it hands back to.
    if (in.GetKeyDown(Input::PadKey(kPadDpadDown)) || in.GetKeyDown(Input::PadKey(kPadDpadRight)))
      padFocus_ = (padFocus_ + 1) % padControls_;
    if (in.GetKeyDown(Input::PadKey(kPadDpadUp)) || in.GetKeyDown(Input::PadKey(kPadDpadLeft)))
      padFocus_ = (std::min(padFocus_, padControls_) + padControls_ - 1) % padControls_;
    pass_->padFocus = padFocus_;
    pass_->padActivate = in.GetKeyDown(Input::PadKey(kPadA));
  }
  io.MouseWheel = in.mouseScrollDelta().y;
  io.MouseWheelH = in.mouseScrollDelta().x;

  for (int i = 0; i < kGuiKeyCount; ++i) io.KeysDown[i] = in.GetKey(kGuiKeys[i]);
  bool shift = in.GetKey(KeyCode::LeftShift) || in.GetKey(KeyCode::RightShift);
  io.KeyShift = shift;
  io.KeyCtrl = in.GetKey(KeyCode::LeftControl) || in.GetKey(KeyCode::RightControl);
  io.KeyAlt = in.GetKey(KeyCode::LeftAlt) || in.GetKey(KeyCode::RightAlt);
  // Typed text comes from the window's text events where there are any.
  // Scripted and headless input has only keys: printable keys type their
  // character then (letters upper-cased with shift).
  if (textEvents_) {
    io.AddInputCharactersUTF8(pendingText_.c_str());
    pendingText_.clear();
  } else if (!io.KeyCtrl && !io.KeyAlt) {
    for (int code = 32; code < 127; ++code)
      if (in.GetKeyDown(static_cast<KeyCode>(code))) {
        int ch = code;
        if (shift && ch >= 'a' && ch <= 'z') ch -= 32;
        io.AddInputCharacter(static_cast<unsigned int>(ch));
      }
  }
}

void GuiSystem::GuiPass() {
  ContextScope scope(context_);
  GuiSystem* outer = tRunning;
  tRunning = this;
  inPass_ = true;
  frameOpen_ = false;
  pass_->Reset();
  pass_->focusedName = focusedName_;
  BindToGpu();

  std::vector<GuiPainter*> painters;
  for (const auto& s : world_.systems())
    if (auto* p = dynamic_cast<GuiPainter*>(s.get()))
      if (p->WantsPaint()) painters.push_back(p);
  // A frame no camera drew says so, behind any interface, rather than staying black.
  Renderer* renderer = world_.Get<Renderer>();
  const bool noCamera = renderer && renderer->hasGpu() && renderer->stats().cameras == 0;
  TrackFrameTimes();
  if (!painters.empty() || inspectorOpen || noCamera || showFrameCounter) EnsureFrame();
  if (frameOpen_ && noCamera) {
    const char* notice = "No cameras rendering";
    ImVec2 size = ImGui::CalcTextSize(notice);
    ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::GetBackgroundDrawList()->AddText(
        ImVec2(std::floor((display.x - size.x) * 0.5f), std::floor((display.y - size.y) * 0.5f)),
        IM_COL32(200, 200, 200, 255), notice);
  }
  if (frameOpen_) {
    Vector2 screen = ScreenSize(world_);
    for (GuiPainter* p : painters) p->Paint(ImGui::GetBackgroundDrawList(), screen);
  }

  world_.CallOnGUI();

  if (showFrameCounter && frameOpen_) {
    const std::string counter = FrameCounterText();
    ImVec2 size = ImGui::CalcTextSize(counter.c_str());
    ImVec2 at(ImGui::GetIO().DisplaySize.x - size.x - 8, 6);
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->AddRectFilled(ImVec2(at.x - 4, at.y - 2), ImVec2(at.x + size.x + 4, at.y + size.y + 2), IM_COL32(0, 0, 0, 160));
    dl->AddText(at, IM_COL32(230, 230, 230, 255), counter.c_str());
  }

  if (inspectorOpen && frameOpen_) DrawInspector();
  if (frameOpen_) {
    FinishGuiPass(*pass_);
    wantsTextInput_ = ImGui::GetIO().WantTextInput;
    ImGui::Render();
  } else {
    wantsTextInput_ = false;
  }
  // Text typed while no interface was up has nowhere to go.
  pendingText_.clear();
  frameDrawn_ = frameOpen_;
  focusedName_ = pass_->focusedName;
  padControls_ = pass_->controlCount;
  pass_->Reset();
  inPass_ = false;
  frameOpen_ = false;
  tRunning = outer;
}

void GuiSystem::DrawOverlay() {
  if (!frameDrawn_ || !context_) return;
  // Without a GL context (headless, no screenshot) there is nothing to draw into.
  Renderer* r = world_.Get<Renderer>();
  if (!r || !r->hasGpu()) return;
  unsigned int font = FontTextureName();
  ContextScope scope(context_);
  if (!gl_) gl_ = std::make_unique<GuiGlRenderer>();
  gl_->Draw(ImGui::GetDrawData(), font);
}

nlohmann::json GuiSystem::Dump() const { return nullptr; }
