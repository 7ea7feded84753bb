#pragma once
// When interstitials show, and from which ad unit. The scheduler asks for one when it
// starts and again 5 s later, then on a random 60–90 s timer while the game is playing;
// level scenes call its start, win and loss operations, each with its own unit. The
// rotator holds the units: middle units picked at random (never the same twice running)
// and one each for level start, win and loss. Both sit on the ad controller's object in
// the title scene, so they survive loads with it.
//
// The scheduler follows the game by itself: it reads the campaign's milestones (a level
// started, was completed, the player died) and shows the matching level ad, and it leaves
// the playing state whenever the active scene is not a level (menus, the ending), so
// timed ads only ever interrupt play. A level is a scene of the project's "campaign"
// list, or, in a project without one, a scene with a player in it. Level ads wait a few
// seconds for their unit to load, since each has a unit of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"
#include "platform/reflect/enum_names.h"

class AdController;
struct Scene;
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

  static constexpr float kLevelAdWait = 8;  // seconds a level ad waits for its unit to load
  // A level that starts this soon (real seconds) after a win or loss ad asks for no
  // start ad of its own: the player has just sat through one.
  static constexpr double kLevelAdSpacing = 60;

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
  // A level began: play state, and the level-start ad once per load of the level.
  void LevelStarted();
  // Whether a scene is one the player plays (see the top of this file).
  bool IsLevel(const std::string& sceneName);

 private:
  friend void RegisterAdManager(Registry& r);
  bool removed_ = false;
  uint64_t lastMilestone_ = 0;
  int levelStartHandle_ = -1;  // the scene whose level-start ad was asked for
  double endAdAt_ = -1e9;      // real time of the last win or loss ad asked for

  void SceneChanged(const Scene& scene);
  void FollowTheGame();
  float RunningTime() const;
  void ShowAndRotate();
  void ShowLevelUnit(const std::string& unit);
  void UseMiddleUnit();
};

void RegisterAdManager(Registry& r);
