// Every reference a shipped scene sets may be missing at run time (a deleted object,
// a prefab that lost a child): each scene of the build is played with one of its
// references left empty at a time, and must play on without a crash or an escaping
// exception.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/register_all.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/scene/project_settings.h"
#include "platform/testing/test_world.h"

namespace {

using Json = nlohmann::json;

// Every place in a scene document that holds a reference: {"ref": id} values of
// component fields and prefab overrides, as JSON pointers.
void FindReferences(const Json& node, const Json::json_pointer& at, std::vector<Json::json_pointer>& out) {
  if (node.is_object()) {
    if (node.contains("ref")) {
      out.push_back(at);
      return;
    }
    for (auto it = node.begin(); it != node.end(); ++it) FindReferences(it.value(), at / it.key(), out);
  } else if (node.is_array()) {
    for (size_t i = 0; i < node.size(); ++i) FindReferences(node[i], at / i, out);
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kFrames = 30;  // a second of play: the sanitizer build is many times slower
#else
constexpr int kFrames = 90;  // three seconds of play
#endif

// The class of the component a reference sits in ("" for prefab overrides).
std::string ComponentAt(const Json& scene, const std::string& pointer) {
  size_t object = 0, component = 0;
  if (std::sscanf(pointer.c_str(), "/objects/%zu/components/%zu", &object, &component) != 2) return "";
  return scene["objects"][object]["components"][component].value("component", std::string());
}

std::string SceneName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  return name.substr(0, name.find(".scene.json"));
}

TEST(NullReferences, EveryBuildSceneShrugsOffEachMissingReference) {
  RegisterAllClasses(Registry::Default());
  std::vector<std::string> scenes;
  {
    TestWorld probe(GAME_ASSETS_DIR);
    scenes = probe.world().project().scenes;
  }
  ASSERT_FALSE(scenes.empty());
  int variants = 0;
  for (const std::string& path : scenes) {
    std::ifstream in(std::string(GAME_ASSETS_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    const Json scene = Json::parse(text.str());
    std::vector<Json::json_pointer> refs;
    for (size_t i = 0; i < scene["objects"].size(); ++i) {
      const Json& object = scene["objects"][i];
      const auto base = Json::json_pointer("/objects") / i;
      if (object.contains("components")) FindReferences(object["components"], base / "components", refs);
      if (object.contains("fields")) FindReferences(object["fields"], base / "fields", refs);
    }
    for (const auto& ref : refs) {
      Json variant = scene;
      variant[ref] = nullptr;
      // Each variant plays in a child of its own, so a crash names its reference and
      // the others still run.
      const std::string where = path + " " + ref.to_string();
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        TestWorld tw(GAME_ASSETS_DIR);
        tw.world().log().echo = false;
        tw.dt = 1.0f / 30;
        if (!tw.LoadSceneJson(variant.dump(), SceneName(path))) _exit(3);
        try {
          tw.Step(kFrames);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "%s: %s\n", where.c_str(), e.what());
          _exit(4);
        }
        _exit(0);
      }
      int status = 0;
      waitpid(child, &status, 0);
      const std::string type = ComponentAt(scene, ref.to_string());
      // A sanitizer build stops at the fault with an exit status of its own.
      std::string fault;
      if (WIFSIGNALED(status))
        fault = "killed by signal " + std::to_string(WTERMSIG(status));
      else if (WEXITSTATUS(status) == 3)
        fault = "did not load";
      else if (WEXITSTATUS(status) == 4)
        fault = "an exception escaped";
      else if (WEXITSTATUS(status) != 0)
        fault = "stopped with status " + std::to_string(WEXITSTATUS(status));
      if (!fault.empty()) ADD_FAILURE() << where << " (" << type << "): " << fault;
      ++variants;
    }
  }
  EXPECT_GT(variants, 100);
}

}  // namespace
