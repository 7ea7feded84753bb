// The battery socket: what it takes, what it ignores, and the gate it opens.

#include "handlauncher/battery_socket.h"

#include "launcher_rig.h"

namespace {

class Socket : public LauncherTest {
 protected:
  // The trigger is a unit cube centred at y 1, so it spans y 0.5 to 1.5. The gate starts at (7, 1,
  // 5), and the offset of 2 up gives the open position (7, 3, 5) that the first test expects.
  void SetUp() override {
    LauncherTest::SetUp();
    GameObject* s = tw->Create("Socket");
    s->transform()->SetPosition(Vector3(5, 1, 5));
    auto* box = s->AddComponent<BoxCollider>();
    box->SetSize(Vector3(1, 1, 1));
    box->SetIsTrigger(true);
    mount = Child("Mount", s, {0, 0.2f, 0.3f});
    gate = tw->Create("Gate");
    gate->transform()->SetPosition(Vector3(7, 1, 5));
    socket = s->AddComponent<BatterySocket>();
    // A bit mask, so the layer number is shifted into its bit.
    socket->batteryLayers = 1 << kBatteryLayer;
    socket->mount = mount->transform();
    socket->door = gate->transform();
    socket->openOffset = Vector3(0, 2, 0);
    socket->openSpeed = 4;
    socket->onPowered.AddListener([this] { ++fired; });
    Settle();
  }
  // A small body dropped into the socket from above.
  GameObject* Drop(const std::string& name, int layer, bool kinematic) {
    GameObject* b = tw->Create(name);
    b->layer = layer;
    b->transform()->SetPosition(Vector3(5, 2.2f, 5));
    b->AddComponent<BoxCollider>()->SetSize(Vector3(0.2f, 0.3f, 0.2f));
    auto* rb = b->AddComponent<Rigidbody>();
    rb->SetIsKinematic(kinematic);
    // Gravity does not move a kinematic body, so it would hang at y 2.2, above the trigger's top
    // at 1.5; it is placed at the centre instead.
    if (kinematic) b->transform()->SetPosition(Vector3(5, 1, 5));  // carried straight in
    return b;
  }

  BatterySocket* socket = nullptr;
  GameObject* mount = nullptr;
  GameObject* gate = nullptr;
  int fired = 0;
};

TEST_F(Socket, ALooseBatterySeatsOnTheMountAndOpensTheGateOnce) {
  GameObject* b = Drop("Battery", kBatteryLayer, false);
  tw->StepSeconds(1.0);
  ASSERT_TRUE(socket->isPowered());
  EXPECT_EQ(socket->heldBattery(), b);
  EXPECT_EQ(b->transform()->parent(), mount->transform());
  EXPECT_VEC_NEAR(b->transform()->position(), mount->transform()->position(), 1e-5);
  EXPECT_TRUE(b->GetComponent<Rigidbody>()->isKinematic()) << "it stays seated";
  EXPECT_EQ(fired, 1);
  EXPECT_VEC_NEAR(gate->transform()->position(), Vector3(7, 3, 5), 1e-5);

  // Falls through the same trigger while the first battery is seated: the held battery, the
  // second's missing parent and the count of 1 show that it changed nothing.
  GameObject* second = Drop("Second", kBatteryLayer, false);
  tw->StepSeconds(1.0);
  EXPECT_EQ(socket->heldBattery(), b);
  EXPECT_EQ(second->transform()->parent(), nullptr);
  EXPECT_EQ(fired, 1);
}

TEST_F(Socket, CarriedBatteriesAndOtherThingsAreIgnored) {
  struct Case {
    const char* name;
    int layer;
    bool kinematic;
  };
  // Each case breaks one condition: the crate is loose but on another layer, the carried battery
  // has the right layer but is kinematic.
  for (Case c : {Case{"a crate", kCrateLayer, false}, Case{"a carried battery", kBatteryLayer, true}}) {
    // Builds the socket and gate again for each case. The fired count is not reset here, so it
    // carries over, which works because both cases expect 0.
    SetUp();
    SCOPED_TRACE(c.name);
    GameObject* thing = Drop("Thing", c.layer, c.kinematic);
    tw->StepSeconds(1.0);
    EXPECT_FALSE(socket->isPowered());
    EXPECT_EQ(thing->transform()->parent(), nullptr);
    EXPECT_EQ(fired, 0);
    EXPECT_VEC_NEAR(gate->transform()->position(), Vector3(7, 1, 5), 1e-6);
  }
}

}  // namespace
