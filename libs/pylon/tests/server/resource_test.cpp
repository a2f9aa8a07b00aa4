#include <pylon/async_callback.h>
#include <pylon/resource.h>
#include <pylon/resource_params.h>
#include <pylon/storage/cached_file_store.h>
#include <tansy/md5.h>

#include <future>

#include "fixtures.h"

namespace pylon {
namespace {

namespace fs = std::filesystem;
using pylon_internal::AsyncCallback;

// Reads as the name of the format that is asked for.
struct Document : ResourceBase {
  Document() : ResourceBase("document", LogChanges) {}
  using ResourceBase::submit_work;

  std::vector<Format> readable_formats() const override { return formats; }
  std::vector<Format> writeable_formats() const override { return formats; }
  bool exists(const Params& params) const override { return params->get("rev", 0) == 5; }
  bool read_provides_etag() const override { return provides_etag; }
  std::pair<std::string, Format> read(const Params& params, Format format) const override {
    params->set(calculated_etag_param, "from the read");
    return {Format_Name(format), format};
  }

  Content saved(std::string_view accept) const {
    Content content;
    save_into([&](Content given) { content = given; }, accept, tansy::make_dictionary());
    return content;
  }

  std::vector<Format> formats{Proto, Json};
  bool provides_etag = false;
};

auto refused_with(Status status) {
  return ::testing::Throws<MessageException>(
      ::testing::Property(&MessageException::status, status));
}

TEST(Resource, SavesInTheBestReadableFormatWithTheTagOfThatText) {
  Document document;
  EXPECT_EQ(document.saved("text/html").data, "Proto");
  const auto content = document.saved("text/html, application/json");
  EXPECT_EQ(content.mime_type, "application/json");
  EXPECT_EQ(content.etag, tansy::md5_hash_string("Json"));
  document.provides_etag = true;
  EXPECT_EQ(document.saved("").etag, "from the read");
}

TEST(Resource, RefusesFormatsThatItLacks) {
  Document document;
  const auto params = tansy::make_dictionary();
  const auto load = [&](std::string_view type) {
    document.load_from([] { return "{}"; }, type, params, WritePolicy::CreateOrReplace);
  };
  EXPECT_THAT([&] { load("application/json"); }, refused_with(NotImplemented));
  EXPECT_THAT([&] { load("nonsense"); }, refused_with(UnsupportedMediaType));
  EXPECT_THAT([&] { document.etag(params, Xml); },
              ThrowsMessage<MessageException>(StrEq("; etag, unsupported format: Xml")));
  document.formats.clear();
  EXPECT_THAT([&] { document.etag(params, Any); }, refused_with(UnsupportedMediaType));
  EXPECT_THAT([&] { document.saved(""); }, refused_with(UnsupportedMediaType));
}

TEST(Resource, KeepsBehaviorsAndAsksForRevisions) {
  Document document;
  Resource& resource = document;
  resource.set_behavior(Resource::DeferOnChange);
  resource.clear_behavior(Resource::LogChanges);
  EXPECT_FALSE(resource.has_behavior(Resource::LogChanges));
  EXPECT_TRUE(resource.has_behavior(Resource::LogChanges | Resource::DeferOnChange));
  EXPECT_TRUE(resource.exists(5));
}

TEST(Resource, WorkNeedsAQueueThatTakesIt) {
  const auto work = std::make_shared<AsyncCallback>([] { FAIL(); });
  Document document;
  EXPECT_FALSE(document.submit_work(work));
  const ZmqSubsystem subsystem(nullptr, [](tansy::Queue& queue) {
    queue.add_limit([](std::size_t, const auto&) { return true; });
  });
  EXPECT_THROW(document.submit_work(work), OverloadedException);
}

TEST(Resource, DestructionDropsWaitingWorkAndWaitsForRunningWork) {
  const ZmqSubsystem subsystem(nullptr);
  std::promise<void> started;
  const auto waiting = std::make_shared<AsyncCallback>([] { FAIL(); });
  const auto running = std::make_shared<AsyncCallback>([&] {
    started.set_value();
    EXPECT_TRUE(eventually([&] { return waiting->is_cancelled(); }));
  });
  {
    Document document;
    EXPECT_TRUE(document.submit_work(running));
    EXPECT_TRUE(document.submit_work(waiting));
    started.get_future().wait();
  }
  EXPECT_EQ(running->future().get(), tansy::DeferredWork::Result::success);
  EXPECT_EQ(waiting->future().get(), tansy::DeferredWork::Result::dropped);
}

class Store : public ::testing::Test {
 protected:
  TempDirectory directory;
  fs::path file = directory / "new/document";
  std::shared_ptr<tansy::Provider> provider = tansy::make_provider("store");
};

TEST_F(Store, FileIsMadeReplacedAndErased) {
  EXPECT_THROW(FileStore(directory / "", provider), Exception);
  EXPECT_THROW(FileStore(file, nullptr), Exception);
  FileStore store(file, provider);
  EXPECT_EQ(store.read(), std::nullopt);
  store.write("first");
  store.write("");
  EXPECT_EQ(store.read(), "");
  store.erase();
  store.erase();
  EXPECT_TRUE(fs::is_empty(file.parent_path()));
}

TEST_F(Store, UnreadableFileIsNotAnEmptyDocument) {
  const FileStore store(file, provider);
  fs::create_directories(file);
  EXPECT_THAT([&] { (void)store.read(); }, ThrowsMessage<Exception>(HasSubstr(file.string())));
}

TEST_F(Store, SecretIsReadableByItsOwnerAlone) {
  FileStore(directory / "wifi", provider).write("phrase");
  EXPECT_EQ(fs::status(directory / "wifi").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Store, CacheKeepsItsDocumentWhenTheDiskFails) {
  FileStore(file, provider).write("loaded");
  CachedFileStore store(file, provider);
  fs::remove(file);
  fs::create_directories(file / "in the way");
  EXPECT_ANY_THROW(store.write("lost"));
  EXPECT_ANY_THROW(store.erase());
  EXPECT_EQ(store.read(), "loaded");
  fs::remove_all(file);
  store.write("kept");
  EXPECT_EQ(store.read(), "kept");
  EXPECT_EQ(FileStore(file, provider).read(), "kept");
}

}  // namespace
}  // namespace pylon
