/*
 * Loads the shared colour asset and paints images and labels from it. LoadAsset fills the asset
 * through the fields registered at the bottom, and OnSkinUI copies its current colours onto the
 * components of its own object. Nothing is pushed from the asset: a changed colour shows when an
 * element next skins itself.
 */
#include "menus/themed_ui.h"

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"

std::unique_ptr<ThemedUIData> ThemedUIData::LoadAsset(World& world, const std::string& path, std::string& error) {
  nlohmann::json j;
  if (!world.assets().reader().ReadJson(path, j, error)) return nullptr;
  auto data = std::make_unique<ThemedUIData>();
  // A record that fails to read is dropped whole with its unique_ptr, so callers get a complete
  // asset or null with the error.
  if (!ReadFileRecord(world, path, j, *data, error)) return nullptr;
  data->path = path;
  return data;
}

void ThemedUIElement::OnSkinUI() {
  if (hasImage) {
    // Looked up again on each call, so an image added or replaced later is still painted.
    image = GetComponent<Image>();
    if (image.Get()) image->color = themeController->currentColor;
  }
  message = gameObject();
  if (isText) {
    if (Text* text = GetComponent<Text>()) {
      const Color32 c = themeController->textColor;
      // Text colours are stored as bytes, while Text takes floats: 255 becomes 1 and 51 becomes
      // 0.2.
      text->color = Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
  }
}

void RegisterThemedUI(Registry& r) {
  r.Record<ThemedUIData::Custom1>("Custom1")
      .Field("graphic1", &ThemedUIData::Custom1::graphic1)
      .Field("text1", &ThemedUIData::Custom1::text1);
  r.Record<ThemedUIData::Custom2>("Custom2")
      .Field("graphic2", &ThemedUIData::Custom2::graphic2)
      .Field("text2", &ThemedUIData::Custom2::text2);
  r.Record<ThemedUIData::Custom3>("Custom3")
      .Field("graphic3", &ThemedUIData::Custom3::graphic3)
      .Field("text3", &ThemedUIData::Custom3::text3);
  r.Record<ThemedUIData>("ThemedUIData")
      .Field("custom1", &ThemedUIData::custom1)
      .Field("custom2", &ThemedUIData::custom2)
      .Field("custom3", &ThemedUIData::custom3)
      .Field("currentColor", &ThemedUIData::currentColor)
      .Field("textColor", &ThemedUIData::textColor);
  r.Class<ThemedUI, Behaviour>("ThemedUI").Field("themeController", &ThemedUI::themeController);
  r.Class<ThemedUIElement, ThemedUI>("ThemedUIElement")
      .Field("outline", &ThemedUIElement::outline)
      .RunTime("image", &ThemedUIElement::image)
      .RunTime("message", &ThemedUIElement::message)
      .Field("hasImage", &ThemedUIElement::hasImage)
      .Field("isText", &ThemedUIElement::isText);
}
