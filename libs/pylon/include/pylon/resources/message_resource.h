#pragma once

#include <google/protobuf/message.h>
#include <pylon/exceptions.h>
#include <pylon/resource.h>
#include <pylon/resources/any_store.h>
#include <pylon/serdes.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pylon {

/// One protobuf message in one store: all of ProtoResource that does not depend on the type.
///
/// Every access reads and parses the store again; only the ETags are cached. Each operation holds
/// the resource's mutex throughout, so a callback must not call back into its own resource.
class MessageResource : public ResourceBase {
 public:
  /// Json, Proto, Bin, Text (one line of debug text) and Any, which is answered as Json.
  [[nodiscard]] std::vector<Format> readable_formats() const override;
  /// Json, Proto and Bin.
  [[nodiscard]] std::vector<Format> writeable_formats() const override;
  [[nodiscard]] bool read_provides_etag() const override { return true; }

  /// The stored value, or the default when nothing that parses is stored. Fails with 404 when
  /// there is neither, and with 500 for a store or a format that cannot be read.
  std::pair<std::string, Format> read(const Params& params, Format format) const override;

  /// Replaces the whole value. Fails with 400 for a policy conflict, a body that does not parse or
  /// a refused value, 412 for a stale ETag, 415 for another format, 429 when the work queue is
  /// full, and 500 when the change callback or the store fails.
  void write(const Params& params, Format format, const std::string& text,
             WritePolicy policy) override;

  /// Fails with 412 for a stale ETag, and otherwise as a write does.
  void erase(const Params& params) override;

  /// The Base64 MD5 of the current value in that format, or of no bytes when there is no value.
  /// Fails with 415 for a format that is not readable, and with 500 for a store that is not.
  std::pair<std::string, Format> etag(const Params& params, Format format) const override;

  /// Whether the store holds a document. The default value does not count.
  [[nodiscard]] bool exists(const Params& params) const override;
  [[nodiscard]] bool exists(std::int64_t revision) const override;

  /// Whether there is a current value, stored or default.
  [[nodiscard]] bool has_value() const;

  /// Keeps the value as Json or as Proto from now on, and rewrites it without any callback. Throws
  /// Exception for another format or one that ForceDefaultFormat forbids, and when the rewrite
  /// fails; the previous format then stays.
  void set_underlying_format(Format format);

 protected:
  using AnyMessage = google::protobuf::Message;
  /// Null stands for no value.
  using Value = std::shared_ptr<AnyMessage>;

  /// What a validator is told beside the value.
  struct Validation {
    const AnyMessage* current;
    std::uint32_t directory_number;
    std::shared_ptr<tansy::Provider> provider;
    bool is_change;
  };

  /// Any of them may be empty.
  struct Callbacks {
    std::function<void(const AnyMessage*, const AnyMessage*, const Params&)> on_change;
    std::function<void(const AnyMessage&, const Validation&)> validator;
    std::function<Value()> make_default;
  };

  MessageResource(const std::filesystem::path& path, Behavior behaviors,
                  const AnyMessage& prototype, pylon_internal::AnyStore::Maker make_store,
                  Callbacks callbacks);

  [[nodiscard]] Value get_message(std::int64_t revision) const;
  void set_message(const AnyMessage* value);
  void modify_message(const std::function<void(AnyMessage&)>& change, const Params& params);

 private:
  enum class SaveMode { Change, Default, Rewrite };

  // Except during construction, the caller of all that follows holds the mutex.
  void check_stored_value();
  void save_default();

  /// Gives no value when the store cannot be read.
  [[nodiscard]] Value load(std::int64_t revision) const noexcept;
  /// Fails with 500 when the store cannot be read.
  [[nodiscard]] Value load_or_refuse(const Params& params, std::int64_t revision) const;
  [[nodiscard]] Value value_of(const std::optional<std::string>& text, std::int64_t revision) const;
  [[nodiscard]] Value default_value() const noexcept;
  [[nodiscard]] std::pair<Value, Format> parse_stored(const std::string& text,
                                                      Format preferred) const;
  void log_load_failure() const;

  void check_policy(const Params& params, WritePolicy policy) const;
  [[nodiscard]] Value parse_body(const Params& params, Format format,
                                 const std::string& text) const;

  void save(const Params& params, const AnyMessage* value, SaveMode mode);
  void validate(const Params& params, const AnyMessage& value, SaveMode mode) const;
  /// The old value when the change callback has heard of the change.
  [[nodiscard]] std::optional<Value> report_change(const Params& params, const AnyMessage* value);
  /// A write that fails after the callback has heard of the change tells it of the stored value.
  void put_in_place_or_take_back(const Params& params, const std::function<void()>& put_in_place,
                                 const AnyMessage* value, const std::optional<Value>& reported);
  void take_back(const Params& params, const AnyMessage* value, const Value& stored) noexcept;
  void call_on_change(const Params& params, const Value& old_value, const AnyMessage* value);
  void log_changes(const Params& params, const AnyMessage* old_value, const AnyMessage* value,
                   std::string_view prefix) const;
  /// Writes the value beside the stored one, or does nothing for none, and gives the step that
  /// puts it in place or erases the stored one.
  [[nodiscard]] std::function<void()> stage_value(const AnyMessage* value);

  void check_etag(const Params& params, Format format, std::string_view action) const;
  const std::string& current_etag(Format format) const;
  const std::string& cached_etag(Format format, const std::string& text) const;
  void clear_etags() { etags_.clear(); }

  /// The request's path when there is one, else the file's.
  [[nodiscard]] std::string path_text(const Params& params) const;
  /// Whether the value holds secrets, so that no part of it may be logged.
  [[nodiscard]] bool is_hidden(const Params& params) const;
  [[nodiscard]] IgnoreUnknownFields unknown_fields() const;

  const std::unique_ptr<pylon_internal::AnyStore> store_;
  const std::string path_;
  const std::string name_;
  const std::uint32_t directory_number_;
  const AnyMessage& prototype_;
  const Callbacks callbacks_;
  Format underlying_format_ = Json;
  mutable std::map<Format, std::string> etags_;
  mutable std::mutex mutex_;
};

}  // namespace pylon
