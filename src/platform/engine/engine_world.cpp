/*
 * Builds the services object behind a World and the factory that creates such Worlds. Construction
 * wires logging, reads the project file, applies its timing and axes, loads preferences and
 * finally creates the scene manager. Afterwards the frame hooks pass work to input, scenes and
 * preferences.
 */
#include "platform/engine/engine_world.h"

#include <nlohmann/json.hpp>

#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/instantiate.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_manager.h"

namespace {

class EngineServices final : public WorldServices {
 public:
  explicit EngineServices(World& world) : world_(world), prefs_(world.options().prefsDir) {
    Log& log = world.log();
    world.assets().SetPrefabBuilder(LoadPrefabTemplate);
    // The callbacks are set before Load below, so problems met while loading reach the log. They
    // hold a reference to the World's log, which must outlive prefs_ and input_.
    prefs_.onError = [&log](const std::string& s) { log.Error(s); };
    prefs_.onWarning = [&log](const std::string& s) { log.Warning(s); };
    prefs_.onInfo = [&log](const std::string& s) { log.Info(s); };
    input_.onWarning = [&log](std::string s) { log.Warning(std::move(s)); };

    // Must come before the timing and axes lines, which copy values out of project_.
    ReadProject(world);
    world.time().fixedDeltaTime = project_.fixedDeltaTime;
    world.time().fixedUnscaledDeltaTime = project_.fixedDeltaTime;
    input_.Configure(project_.axes.empty() ? Input::DefaultAxes() : project_.axes);
    // An empty folder name skips loading.
    if (!world.options().prefsDir.empty()) prefs_.Load();

    scenes_ = std::make_unique<SceneManager>(world);
  }

  Input& input() override { return input_; }
  Prefs& prefs() override { return prefs_; }
  ProjectSettings& project() override { return project_; }
  SceneManager& scenes() override { return *scenes_; }

  void BeginFrame(float realDelta, double realtime) override { input_.BeginFrame(realDelta, realtime); }
  void EndFrame() override { scenes_->ProcessPending(); }
  void Paused() override { prefs_.Save(); }
  // After this scenes() has no object to return, while activeSceneHandle answers 0.
  void Shutdown() override { scenes_.reset(); }

  int activeSceneHandle() const override { return scenes_ ? scenes_->activeSceneHandle() : 0; }
  GameObject* Instantiate(GameObject* original, Transform* parent) override {
    return CloneObjectTree(world_, original, parent);
  }
  int NameToLayer(const std::string& name) const override { return project_.NameToLayer(name); }
  std::string LayerToName(int layer) const override { return project_.LayerToName(layer); }

 private:
  // On a missing, unreadable or malformed file project_ keeps its defaults and startup goes on; a
  // missing file is not logged.
  void ReadProject(World& world) {
    AssetDatabase& assets = world.assets();
    std::string text, error;
    if (!assets.reader().Exists("project.json")) return;
    if (!assets.reader().ReadText("project.json", text, error)) {
      world.log().Error("project.json: " + error);
      return;
    }
    // With exceptions turned off, a syntax error yields a discarded value, tested below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded())
      world.log().Error("project.json: not valid JSON; using default project settings");
    else
      project_.Load(j, world.log());
  }

  World& world_;
  Input input_;
  Prefs prefs_;
  ProjectSettings project_;
  // Declared last, so it is destroyed first, while the other services still exist.
  std::unique_ptr<SceneManager> scenes_;
};

}  // namespace

std::unique_ptr<WorldServices> MakeEngineServices(World& world) { return std::make_unique<EngineServices>(world); }

std::unique_ptr<World> MakeWorld(WorldOptions options) {
  return std::make_unique<World>(std::move(options), &MakeEngineServices);
}
