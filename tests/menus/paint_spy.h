#pragma once
// Sees what the interface pass paints: a skin whose boxes and windows paint
// marker pictures, and a texture binder that counts each picture painted.

#include <map>
#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_system.h"
#include "platform/render/texture.h"

class PaintSpy {
 public:
  static constexpr const char* kBox = "textures/hazard_stripes.png";
  static constexpr const char* kWindow = "textures/concrete.png";

  explicit PaintSpy(World& world) : world_(world) {
    world.Get<GuiSystem>()->textureBinder = [this](Texture2D* t) {
      ++painted_[t];
      return 1u;
    };
  }
  // A skin that paints kBox behind every box and kWindow behind its windows.
  GUISkin* MarkedSkin() {
    auto skin = std::make_unique<GUISkin>();
    skin->box.normal.backgroundTexture = kBox;
    skin->window.normal.backgroundTexture = kWindow;
    skin->window.onNormal.backgroundTexture = kWindow;
    return world_.assets().Add(std::move(skin));
  }
  Texture2D* Picture(const std::string& path) { return world_.assets().Load<Texture2D>(path); }
  // Paintings of a picture since the last Clear.
  int Count(const std::string& path) { return Count(Picture(path)); }
  int Count(Texture2D* picture) { return painted_[picture]; }
  void Clear() { painted_.clear(); }

 private:
  World& world_;
  std::map<const Texture2D*, int> painted_;
};
