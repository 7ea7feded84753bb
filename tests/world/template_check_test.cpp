// --validate's look at what spawners copy.

#include "platform/scene/scene_loader.h"
#include "world_test.h"

namespace {

using TemplateCheck = WorldTest;

// The spawner lists three templates: an active scene object, an inactive one and a prefab file.
// Only the inactive one is a problem, because its copies would be inactive too.
TEST_F(TemplateCheck, AnInactiveSceneObjectAsATemplateIsReportedAndNothingElse) {
  SceneBuilder b(world(), "scenes/probe.scene.json", true);
  ASSERT_TRUE(b.ParseJson(nlohmann::json::parse(R"({"objects": [
    {"id": 1, "name": "Hidden", "active": false},
    {"id": 2, "name": "Shown"},
    {"id": 3, "name": "Spawner", "components": [
      {"component": "ObjectGenerator", "objectPrefabs": [{"ref": 2}, {"ref": 1}, "world/prefabs/spawned_crate.prefab.json"]},
      {"component": "Collectable", "collectedEffect": {"ref": 1}}]},
    {"id": 4, "name": "Toggler", "components": [
      {"component": "ObjectCustomization", "objectToActivate": {"ref": 1}}]}
  ]})")));
  b.CheckTemplates();
  // One problem comes from ObjectGenerator and one from Collectable, although both point at the
  // same object: the count goes by reference, not by template.
  EXPECT_EQ(b.problems(), 2);  // a SetActive target is not a template
  EXPECT_EQ(tw->LogCount("Spawner: ObjectGenerator.objectPrefabs: the template \"Hidden\" is an inactive scene object"),
            1);
  EXPECT_EQ(tw->LogCount("Spawner: Collectable.collectedEffect: the template \"Hidden\""), 1);
}

}  // namespace
