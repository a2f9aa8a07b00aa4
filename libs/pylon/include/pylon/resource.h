#pragma once

#include <pylon/format.pb.h>
#include <pylon/provider_registration.h>
#include <tansy/dictionary.h>
#include <tansy/duration.h>
#include <tansy/lazy.h>
#include <tansy/provider.h>
#include <tansy/queue.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pylon {

/// What a write demands of the document that is there.
enum class WritePolicy { CreateOnly, UpdateOnly, CreateOrReplace };

/// A document as save_into() hands it over.
struct Content {
  std::string data;
  std::string mime_type;
  std::string etag;
  std::shared_ptr<tansy::Dictionary> params;
};

/// A stored document that routes serve. Failures are MessageExceptions with the reply's status.
class Resource {
 public:
  /// The parameters of the request, such as "rev".
  using Params = std::shared_ptr<tansy::Dictionary>;

  enum Behavior : std::uint32_t {
    NoBehavior = 0,
    LogChanges = 1,
    DeferOnChange = 2,        ///< The change callback runs on the subsystem's work queue.
    AcceptUnknownFields = 4,  ///< In JSON input.
    LogAfterOnChange = 8,
    ForceDefaultFormat = 16,  ///< The document is always stored as JSON.
  };

  virtual ~Resource() = default;

  /// True when any of the given bits is set.
  [[nodiscard]] virtual bool has_behavior(Behavior behavior) const = 0;
  virtual void set_behavior(Behavior behavior) = 0;
  virtual void clear_behavior(Behavior behavior) = 0;
  virtual void set_ttl(const tansy::Duration& /*ttl*/) {}
  [[nodiscard]] virtual std::shared_ptr<tansy::Provider> provider() const = 0;

  /// The preferred format comes first.
  [[nodiscard]] virtual std::vector<Format> readable_formats() const = 0;
  [[nodiscard]] virtual std::vector<Format> writeable_formats() const = 0;
  [[nodiscard]] virtual bool supports_chunked_transfer() const = 0;

  /// True when read() leaves the text's ETag in the parameters, as "X-Pylon-Calculated-ETag".
  [[nodiscard]] virtual bool read_provides_etag() const = 0;

  /// The text, and the format that it is in.
  virtual std::pair<std::string, Format> read(const Params& params, Format format) const = 0;

  /// Calls the sink once, with the document in the best readable format of an Accept value.
  virtual void save_into(std::function<void(Content)> sink, std::string_view accept,
                         const Params& params) const = 0;

  virtual void write(const Params& params, Format format, const std::string& text,
                     WritePolicy policy) = 0;

  /// Writes what the source returns. An unknown content type is refused with 415.
  virtual void load_from(std::function<std::string()> source, std::string_view content_type,
                         const Params& params, WritePolicy policy) = 0;

  virtual void erase(const Params& params) = 0;

  /// The ETag, and the format of the text that it was computed from.
  virtual std::pair<std::string, Format> etag(const Params& params, Format format) const = 0;

  [[nodiscard]] virtual bool exists(const Params& params) const = 0;
  [[nodiscard]] virtual bool exists(std::int64_t revision) const;

  /// In bytes.
  [[nodiscard]] virtual std::uint64_t size(const Params& params, Format format) const = 0;
};

constexpr Resource::Behavior operator|(Resource::Behavior a, Resource::Behavior b) {
  return static_cast<Resource::Behavior>(std::uint32_t{a} | std::uint32_t{b});
}

/// What all resources share. read(), write() and erase() answer 501 until they are overridden.
class ResourceBase : public Resource {
 public:
  ResourceBase(const std::string& name, Behavior behaviors);

  /// Drops the work that has not started and waits up to five seconds for the rest.
  ~ResourceBase() override;

  [[nodiscard]] bool has_behavior(Behavior behavior) const override;
  void set_behavior(Behavior behavior) override;
  void clear_behavior(Behavior behavior) override;
  [[nodiscard]] std::shared_ptr<tansy::Provider> provider() const override;
  [[nodiscard]] bool supports_chunked_transfer() const override { return false; }
  [[nodiscard]] bool read_provides_etag() const override { return false; }

  std::pair<std::string, Format> read(const Params& params, Format format) const override;
  void save_into(std::function<void(Content)> sink, std::string_view accept,
                 const Params& params) const override;
  void write(const Params& params, Format format, const std::string& text,
             WritePolicy policy) override;
  void load_from(std::function<std::string()> source, std::string_view content_type,
                 const Params& params, WritePolicy policy) override;
  void erase(const Params& params) override;

  /// The Base64 MD5 of a fresh read. A format that is not readable is refused with 415.
  std::pair<std::string, Format> etag(const Params& params, Format format) const override;
  [[nodiscard]] std::uint64_t size(const Params& params, Format format) const override;

 protected:
  /// Queues the work on the subsystem's work queue. Returns false when there is no subsystem, and
  /// the caller then does the work itself. Throws OverloadedException when the queue refuses it.
  /// The caller serialises its calls of this and of clean_work().
  bool submit_work(const std::shared_ptr<tansy::DeferredWork>& work);

  /// Forgets the work that has finished.
  void clean_work();

  /// Does the destructor's waiting early, for a subclass whose members the work uses.
  void abandon_work() noexcept;

 private:
  std::atomic<std::uint32_t> behaviors_;
  std::shared_ptr<tansy::Lazy<tansy::Queue>> queue_;
  std::vector<std::shared_ptr<tansy::DeferredWork>> pending_;
  pylon_internal::ProviderRegistration provider_;
};

}  // namespace pylon
