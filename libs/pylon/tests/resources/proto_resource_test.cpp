#include <sim/storage_seam.h>
#include <tansy/md5.h>
#include <tansy/queue.h>

#include <functional>
#include <future>
#include <vector>

#include "fixtures.h"

namespace pylon {
namespace {

namespace fs = std::filesystem;
using nusa::Dimming;
using tansy::slurp_file;
using OptionalDimming = std::optional<Dimming>;
using sim::storage_seam::set_fault;
using sim::storage_seam::Step;

constexpr auto replace = WritePolicy::CreateOrReplace;

/// The status and the text that the action is refused with.
std::string refusal_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const MessageException& error) {
    return tansy::cat(int{error.status()}, " ", error.what());
  }
  return "not refused";
}

std::string level_of(const OptionalDimming& value) {
  return value ? std::to_string(value->level()) : "none";
}

/// A FileStore whose reads can be made to fail, as they do when descriptors run out.
struct FlakyStore : FileStore {
  using FileStore::FileStore;

  std::optional<std::string> read(std::int64_t revision) const {
    if (failing) throw Exception("unreadable");
    return FileStore::read(revision);
  }

  static inline bool failing = false;
};

class ProtoResourceTest : public testing::Test {
 protected:
  DimmingResource open(Resource::Behavior behaviors = Resource::NoBehavior) {
    const auto record = [this](const OptionalDimming& from, const OptionalDimming& to,
                               const Resource::Params& params) {
      ASSERT_NE(params, nullptr);
      changes_.push_back(level_of(from) + ">" + level_of(to));
    };
    return {dimming_file, behaviors, record, refuse_negative, default_dimming};
  }

  std::vector<std::string> changes_;
};

TEST_F(ProtoResourceTest, MissingFileGetsTheDefaultWithoutAChange) {
  const auto resource = open();
  EXPECT_EQ(slurp_file(dimming_file), json_of(dimming(10)));
  EXPECT_THAT(changes_, ElementsAre());
}

TEST_F(ProtoResourceTest, WithoutADefaultThereIsNoValue) {
  DimmingResource resource(dimming_file, {}, {}, {});
  EXPECT_FALSE(resource.has_value());
  EXPECT_EQ(refusal_of([&] { resource.read(tansy::make_dictionary(), Json); }),
            "404 failed to read /tmp/42/dimming; does not exist");
  EXPECT_EQ(resource.etag(tansy::make_dictionary(), Text).first, "1B2M2Y8AsgTpgAmY7PhCfg==");
  EXPECT_THROW(resource.modify([](Dimming&) {}), Exception);
  EXPECT_EQ(refusal_of([&] {
              resource.write(tansy::make_dictionary(), Json, "{}", WritePolicy::UpdateOnly);
            }),
            "400 failed to write /tmp/42/dimming; asked to update it but it does not exist");
  EXPECT_FALSE(fs::exists(dimming_file));
}

TEST_F(ProtoResourceTest, BadFileFailsTheConstructionAndIsLeftAlone) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"level": )", "corrupt file /tmp/42/dimming; failed to deserialize from json: "},
      {R"({"level": 3, "colour": 1})", "colour"},
      {R"({"level": -1})", "verification failed on /tmp/42/dimming; negative"},
  };
  for (const auto& [content, line] : cases) {
    put_file(dimming_file, content);
    EXPECT_THROW(open(), Exception);
    EXPECT_THAT(logged(), HasSubstr(line));
    EXPECT_EQ(slurp_file(dimming_file), content);
  }
  put_file(dimming_file, cases[1].first);
  EXPECT_EQ(level_of(open(Resource::AcceptUnknownFields).get()), "3");
}

TEST_F(ProtoResourceTest, FileReplacedOnDiskIsServedAndOneThatStopsParsingGivesTheDefault) {
  const auto resource = open();
  put_file(dimming_file, dimming(7).SerializeAsString());
  EXPECT_EQ(level_of(resource.get()), "7");

  put_file(dimming_file, "{ torn");
  EXPECT_EQ(level_of(resource.get()), "10");
  EXPECT_EQ(level_of(resource.get(5)), "none");
  EXPECT_THAT(logged(), HasSubstr("resource: /tmp/42/dimming, caught "));
  EXPECT_EQ(slurp_file(dimming_file), "{ torn");
}

TEST_F(ProtoResourceTest, UnreadableFileIsNeitherEmptyNorTheDefaultAndIsNotOverwritten) {
  using Flaky = ProtoResource<Dimming, FlakyStore>;
  const std::string stored = json_of(dimming(7));
  put_file(dimming_file, stored);
  Flaky resource(dimming_file, {}, {}, default_dimming);

  FlakyStore::failing = true;
  EXPECT_THROW(Flaky(dimming_file, {}, {}, default_dimming), Exception);
  EXPECT_THAT(logged(), HasSubstr("failed to load /tmp/42/dimming; unreadable"));
  EXPECT_EQ(level_of(resource.get()), "none");
  const std::string failure = "500 failed to read /tmp/42/dimming; unreadable";
  EXPECT_EQ(refusal_of([&] { resource.read(tansy::make_dictionary(), Json); }), failure);
  EXPECT_EQ(refusal_of([&] { resource.etag(tansy::make_dictionary(), Json); }), failure);
  EXPECT_EQ(refusal_of([&] { resource.modify([](Dimming&) {}); }), failure);
  resource.set_underlying_format(Proto);
  EXPECT_EQ(slurp_file(dimming_file), stored);

  FlakyStore::failing = false;
  EXPECT_EQ(resource.etag(tansy::make_dictionary(), Json).first, tansy::md5_hash_string(stored));
}

TEST_F(ProtoResourceTest, FileKeepsItsFormatUntilItIsSwitched) {
  put_file(dimming_file, dimming(7).SerializeAsString());
  auto resource = open();
  resource.set(dimming(8));
  EXPECT_EQ(slurp_file(dimming_file), dimming(8).SerializeAsString());
  resource.set_underlying_format(Json);
  EXPECT_EQ(slurp_file(dimming_file), json_of(dimming(8)));
  EXPECT_THAT(changes_, ElementsAre("7>8"));
  EXPECT_THROW(resource.set_underlying_format(Text), Exception);

  block_writes(dimming_file);
  EXPECT_THAT(refusal_of([&] { resource.set_underlying_format(Proto); }), StartsWith("500 "));
  fs::remove_all(dimming_file + "~");
  resource.set(dimming(9));
  EXPECT_EQ(slurp_file(dimming_file), json_of(dimming(9)));
}

TEST_F(ProtoResourceTest, ChangeThatCannotBeWrittenIsRefusedBeforeTheCallbackHearsOfIt) {
  auto resource = open();
  block_writes(dimming_file);
  EXPECT_THAT(refusal_of([&] { resource.set(dimming(3)); }),
              StartsWith("500 error saving resource: Error writing: /tmp/42/dimming; "));
  EXPECT_THAT(changes_, ElementsAre());
  EXPECT_EQ(level_of(resource.get()), "10");

  fs::remove_all(dimming_file + "~");
  resource.set(dimming(3));
  EXPECT_THAT(changes_, ElementsAre("10>3"));
}

TEST_F(ProtoResourceTest, ChangeWhoseRenameFailsIsReportedBackToTheCallback) {
  auto resource = open();
  set_fault(Step::rename, "dimming");
  EXPECT_EQ(refusal_of([&] { resource.set(dimming(3)); }),
            "500 error saving resource: Error writing: /tmp/42/dimming; Input/output error "
            "/tmp/42/dimming");
  EXPECT_THAT(changes_, ElementsAre("10>3", "3>10"));
  EXPECT_EQ(level_of(resource.get()), "10");
  EXPECT_FALSE(fs::exists(dimming_file + "~"));
}

TEST_F(ProtoResourceTest, ChangeWhoseDirectoryCannotBeSyncedStandsAndIsLoggedAsAnError) {
  auto resource = open();
  set_fault(Step::directory_sync, "dimming");
  resource.set(dimming(3));
  EXPECT_THAT(changes_, ElementsAre("10>3"));
  EXPECT_EQ(level_of(resource.get()), "3");
  const auto history = tansy::log_history();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().level, tansy::TraceLevel::error);
  EXPECT_EQ(history.back().text,
            "resource[dimming]: file store; Error writing: /tmp/42/dimming; Input/output error; "
            "the change is made but a power loss may undo it");
}

TEST_F(ProtoResourceTest, ForcedFormatIsJson) {
  put_file(dimming_file, dimming(7).SerializeAsString());
  auto resource = open(Resource::ForceDefaultFormat);
  EXPECT_EQ(slurp_file(dimming_file), json_of(dimming(7)));
  EXPECT_THROW(resource.set_underlying_format(Proto), Exception);
}

TEST_F(ProtoResourceTest, TypedChangesAreReportedEvenWhenNothingDiffers) {
  auto resource = open();
  resource.modify([](Dimming& value) { value.set_level(value.level() + 1); });
  resource.modify([](Dimming&) {});
  EXPECT_THROW(resource.modify([](Dimming& value) {
    value.set_level(99);
    throw std::logic_error("halfway");
  }),
               std::logic_error);
  resource.set(std::nullopt);
  EXPECT_THAT(changes_, ElementsAre("10>11", "11>11", "11>none"));
  EXPECT_FALSE(resource.exists(0));
  EXPECT_EQ(level_of(resource.get()), "10");
}

TEST_F(ProtoResourceTest, ValidatorLearnsWhatIsReplaced) {
  std::vector<std::string> seen;
  const auto validator = [&](const Dimming&, const ProtoParams<Dimming>& about) {
    seen.push_back(tansy::cat(level_of(about.current), " ", about.directory_number, " ",
                              about.is_change, " ", about.provider->full_name()));
  };
  put_file(dimming_file, json_of(dimming(7)));
  DimmingResource(dimming_file, {}, validator, {}).set(dimming(8));
  EXPECT_THAT(seen, ElementsAre("none 42 false resource[dimming]", "7 42 true resource[dimming]"));
}

TEST_F(ProtoResourceTest, ValidatorsExceptionDecidesTheStatus) {
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { throw MessageException(Conflict, "busy"); }, "409 "},
      {[] { throw std::logic_error("busy"); }, "500 "},
      {[] { throw 1; }, "500 "},
  };
  for (const auto& [fail, status] : cases) {
    const auto validator = [&fail](const auto&, const auto&) { fail(); };
    DimmingResource resource(dimming_file, {}, validator, {});
    EXPECT_THAT(refusal_of([&] { resource.set(dimming(1)); }),
                StartsWith(status + "rejected change for /tmp/42/dimming; level: 1 reason: "));
    EXPECT_FALSE(fs::exists(dimming_file));
  }
}

TEST_F(ProtoResourceTest, ExpectedTagIsCheckedAgainInTheRightFormat) {
  auto resource = open();
  const std::string tag = resource.etag(tansy::make_dictionary(), Proto).first;
  const auto expecting = headers_of({{"ETag_", tag}, {"path_", "/dimming"}});
  EXPECT_EQ(refusal_of([&] { resource.write(expecting, Json, "{}", replace); }),
            "412 failed to write /dimming; resource changed since last request");
  EXPECT_EQ(refusal_of([&] { resource.erase(expecting); }),
            "412 failed to erase /dimming; resource changed since last request");
  EXPECT_THAT(changes_, ElementsAre());

  expecting->set("ETag_Format_", "application/x-protobuf");
  resource.erase(expecting);
  EXPECT_FALSE(fs::exists(dimming_file));
}

TEST_F(ProtoResourceTest, UnsupportedFormatsAreRefused) {
  auto resource = open();
  EXPECT_EQ(
      refusal_of([&] { resource.write(tansy::make_dictionary(), Text, "level: 1", replace); }),
      "415 unsupported format: Text intended for /tmp/42/dimming");
  EXPECT_EQ(refusal_of([&] { resource.etag(tansy::make_dictionary(), Xml); }),
            "415 ; etag, unsupported format: Xml intended for /tmp/42/dimming");
  EXPECT_EQ(refusal_of([&] { resource.read(tansy::make_dictionary(), Xml); }),
            "500 failed to read /tmp/42/dimming; cannot serialize to unsupported format: Xml");
}

TEST_F(ProtoResourceTest, ChangesAreLoggedBeforeOrAfterTheCallback) {
  std::string logged_by_callback;
  const auto on_change = [&](const auto&...) { logged_by_callback = logged(); };
  DimmingResource resource(dimming_file, Resource::LogChanges, on_change, {}, {});
  resource.set(dimming(1));
  EXPECT_THAT(logged_by_callback, EndsWith("incoming changes: \nadded: level: 1\n"));

  resource.set_behavior(Resource::LogAfterOnChange);
  resource.set(dimming(2));
  EXPECT_THAT(logged_by_callback, Not(HasSubstr("modified")));
  EXPECT_THAT(logged(), HasSubstr(": changes: \nmodified: level: 1 -> 2"));

  const std::string before = logged();
  resource.set(dimming(2));
  resource.modify([](Dimming& value) { value.set_level(3); }, headers_of({{"path_", "/password"}}));
  EXPECT_EQ(logged(), before);
  resource.set(std::nullopt);
  EXPECT_THAT(logged(), EndsWith("deleted: level: 3\n"));
}

TEST_F(ProtoResourceTest, DeferredCallbackRunsLaterOnItsOwnCopies) {
  const ZmqSubsystem subsystem(nullptr);
  std::promise<void> go;
  std::promise<std::string> seen;
  const auto on_change = [&](const auto& from, const auto& to, const Resource::Params& params) {
    go.get_future().wait();
    seen.set_value(level_of(from) + ">" + level_of(to) + " by " + params->get("user", ""));
  };
  DimmingResource resource(dimming_file, Resource::DeferOnChange, on_change, {}, default_dimming);
  const auto params = headers_of({{"user", "keypad"}});
  resource.write(params, Json, R"({"level": 4})", replace);
  params->clear();
  go.set_value();
  EXPECT_EQ(seen.get_future().get(), "10>4 by keypad");
}

TEST_F(ProtoResourceTest, DeferredCallbackRunsAtOnceWithoutAQueueAndIsRefusedByAFullOne) {
  auto resource = open(Resource::DeferOnChange);
  resource.set(dimming(1));

  const ZmqSubsystem subsystem(
      nullptr, [](tansy::Queue& queue) { queue.add_limit([](const auto&...) { return true; }); });
  EXPECT_EQ(refusal_of([&] { resource.set(dimming(2)); }), "429 too many requests");
  EXPECT_THAT(changes_, ElementsAre("10>1"));
  EXPECT_EQ(level_of(resource.get()), "1");
}

}  // namespace
}  // namespace pylon
