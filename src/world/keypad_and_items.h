#pragma once
// Puzzle pieces that gate the way: the number pad that opens its door, the key the
// player's reach volume can take, the prize card and the machine that swaps it for a
// pass, the cassette volume that plays a video for a while, and objects that ride along
// with a launched hand while it grabs.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Animator;
class Behaviour;
class Collider;
class Registry;
class Text;

class Keypad : public Behaviour {
 public:
  Ref<Text> Ans;
  Ref<Animator> Door;
  std::string Answer = "508173";

  void Start() override;
  void Number(int number);
  void Execute();
  Routine StopDoor();
};

class PickKey : public Behaviour {
 public:
  Ref<GameObject> keyObject;
  Ref<GameObject> keyInventory;
  Ref<GameObject> keyButton;
  Ref<GameObject> keyText;
  bool isReach = false;

  void Start() override;
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;
  void PickTheKey();

 private:
  void ShowPrompt(bool shown);
};

// Volumes that show one object and hide another when the right collider walks in.
class CardSwap : public Behaviour {
 public:
  void OnTriggerEnter(Collider* other) override;

 protected:
  virtual bool Admits(const Collider* other) const = 0;
  virtual GameObject* Shown() const = 0;
  virtual GameObject* Hidden() const = 0;
};

class GetCard : public CardSwap {
 public:
  Ref<GameObject> card;
  Ref<GameObject> prize;

 protected:
  bool Admits(const Collider* other) const override;
  GameObject* Shown() const override { return card.Get(); }
  GameObject* Hidden() const override { return prize.Get(); }
};

class ATMScript : public CardSwap {
 public:
  Ref<GameObject> card;
  Ref<GameObject> pass;

 protected:
  bool Admits(const Collider* other) const override;
  GameObject* Shown() const override { return pass.Get(); }
  GameObject* Hidden() const override { return card.Get(); }
};

class Casset1 : public Behaviour {
 public:
  Ref<GameObject> videoPlayer;
  int timeToStop = 0;

  void Start() override;
  void OnTriggerEnter(Collider* other) override;
};

// The hand is the rope hand's behaviour (class "GrabHands"); only its Grabbing flag is read.
class TakeItem : public Behaviour {
 public:
  Ref<Behaviour> hand;

  void OnTriggerEnter(Collider* other) override;
  void Update() override;
  // A hand that goes away drops what it carried instead of taking it along.
  void OnBeforeDestroy(GameObject* dying) override;

  // Whether the behaviour is a rope hand and holds on to something.
  static bool IsHand(const Behaviour* b);
  static bool Grabbing(const Behaviour* hand);
};

void RegisterKeypadAndItems(Registry& r);
