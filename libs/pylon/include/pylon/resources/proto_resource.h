#pragma once

#include <pylon/resources/message_resource.h>
#include <pylon/storage/file_store.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pylon {

/// What a validator is told beside the value.
template <typename T>
struct ProtoParams {
  /// The value that is to be replaced; none when the stored value is checked at construction.
  std::optional<T> current;
  /// The number that the name of the file's directory begins with, else 0.
  std::uint32_t directory_number = 0;
  std::shared_ptr<tansy::Provider> provider;
  /// False for a default, and for the stored value at construction.
  bool is_change = false;
};

/// One message of type T, kept in a file as JSON or protobuf binary. `Store` is any type with the
/// constructor and the four operations of a FileStore, and may have its `stage` and `commit` too.
///
/// A change is validated, then reported to the change callback, then written. An exception at any
/// step refuses the change. A store with `stage` writes the new text beside the old before the
/// callback, so that only its final rename can fail after it. A write that fails once the callback
/// has heard of the change is reported back to it, from the new value to the stored one, so that
/// what it set going ends on the stored value again.
template <typename T, typename Store = FileStore>
class ProtoResource : public MessageResource {
 public:
  /// Gets the old value, the new one (none for an erase) and the request's parameters, never null.
  using OnChange =
      std::function<void(const std::optional<T>&, const std::optional<T>&, const Params&)>;
  /// Refuses a value by throwing: ValidateException for 400, MessageException for its own status.
  using Validator = std::function<void(const T&, const ProtoParams<T>&)>;
  using MakeDefault = std::function<std::optional<T>()>;

  /// Checks the stored value, or stores the default when there is none. Any of the callbacks may be
  /// empty. A file that cannot be read, parsed or validated is left alone, and the failure is
  /// logged and thrown on.
  ProtoResource(const std::filesystem::path& path, Behavior behaviors, OnChange on_change,
                Validator validator, MakeDefault make_default)
      : MessageResource(path, behaviors, T::default_instance(),
                        &pylon_internal::StoreOf<Store>::make,
                        {untyped(std::move(on_change)), untyped(std::move(validator)),
                         untyped(std::move(make_default))}) {}

  ProtoResource(const std::filesystem::path& path, OnChange on_change, Validator validator,
                MakeDefault make_default)
      : ProtoResource(path, NoBehavior, std::move(on_change), std::move(validator),
                      std::move(make_default)) {}

  /// The stored value. For revision 0 the default stands in for a file that is missing or does not
  /// parse, but not for one that cannot be read. Failures are only logged.
  [[nodiscard]] std::optional<T> get(std::int64_t revision = 0) const {
    return typed(get_message(revision).get());
  }

  /// Replaces the value, or erases it for none. Fails as a write does.
  void set(const std::optional<T>& value) { set_message(value ? &*value : nullptr); }

  /// Loads, changes and saves the value in one step. Throws Exception when there is no value, and
  /// otherwise fails as a write does. Nothing is saved when `change` throws.
  void modify(const std::function<void(T&)>& change, const Params& params = nullptr) {
    modify_message([&](AnyMessage& value) { change(static_cast<T&>(value)); }, params);
  }

 private:
  static std::optional<T> typed(const AnyMessage* value) {
    if (!value) return std::nullopt;
    return static_cast<const T&>(*value);
  }

  static decltype(Callbacks::on_change) untyped(OnChange on_change) {
    if (!on_change) return nullptr;
    return [on_change](const AnyMessage* old_value, const AnyMessage* value, const Params& params) {
      on_change(typed(old_value), typed(value), params);
    };
  }

  static decltype(Callbacks::validator) untyped(Validator validator) {
    if (!validator) return nullptr;
    return [validator](const AnyMessage& value, const Validation& about) {
      validator(static_cast<const T&>(value),
                {typed(about.current), about.directory_number, about.provider, about.is_change});
    };
  }

  static decltype(Callbacks::make_default) untyped(MakeDefault make_default) {
    if (!make_default) return nullptr;
    return [make_default]() -> Value {
      std::optional<T> value = make_default();
      return value ? std::make_shared<T>(std::move(*value)) : nullptr;
    };
  }
};

}  // namespace pylon
