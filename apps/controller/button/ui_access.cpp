#include "button/ui_access.h"

#include <json/document.h>
#include <pv5controller/events.h>
#include <pv5controller/log/log.h>
#include <schema/Nusa.pb.h>
#include <tansy/paths.h>
#include <tansy/text.h>

#include <ctime>
#include <filesystem>

#include "button/file_lock.h"
#include "button/files.h"
#include "panel/services.h"

namespace nusa {
namespace {

using quorvintex::JsonDocument;
using quorvintex::JsonException;
using tansy::cat;
namespace paths = tansy::paths;

constexpr char provisioning_topic[] = "/event/provisioningEnabled";
constexpr char override_topic[] = "/event/uiAccessOverride";
constexpr char locked_access_state[] = R"({"disabled":true,"override_until":0})";
constexpr int indent = 2;

std::shared_ptr<JsonDocument> parse(std::string_view text) {
  return quorvintex::make_json_parser()->parse(text);
}

/// Replaces the locked file by a rename, so that a reader never sees half of it.
bool save_json_locked(const JsonDocument& document, const FileLock& lock) {
  if (!lock.held()) return false;
  const std::string temporary = lock.target() + ".tmp";
  std::error_code error;
  if (write_file(temporary, document.to_string(indent), mode_of(lock.target()))) {
    std::filesystem::rename(temporary, lock.target(), error);
    if (!error) return true;
    log_error("Failed to move " + temporary + " into place: " + error.message());
  }
  std::filesystem::remove(temporary, error);
  return false;
}

void publish(const char* topic, bool status, std::int32_t value = 0) {
  BaseMsg event;
  event.set_status(status);
  event.set_value(value);
  pv5controller::publish_event(panel::services().publisher, topic, event);
}

std::shared_ptr<JsonDocument> read_ui_config(const std::string& purpose) try {
  if (const auto text = read_file(paths::ui_config)) return parse(*text);
  log_error("Failed to open UI configuration file " + purpose);
  return nullptr;
} catch (const JsonException& error) {
  log_error(cat("Failed to parse UI configuration ", purpose, ": ", error.what()));
  return nullptr;
}

std::shared_ptr<JsonDocument> read_or_rebuild_access_state() try {
  return parse(read_file(paths::ui_access).value_or(locked_access_state));
} catch (const JsonException& error) {
  log_warning(cat("UI access state is unreadable (", error.what(), ") - rebuilding it"));
  return parse(locked_access_state);
}

}  // namespace

SwitchResult set_provisioning(bool enable) {
  const std::string purpose = enable ? "to enable provisioning" : "to disable provisioning";
  const FileLock lock(paths::ui_config);
  const auto document = read_ui_config(purpose);
  if (!document) return SwitchResult::unreadable;
  document->set_bool("/enable_provisioning", enable);
  if (!save_json_locked(*document, lock)) {
    log_error("Failed to save UI configuration file " + purpose);
    return SwitchResult::not_saved;
  }
  publish(provisioning_topic, enable);
  return SwitchResult::changed;
}

bool ui_access_disabled() try {
  const auto text = read_file(paths::ui_access);
  return text && parse(*text)->get_bool("/disabled", false);
} catch (const JsonException& error) {
  log_warning(cat("Failed to parse UI access state (", error.what(), ") - treating UI as enabled"));
  return false;
}

bool set_ui_access_override(std::chrono::seconds duration) try {
  const FileLock lock(paths::ui_access);
  const auto document = read_or_rebuild_access_state();
  document->set_int64("/override_until", std::time(nullptr) + duration.count());
  if (!save_json_locked(*document, lock)) {
    log_error("Failed to save UI access override");
    return false;
  }
  publish(override_topic, true, static_cast<std::int32_t>(duration.count()));
  return true;
} catch (const std::exception& error) {
  log_error(cat("Failed to build UI access state document: ", error.what()));
  return false;
}

}  // namespace nusa
