/*
 * Draws a whole menu from parallel arrays on each OnGUI pass and acts on the button pressed. A
 * pass first cuts the counts to the arrays and grows the rectangle lists, then lays out boxes and
 * buttons, then draws boxes, buttons, pictures and the preview in that order, so later items lie
 * on top. The rectangles persist between passes, and some layouts deliberately read the previous
 * pass's values. Update and FixedUpdate only prepare what the next pass uses: the button offsets
 * and the fade.
 */
#include "menus/gui_things_menu.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/engine/application.h"
#include "platform/gui/gui.h"
#include "platform/reflect/registration.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_manager.h"

namespace {

// Reads entry i, or the fallback when the scene gave a shorter array.
template <class T>
T At(const std::vector<T>& v, int i, T fallback = T()) {
  // Returns by value, so it also works for the packed bits of vector<bool>. For example,
  // nearbtnplacement starts with 20 entries while Textures has 30, so picture 25 reads the
  // fallback given by its caller.
  return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : fallback;
}

int Trunc(float v) { return static_cast<int>(v); }

Rect ImageRect(int x, int y, int w, int h) {
  return Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

}  // namespace

void GUIThingsMenu::WarnCount(const char* field, int given, int cut) {
  // The counts are checked on every pass, so the key keeps one mistake from filling the log. It
  // includes the given number: the same menu warns again if its count changes to another bad
  // value.
  log().Once(std::string("GUIThingsMenu:") + field + ":" + gameObject()->Path() + ":" + std::to_string(given),
             LogLevel::Warning,
             "GUIThingsMenu on '" + gameObject()->Path() + "': " + field + " is " + std::to_string(given) +
                 " but its arrays hold " + std::to_string(cut) + "; using " + std::to_string(cut));
}

int GUIThingsMenu::ButtonCount() {
  // A button needs both a width and a height, so the shorter array decides. With CurButtons 12, 8
  // widths and 10 heights, 8 buttons are used. Other arrays may be shorter still, because they are
  // read through At.
  const int room = static_cast<int>(std::min(width.size(), height.size()));
  const int n = std::clamp(CurButtons, 0, room);
  if (n != CurButtons) WarnCount("CurButtons", CurButtons, n);
  // One more than the count: the centred column also works out the slot after the last.
  if (static_cast<int>(RectsOfButtons.size()) < n + 1) RectsOfButtons.resize(n + 1);
  return n;
}

int GUIThingsMenu::BoxCount() {
  const int room = static_cast<int>(std::min(WidthBoxes.size(), HeightBoxes.size()));
  const int n = std::clamp(CurBoxes, 0, room);
  if (n != CurBoxes) WarnCount("CurBoxes", CurBoxes, n);
  // The extra slot is for the stacked boxes, where the last box also writes the rectangle after
  // it. The list only grows, so rectangles from earlier passes survive for the next layout.
  if (static_cast<int>(RectsBoxes.size()) < n + 1) RectsBoxes.resize(n + 1);
  return n;
}

void GUIThingsMenu::Update() {
  for (int i = 0; i < 10; ++i) {
    // The offsets are overwritten in the arrays, not merely ignored, so switching the flag on
    // later does not bring old values back. Only the first ten slots are treated this way; offsets
    // from slot 10 on apply whatever their flag says.
    if (At<bool>(UseCustomPlusPositions, i)) continue;
    if (i < static_cast<int>(PlusX.size())) PlusX[i] = 0;
    if (i < static_cast<int>(PlusY.size())) PlusY[i] = 0;
  }
}

void GUIThingsMenu::FixedUpdate() {
  // While the fade is in use, Transparency is a target in thousandths, because TintAlpha divides
  // _transparency by 1000; without the fade it is the alpha itself. A target of 1000 with
  // speedAnimation 20 takes 50 steps to reach alpha 1. The last step may overshoot the target by
  // less than one increment.
  if (UseStartAnimation && _transparency < Transparency) _transparency += speedAnimation;
}

void GUIThingsMenu::LayoutBoxes(int W, int H, int boxes, int buttons) {
  if (UseCustomPosBox) {
    for (int m = 0; m < boxes; ++m)
      RectsBoxes[m] = ImageRect(At(XposBoxes, m), At(YposBoxes, m), At(WidthBoxes, m), At(HeightBoxes, m));
    return;
  }
  if (boxopt == BoxOption::AboveTheAllComponents) {
    // Around the current page's buttons as the previous pass placed them.
    int x0 = 10000, y0 = 10000, x1 = -10000, y1 = -10000, widest = -10000;
    for (int m = 0; m < buttons; ++m) {
      // A button without a page entry counts as being on page 0.
      if (At(startbtnpage, m) != CurPage) continue;
      const Rect& b = RectsOfButtons[m];
      x0 = std::min(x0, Trunc(b.x));
      y0 = std::min(y0, Trunc(b.y));
      x1 = std::max(x1, Trunc(b.x + b.width));
      y1 = std::max(y1, Trunc(b.y + b.height));
      widest = std::max(widest, Trunc(b.width));
    }
    // If the page has no button, the starting values remain and maxX ends below minX, which OnGUI
    // takes as the sign to draw no frame.
    minX = x0;
    minY = y0;
    maxX = x1;
    maxY = y1;
    AllWidth = widest;
    return;
  }
  // Each box hangs below the one before; box m+1 is placed from box m before
  // box 0 moves, so a change settles one pass later.
  for (int m = 0; m < boxes; ++m) {
    // A reference into RectsBoxes, valid because BoxCount has already grown the list and nothing
    // resizes it during the loop. On the last turn m + 1 equals the box count, which is the spare
    // slot.
    const Rect& prev = RectsBoxes[m];
    RectsBoxes[m + 1] = ImageRect(W / 2 - At(WidthBoxes, m + 1) / 2, Trunc(prev.y) + Trunc(prev.height),
                                  At(WidthBoxes, m + 1), At(HeightBoxes, m + 1));
    // Box 0 is centred on the screen: at height 600 a box 100 high starts at 300 - 50 = 250, and
    // box 1 starts at 350 once that has settled.
    if (m == 0)
      RectsBoxes[0] = ImageRect(W / 2 - At(WidthBoxes, 0) / 2, H / 2 - At(HeightBoxes, 0) / 2, At(WidthBoxes, 0),
                                At(HeightBoxes, 0));
  }
}

void GUIThingsMenu::LayoutButtons(int W, int H, int buttons) {
  if (UseCustomPosition) {
    for (int m = 0; m < buttons; ++m)
      RectsOfButtons[m] = ImageRect(At(xPos, m), At(yPos, m), At(width, m), At(height, m));
    return;
  }
  if (buttons == 0) return;
  const auto w = [&](int k) { return At(width, k); };
  const auto h = [&](int k) { return At(height, k); };
  const auto px = [&](int k) { return At(PlusX, k); };
  const auto py = [&](int k) { return At(PlusY, k); };
  std::vector<Rect>& R = RectsOfButtons;
  switch (opt) {
    case Option::Center:
      // Like the boxes: button k+1 follows button k before button 0 moves.
      for (int k = 0; k < buttons; ++k) {
        // PlusY accumulates, since each button starts from the bottom of the shifted one before
        // it; PlusX moves only its own button. On the last turn this fills the spare slot, with
        // zero sizes if the arrays end there.
        R[k + 1] = ImageRect(W / 2 - w(k + 1) / 2 + px(k + 1), Trunc(R[k].y) + Trunc(R[k].height) + py(k + 1), w(k + 1),
                             h(k + 1));
        // The column starts near the upper quarter: at height 600 a button 40 high gets 150 - 10 =
        // 140, and button 1 follows at 180 plus its own PlusY.
        if (k == 0) R[0] = ImageRect(W / 2 - w(0) / 2 + px(0), H / 4 - h(0) / 4 + py(0), w(0), h(0));
      }
      return;
    case Option::UpperRightCorner:
    case Option::UpperLeftCorner: {
      const bool right = opt == Option::UpperRightCorner;
      // Here button 0 is placed first, so the whole column is right within a single pass, unlike
      // the centred one. The right-hand variant aligns each button's own right edge with the
      // screen, even when widths differ.
      R[0] = ImageRect((right ? W - w(0) : 0) + px(0), py(0) + 30, w(0), h(0));
      for (int k = 1; k < buttons; ++k)
        R[k] =
            ImageRect((right ? W - w(k) : 0) + px(k), Trunc(R[k - 1].y) + Trunc(R[k - 1].height) + py(k), w(k), h(k));
      return;
    }
    case Option::BottomRightCorner:
    case Option::BottomLeftCorner: {
      const bool right = opt == Option::BottomRightCorner;
      // The bottom columns grow upwards, with button 0 lowest. At height 600 with buttons 40 high
      // and no offsets, the tops are 560, 520 and 480.
      R[0] = ImageRect((right ? W - w(0) : 0) + px(0), H - h(0) + py(0), w(0), h(0));
      for (int k = 1; k < buttons; ++k)
        R[k] = Rect(static_cast<float>((right ? W - w(k) : 0) + px(k)), R[k - 1].y - h(k) + py(k),
                    static_cast<float>(w(k)), static_cast<float>(h(k)));
      return;
    }
  }
}

void GUIThingsMenu::Press(int m) {
  // A button with no btnDo entry loads a level, and a missing SceneNumbers entry reads as build
  // index 0.
  switch (At(btnDo, m, ListOfDo::ChangeLevel)) {
    case ListOfDo::ChangeLevel:
      scenes().LoadScene(At(SceneNumbers, m));
      break;
    case ListOfDo::ExitApplication:
      ApplicationOf(world()).Quit();
      break;
    case ListOfDo::ChangePage:
      // OnGUI works from a copy of the page taken before its button loop, so changing it here does
      // not disturb the pass in progress.
      CurPage = At(changebtnpage, m);
      break;
    case ListOfDo::ChangeQuality:
      QualitySettings::Of(world()).SetQualityLevel(At(qualitynum, m), true);
      break;
  }
  // The sound is independent of the action and is requested after it. It plays at the menu
  // object's own position, and a missing clip is skipped.
  if (At<bool>(IsPlaySound, m)) {
    if (AudioClip* clip = At(PlaySound, m).Get()) AudioSource::PlayClipAtPoint(world(), clip, transform()->position());
  }
}

// Where picture m was last drawn, for the inspector and the dump.
void GUIThingsMenu::Keep(int m, const Rect& r) {
  // RectsOfTextures is never grown here, so a picture beyond its end is still drawn but its place
  // is not recorded.
  if (m < static_cast<int>(RectsOfTextures.size())) RectsOfTextures[m] = r;
}

void GUIThingsMenu::DrawPictures(int buttons) {
  const int count = std::clamp(TextureCount, 0, static_cast<int>(Textures.size()));
  if (count != TextureCount) WarnCount("TextureCount", TextureCount, count);
  for (int m = 0; m < count; ++m) {
    Texture2D* picture = Textures[m].Get();
    const int w = At(WidthTexture, m), h = At(HeightTexture, m);
    if (UseCustomPositionTexture) {
      const Rect r = ImageRect(At(XpositionTexture, m), At(YpositionTexture, m), w, h);
      Keep(m, r);
      // With custom positions the box is drawn even when the picture is missing, and before the
      // picture so that it stays behind it. Pictures placed next to a button skip both when there
      // is no texture.
      if (At<bool>(UseBoxBehind, m)) GUI::Box(r, GUIContent());
      if (picture) GUI::DrawTexture(r, picture);
      continue;
    }
    if (!picture) continue;
    // Counted from 1; a number that names no button places nothing.
    const int near = At(NearButtonTextureNum, m) - 1;
    // An entry of 3 means button index 2. The default 0 becomes -1 and is skipped here, as is a
    // number past the buttons in use.
    if (near < 0 || near >= buttons) continue;
    const Rect& b = RectsOfButtons[near];
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    Rect r;
    switch (At(nearbtnplacement, m, TextureNearButtonPlacement::Left)) {
      case TextureNearButtonPlacement::Left:
        // The picture lines up with the button's top left corner along the free axis. For a button
        // at x 300 and 200 wide, a picture 32 wide goes to 268 on the left or 500 on the right.
        r = Rect(b.x - fw, b.y, fw, fh);
        break;
      case TextureNearButtonPlacement::Right:
        r = Rect(b.x + b.width, b.y, fw, fh);
        break;
      case TextureNearButtonPlacement::Up:
        r = Rect(b.x, b.y - fh, fw, fh);
        break;
      case TextureNearButtonPlacement::Down:
        r = Rect(b.x, b.y + b.height, fw, fh);
        break;
      case TextureNearButtonPlacement::Inside:
        // The picture is stretched over the whole button; its own width and height are ignored.
        r = b;
        break;
    }
    Keep(m, r);
    if (At<bool>(UseBoxBehind, m)) GUI::Box(r, GUIContent());
    GUI::DrawTexture(r, picture);
  }
}

void GUIThingsMenu::DrawPreview(int W, int H, int buttons) {
  const int wp = widthPreviewTexture, hp = heightPreviewTexture;
  int x = 0, y = 0;
  switch (previewplacement) {
    case PreviewTexturePlacement::LeftSide:
      x = 0, y = H / 2 - hp / 2;
      break;
    case PreviewTexturePlacement::RightSide:
      x = W - wp, y = H / 2 - hp / 2;
      break;
    case PreviewTexturePlacement::MiddleOfTheTop:
      x = W / 2 - wp / 2, y = 0;
      break;
    case PreviewTexturePlacement::MidBottom:
      x = W / 2 - wp / 2, y = H - hp;
      break;
    case PreviewTexturePlacement::UpperRightCorner:
      x = W - wp, y = 0;
      break;
    case PreviewTexturePlacement::UpperLeftCorner:
      x = 0, y = 0;
      break;
    case PreviewTexturePlacement::BottomRightCorner:
      x = W - wp, y = H - hp;
      break;
    case PreviewTexturePlacement::BottomLeftCorner:
      x = 0, y = H - hp;
      break;
    case PreviewTexturePlacement::AboveTheHighestButton: {
      // Over every button, on every page.
      float left = 100000, right = -100000, top = 100000;
      for (int m = 0; m < buttons; ++m) {
        const Rect& b = RectsOfButtons[m];
        left = std::min(left, b.x);
        right = std::max(right, b.x + b.width);
        top = std::min(top, b.y);
      }
      // Centred on the span of all the buttons, with a gap of 30 above the highest. For buttons
      // from x 300 to 500 with top 140, a 100 by 50 picture lands at 350, 60. With no buttons, top
      // stays at 100000 and the picture falls far below the screen.
      x = Trunc(left + right) / 2 - wp / 2;
      y = Trunc(top) - 30 - hp;
      break;
    }
  }
  // Recorded even when there is no texture, so previewRect() reports the place either way.
  previewRect_ = ImageRect(x, y, wp, hp);
  if (Texture2D* picture = previewtexture.Get()) GUI::DrawTexture(previewRect_, picture);
}

void GUIThingsMenu::OnGUI() {
  // The skin is shared by everything drawn through GUI, so it is remembered here and put back at
  // the end.
  GUISkin* previousSkin = GUI::skin;
  if (GUISkin* skin = guiSkin.Get()) GUI::skin = skin;
  const Screen& screen = Screen::Of(world());
  const int W = screen.width(), H = screen.height();
  // Both counts must come before the layouts, which index the rectangle lists without checking and
  // rely on the slots these calls add.
  const int buttons = ButtonCount();
  const int boxes = BoxCount();

  // Boxes go first, so a frame around the buttons uses where the buttons stood in the previous
  // pass and follows a move one pass late.
  LayoutBoxes(W, H, boxes, buttons);
  LayoutButtons(W, H, buttons);

  // The alpha comes from TintAlpha; the one stored in ColorText is not used.
  GUI::color = Color(ColorText.r, ColorText.g, ColorText.b, TintAlpha());
  if (UseCustomPosBox || boxopt != BoxOption::AboveTheAllComponents) {
    for (int m = 0; m < boxes; ++m) GUI::Box(RectsBoxes[m], GUIContent(At(textOfBoxes, m)));
  } else if (maxX >= minX) {  // a page without buttons has nothing to frame
    // The frame leaves 5 at each side, 30 above for the title and 10 below. Buttons spanning 300
    // to 500 and 200 to 400 give a box at 295, 170 that is 210 wide and 240 high.
    GUI::Box(ImageRect(minX - 5, minY - 30, maxX - minX + 10, maxY - minY + 40), GUIContent(At(boxName, CurPage)));
  }
  // A page change shows from the next pass; this one finishes the old page.
  const int page = CurPage;
  for (int m = 0; m < buttons; ++m) {
    if (At(startbtnpage, m) != page) continue;
    if (GUI::Button(RectsOfButtons[m], GUIContent(At(labelsOfButtons, m)))) Press(m);
  }
  // The tint covers boxes and buttons only; pictures and the preview are drawn in their own
  // colours.
  GUI::color = Color::white;

  DrawPictures(buttons);
  if (UsePreviewTexture) DrawPreview(W, H, buttons);
  // Other menus drawing after this one keep their own look.
  GUI::skin = previousSkin;
}

void RegisterGUIThingsMenu(Registry& r) {
  r.Enum<GUIThingsMenu::Option>();
  r.Enum<GUIThingsMenu::BoxOption>();
  r.Enum<GUIThingsMenu::ListOfDo>();
  r.Enum<GUIThingsMenu::TexturePlacement>();
  r.Enum<GUIThingsMenu::TextureNearButtonPlacement>();
  r.Enum<GUIThingsMenu::PreviewTexturePlacement>();
  using G = GUIThingsMenu;
  // The strings are the names the fields are known by outside the class, and they need not match
  // the members: previewRect_ is registered as previewRect. The friend declaration in the class is
  // what lets this function reach that private member.
  r.Class<G, Behaviour>("GUIThingsMenu")
      .Field("guiSkin", &G::guiSkin)
      .Field("ColorText", &G::ColorText)
      .Field("UseColorText", &G::UseColorText)
      .Field("Transparency", &G::Transparency)
      .Field("UseTransparancy", &G::UseTransparancy)
      .Field("xPos", &G::xPos)
      .Field("yPos", &G::yPos)
      .Field("width", &G::width)
      .Field("height", &G::height)
      .Field("PlusX", &G::PlusX)
      .Field("PlusY", &G::PlusY)
      .RunTime("RectsOfButtons", &G::RectsOfButtons)
      .Field("UseDefaultSettings", &G::UseDefaultSettings)
      .Field("UseCustomSettings", &G::UseCustomSettings)
      .Field("UseCustomPosition", &G::UseCustomPosition)
      .Field("UseCustomPlusPositions", &G::UseCustomPlusPositions)
      .Field("labelsOfButtons", &G::labelsOfButtons)
      .Field("CurButtons", &G::CurButtons)
      .Field("OnHoverBtn", &G::OnHoverBtn)
      .Field("SceneNumbers", &G::SceneNumbers)
      .Field("IsPlaySound", &G::IsPlaySound)
      .Field("PlaySound", &G::PlaySound)
      .Field("startbtnpage", &G::startbtnpage)
      .Field("changebtnpage", &G::changebtnpage)
      .Field("qualitynum", &G::qualitynum)
      .RunTime("CurPage", &G::CurPage)
      .RunTime("RectsOfTextures", &G::RectsOfTextures)
      .Field("TextureCount", &G::TextureCount)
      .Field("Textures", &G::Textures)
      .Field("UseCustomPositionTexture", &G::UseCustomPositionTexture)
      .Field("XpositionTexture", &G::XpositionTexture)
      .Field("YpositionTexture", &G::YpositionTexture)
      .Field("WidthTexture", &G::WidthTexture)
      .Field("HeightTexture", &G::HeightTexture)
      .Field("UseBoxBehind", &G::UseBoxBehind)
      .Field("opt", &G::opt)
      .Field("boxopt", &G::boxopt)
      .Field("btnDo", &G::btnDo)
      .Field("textureplacement", &G::textureplacement)
      .Field("NearButtonTextureNum", &G::NearButtonTextureNum)
      .Field("nearbtnplacement", &G::nearbtnplacement)
      .Field("previewplacement", &G::previewplacement)
      .Field("previewtexture", &G::previewtexture)
      .Field("UsePreviewTexture_Interface", &G::UsePreviewTexture_Interface)
      .Field("UsePreviewTexture", &G::UsePreviewTexture)
      .Field("widthPreviewTexture", &G::widthPreviewTexture)
      .Field("heightPreviewTexture", &G::heightPreviewTexture)
      .Field("CurBoxes", &G::CurBoxes)
      .RunTime("RectsBoxes", &G::RectsBoxes)
      .Field("XposBoxes", &G::XposBoxes)
      .Field("YposBoxes", &G::YposBoxes)
      .Field("WidthBoxes", &G::WidthBoxes)
      .Field("HeightBoxes", &G::HeightBoxes)
      .Field("textOfBoxes", &G::textOfBoxes)
      .Field("UseCustomPosBox", &G::UseCustomPosBox)
      .RunTime("minX", &G::minX)
      .RunTime("minY", &G::minY)
      .RunTime("maxY", &G::maxY)
      .RunTime("maxX", &G::maxX)
      .RunTime("AllWidth", &G::AllWidth)
      .RunTime("AllHeight", &G::AllHeight)
      .Field("boxName", &G::boxName)
      .RunTime("_transparency", &G::_transparency)
      .Field("UseStartAnimation", &G::UseStartAnimation)
      .Field("speedAnimation", &G::speedAnimation)
      .Field("StartAnim_Interface", &G::StartAnim_Interface)
      .RunTime("previewRect", &G::previewRect_);
}
