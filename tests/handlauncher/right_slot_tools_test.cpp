// Only the tool selected in the right slot is drawn.

#include "handlauncher/right_slot_tools.h"

#include "launcher_rig.h"

namespace {

// Checks which right-hand tool is drawn by giving each tool a renderer and reading its enabled
// flag after key taps. The fixture wires a RightSlotTools to the launcher and three tool objects,
// then steps once so each test begins with the components running. The flare slot also holds an
// icon that is inactive during wiring, which covers a renderer that could not be seen at start.
class SlotTools : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    purpleModel = Child("PurpleModel", purpleHand)->AddComponent<MeshRenderer>();
    flareModel = Child("FlareModel", flareSlot)->AddComponent<MeshRenderer>();
    GameObject* icon = Child("Icon", flareSlot);
    iconModel = icon->AddComponent<MeshRenderer>();
    icon->SetActive(false);  // shown later, as the reloading icon is
    tools = Child("Tools", player)->AddComponent<RightSlotTools>();
    tools->launcher = kit;
    tools->greenTool = greenHand;
    tools->purpleTool = purpleHand;
    tools->flareTool = flareSlot;
    tw->Step();
  }
  MeshRenderer *purpleModel = nullptr, *flareModel = nullptr, *iconModel = nullptr;
  RightSlotTools* tools = nullptr;
};

TEST_F(SlotTools, EachToolKeyShowsItsToolAlone) {
  struct Case {
    KeyCode key;
    bool green, purple, flare;
  };
  // One world serves all the cases, so each starts from the tool the previous one left selected.
  // None taps nothing and checks the starting selection.
  for (Case c : {Case{KeyCode::None, true, false, false}, Case{KeyCode::Alpha2, false, true, false},
                 Case{KeyCode::Alpha3, false, false, true}, Case{KeyCode::Alpha1, true, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.key));
    if (c.key != KeyCode::None) KeyTap(c.key);
    EXPECT_EQ(greenRenderer->enabled(), c.green);
    EXPECT_EQ(purpleModel->enabled(), c.purple);
    EXPECT_EQ(flareModel->enabled(), c.flare);
    EXPECT_EQ(iconModel->enabled(), c.flare) << "a part switched on later hides with its tool";
  }
}

TEST_F(SlotTools, AMissingToolIsLeftOut) {
  // Cleared before Start is called by hand, so the component starts up with the gap.
  tools->flareTool = nullptr;
  tools->Start();
  KeyTap(KeyCode::Alpha3);
  EXPECT_FALSE(greenRenderer->enabled());
  EXPECT_FALSE(purpleModel->enabled());
}

}  // namespace
