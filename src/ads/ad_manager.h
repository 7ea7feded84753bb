#pragma once
// When interstitials show, and from which ad unit. The scheduler asks for one when it
// starts and again 5 s later, then on a random 60–90 s timer while the game is playing;
// level scenes call its start, win and loss operations, each with its own unit. The
// rotator holds the units: middle units picked at random (never the same twice running)
// and one each for level start, win and loss. Both sit on the ad controller's object in
// the title scene, so they survive loads with it.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"
#include "platform/reflect/enum_names.h"

class AdController;
class Registry;

enum class GameState { Wait = 0, Playing = 1, End = 2 };
GAME_ENUM_NAMES(GameState, Wait, Playing, End)

class AdDataRotator : public Behaviour {
 public:
  std::vector<std::string> interRotatedData;
  std::string levelStartInter;
  std::string levelWinInter;
  std::string levelLooseInter;
  int lastIndex = 0;

  void Start() override { lastIndex = 0; }

  // The next middle unit (never the last index twice running); empty when there is none.
  std::string getMiddleInterData();
  std::string getLevelStartInter() const { return levelStartInter; }
  std::string getLevelWinInter() const { return levelWinInter; }
  std::string getLevelLooseInter() const { return levelLooseInter; }
  int randomIndex(int start, int end);
};

class AdManager : public Behaviour {
 public:
  Ref<AdDataRotator> adRotator;
  Ref<AdController> adController;
  bool useTimedAds = false;
  Vector2 adsClamp;
  float offset = 0;
  float lastTimeAdsShown = 0;
  GameState currentGameState = GameState::Wait;

  void Awake() override;
  void Start() override;
  void Update() override;

  static AdManager* Instance(World& world);

  void startPlay() { currentGameState = GameState::Playing; }
  void endPlaying() { currentGameState = GameState::End; }
  bool isPlaying() const { return currentGameState == GameState::Playing; }
  void showMidInterAd();
  void showLevelStartInter();
  void showLevelWinInter();
  void showLevelLooseInter();
  std::string getMiddleInterData();
  std::string getLevelStartInterData();
  std::string getLevelWinInterData();
  std::string getLevelLooseInterData();
  void firstGameInvoke();

 private:
  friend void RegisterAdManager(Registry& r);
  bool removed_ = false;

  float RunningTime() const;
  void ShowAndRotate();
  void ShowLevelUnit(const std::string& unit);
  void UseMiddleUnit();
};

void RegisterAdManager(Registry& r);
