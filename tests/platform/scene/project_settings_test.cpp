/*
 * Feeds ProjectSettings::Load small JSON documents and checks both the values it keeps and the
 * lines it puts in a Log. The parameterised cases carry one kind of bad setting each and are
 * compared with settings that never saw a document. The plain tests cover good values, the ends of
 * the fixed step's range, over-deep nesting and the campaign list. Each test passes its own Log,
 * so a line found there comes from that test's loads.
 */
#include "platform/scene/project_settings.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace {

// One bad setting. The name becomes part of the test's name, so it may hold only letters, digits
// and underscores and must be unique; logged is a piece of the expected line, not the whole of it.
struct ProjectCase {
  const char* name;
  const char* json;
  const char* logged;
};

class ProjectValues : public ::testing::TestWithParam<ProjectCase> {};

// Each bad value is logged with its key and leaves the default in place.
TEST_P(ProjectValues, AreLoggedAndTheDefaultsKept) {
  Log log;
  log.echo = false;
  ProjectSettings settings;
  // Never loaded, so it holds the starting values; comparing with it keeps the test right when a
  // default changes.
  const ProjectSettings defaults;
  settings.Load(nlohmann::json::parse(GetParam().json), log);
  EXPECT_TRUE(log.Contains(GetParam().logged)) << GetParam().name;
  EXPECT_EQ(settings.layers, defaults.layers);
  EXPECT_FLOAT_EQ(settings.fixedDeltaTime, defaults.fixedDeltaTime);
  EXPECT_EQ(settings.defaultQuality, defaults.defaultQuality);
  EXPECT_EQ(settings.scenes, defaults.scenes);
  EXPECT_TRUE(settings.navigation.is_object());
  // A level with bad values stays usable: in quality_value_types "yes" and 1e9 must leave shadows
  // false and textureLimit 0. With no levels this loop checks nothing.
  for (const auto& level : settings.quality) {
    EXPECT_EQ(level.textureLimit, 0);
    EXPECT_FALSE(level.shadows);
  }
}

// The texts are all valid JSON, since parse would throw otherwise; only their meaning is wrong.
// layer_key_padded holds two bad keys but names just "layers.07"; that "+3" is refused as well
// shows in the unchanged layers.
INSTANTIATE_TEST_SUITE_P(
    Project, ProjectValues,
    ::testing::Values(
        ProjectCase{"layer_key_exponent", R"({"layers": {"1e2": "Hundred"}})", "layers.1e2"},
        ProjectCase{"layer_key_padded", R"({"layers": {"07": "Seven", "+3": "Three"}})", "layers.07"},
        ProjectCase{"layer_key_huge", R"({"layers": {"99999999999": "Big"}})", "layers.99999999999"},
        ProjectCase{"fixed_step_tiny", R"({"fixedDeltaTime": 1e-10})", "fixedDeltaTime"},
        ProjectCase{"fixed_step_huge", R"({"fixedDeltaTime": 1e30})", "fixedDeltaTime"},
        ProjectCase{"fixed_step_text", R"({"fixedDeltaTime": "0.02"})", "fixedDeltaTime"},
        ProjectCase{"default_quality_past_levels", R"({"quality": [{"name": "Low"}], "defaultQuality": 1000})",
                    "defaultQuality"},
        ProjectCase{"default_quality_text", R"({"defaultQuality": "High"})", "defaultQuality"},
        ProjectCase{"quality_value_types", R"({"quality": [{"name": "Low", "shadows": "yes", "textureLimit": 1e9}]})",
                    "quality.Low.shadows"},
        ProjectCase{"quality_not_list", R"({"quality": {"name": "Low"}})", "quality: expected a list"},
        ProjectCase{"scenes_not_list", R"({"scenes": "scenes/A.scene.json"})", "scenes: expected a list"},
        ProjectCase{"matrix_not_list", R"({"collisionMatrix": {"a": 1}})", "collisionMatrix: expected a list"},
        ProjectCase{"navigation_not_object", R"({"navigation": [1, 2]})", "navigation: expected an object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Project, GoodValuesAreReadAndTooDeepFilesRefused) {
  Log log;
  log.echo = false;
  ProjectSettings settings;
  settings.Load(nlohmann::json::parse(R"({"layers": {"8": "Player", "31": "Last"}, "fixedDeltaTime": 0.01,
      "quality": [{"name": "Low", "textureLimit": 2}, {"name": "High", "shadows": true, "msaa": 4}],
      "defaultQuality": 0, "scenes": ["scenes/A.scene.json"], "collisionMatrix": [["Player", "Last", false]]})"),
                log);
  EXPECT_EQ(settings.NameToLayer("Player"), 8);
  EXPECT_EQ(settings.NameToLayer("Last"), 31);
  EXPECT_FLOAT_EQ(settings.fixedDeltaTime, 0.01f);
  ASSERT_EQ(settings.quality.size(), 2u);
  EXPECT_EQ(settings.quality[0].textureLimit, 2);
  EXPECT_TRUE(settings.quality[1].shadows);
  EXPECT_EQ(settings.defaultQuality, 0);
  EXPECT_EQ(settings.scenes, std::vector<std::string>{"scenes/A.scene.json"});
  // The matrix names the pair once, Player then Last, yet it must hold in both orders. A pair it
  // does not name, such as 8 with itself, still collides.
  EXPECT_FALSE(settings.LayersCollide(8, 31));
  EXPECT_FALSE(settings.LayersCollide(31, 8));
  EXPECT_TRUE(settings.LayersCollide(8, 8));
  EXPECT_TRUE(log.lines().empty());
  // The ends of the fixed step's range are allowed.
  for (float step : {0.001f, 1.0f}) {
    ProjectSettings edge;
    edge.Load(nlohmann::json{{"fixedDeltaTime", step}}, log);
    EXPECT_FLOAT_EQ(edge.fixedDeltaTime, step);
  }
  EXPECT_TRUE(log.lines().empty());

  // Each turn wraps the value in one more array, so the number 1 ends up inside 500 of them.
  nlohmann::json deep = 1;
  for (int i = 0; i < 500; ++i) deep = nlohmann::json::array({deep});
  ProjectSettings refused;
  refused.Load(nlohmann::json{{"scenes", deep}}, log);
  EXPECT_TRUE(log.Contains("nested deeper"));
  // An empty raw shows that the document was refused whole, not read in part.
  EXPECT_TRUE(refused.raw.empty());
}

}  // namespace

// The campaign keeps its order and takes only scenes of the build list, each once.
TEST(Project, CampaignListsBuildScenesInOrderOnce) {
  Log log;
  log.echo = false;
  ProjectSettings settings;
  // Of the six entries "b" and "a" stay, in campaign order, though the build list has b before a
  // only by chance of this data. "missing" names no scene, the second "b" is a repeat and 3 is not
  // a text.
  settings.Load(nlohmann::json::parse(R"({"scenes": ["scenes/Title.scene.json", "scenes/b.scene.json",
                                                      "scenes/a.scene.json"],
                                          "campaign": ["b", "missing", "a", "b", 3, ""]})"),
                log);
  EXPECT_EQ(settings.campaign, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(settings.CampaignNumber("b"), 1);
  EXPECT_EQ(settings.CampaignNumber("a"), 2);
  // Numbers start at 1, so 0 is free to mean a scene outside the campaign, even one in the build
  // list like Title.
  EXPECT_EQ(settings.CampaignNumber("Title"), 0);
  EXPECT_TRUE(log.Contains("campaign: no scene of the build list is named \"missing\""));
  EXPECT_TRUE(log.Contains("campaign: listed twice: \"b\""));
  EXPECT_TRUE(log.Contains("campaign: expected a scene name, got 3"));
}
