#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <pv5controller/tree/sign_tree.h>

namespace pv5controller {
namespace {

using testing::ElementsAre;

nusa::ModsConfigured tree_with_misplaced_nodes() {
  nusa::ModsConfigured tree;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(R"(
    modsConfigured { server { uuid: "server"
      children { display { uuid: "under-server" } }
      children { client { uuid: "client"
        children { display { uuid: "radio" children {} children { module { uuid: "m1" } } } } } } } }
    modsConfigured { client { uuid: "top-client" children { display { uuid: "stray" } } } }
    modsConfigured { direct { uuid: "direct" children { display { uuid: "wired" } } } })",
                                                            &tree));
  return tree;
}

std::vector<std::string> uuids(const auto& places) {
  std::vector<std::string> result;
  for (const auto& place : places) result.push_back(uuid_of(*place.node));
  return result;
}

TEST(SignTree, MisplacedNodesAreReachedOnlyOnRequest) {
  const auto tree = tree_with_misplaced_nodes();
  EXPECT_THAT(uuids(walk_tree(tree.modsconfigured())),
              ElementsAre("server", "client", "radio", "m1", "direct", "wired"));
  EXPECT_THAT(uuids(displays_in(tree.modsconfigured(), Reach::every_node)),
              ElementsAre("under-server", "radio", "stray", "wired"));
}

TEST(SignTree, PlaceLeadsToItsAncestorsAndWalkingChangesNothing) {
  auto tree = tree_with_misplaced_nodes();
  const auto place =
      find_place(modules_in(*tree.mutable_modsconfigured(), Reach::every_node), "m1").value();
  EXPECT_EQ(tree.DebugString(), tree_with_misplaced_nodes().DebugString());
  EXPECT_EQ(place.position, 1);
  EXPECT_THAT(modules_of(*place.display), ElementsAre(place.module));

  ASSERT_EQ(place.ancestors.size(), 3U);
  set_status_of(*place.ancestors[1], nusa::comm_error);
  EXPECT_EQ(place.client->status(), nusa::comm_error);
  EXPECT_EQ(status_of(*place.ancestors[0]), nusa::unused);
}

TEST(SignTree, DisplayIsFoundWithItsNetwork) {
  auto tree = tree_with_misplaced_nodes();
  const auto radio = get_display_by_uuid(&tree, "radio");
  ASSERT_TRUE(radio.display && radio.server && radio.client && !radio.direct);
  EXPECT_EQ(radio.network_index, 1);

  const auto wired = get_display_by_uuid(&tree, "wired");
  ASSERT_TRUE(wired.display && wired.direct && !wired.server);
  EXPECT_EQ(wired.network_index, -1);

  EXPECT_EQ(get_display_by_uuid(&tree, "stray").display, nullptr);
  EXPECT_EQ(get_display_by_uuid(&tree, "client").display, nullptr);
}

}  // namespace
}  // namespace pv5controller
