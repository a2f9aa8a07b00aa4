#include "resource/status_masked_file_store.h"

#include <pv5controller/tree/sign_tree.h>
#include <pylon/serdes.h>

namespace nusa {

void mask_ext_status(ModsConfigured& tree) {
  using namespace pv5controller;
  for (const TreePlace& place : modules_in(*tree.mutable_modsconfigured(), Reach::every_node)) {
    if (!place.module->has_extstatus()) continue;
    GetStatusModule& status = *place.module->mutable_extstatus();
    status.clear_tempkelvin();
    status.clear_lightsensorlvl();
    status.clear_errorflags();
    status.clear_statusretrieved();
  }
}

StatusMaskedFileStore::StatusMaskedFileStore(std::filesystem::path path,
                                             std::shared_ptr<tansy::Provider> provider)
    : FileStore(std::move(path), std::move(provider)),
      written_text_(FileStore::read()),
      live_text_(written_text_) {}

std::optional<std::string> StatusMaskedFileStore::read(std::int64_t /*revision*/) const {
  const std::lock_guard lock(mutex_);
  return live_text_;
}

bool StatusMaskedFileStore::exists(std::int64_t /*revision*/) const {
  const std::lock_guard lock(mutex_);
  return live_text_.has_value();
}

void StatusMaskedFileStore::write(const std::string& text) {
  const std::lock_guard lock(mutex_);
  if (live_text_ == text) return;
  std::string masked = mask(text);
  if (written_text_ != masked) {
    FileStore::write(masked);
    written_text_ = std::move(masked);
  }
  live_text_ = text;
}

void StatusMaskedFileStore::erase(pylon::PurgePolicy policy) {
  const std::lock_guard lock(mutex_);
  FileStore::erase(policy);
  written_text_.reset();
  live_text_.reset();
}

std::string StatusMaskedFileStore::mask(const std::string& text) try {
  ModsConfigured tree;
  const auto format =
      pylon::deserialize(text, tree, pylon::IgnoreUnknownFields::Ignore, pylon::Json);
  mask_ext_status(tree);
  return pylon::serialize_to(format, tree, tansy::TraceLevel::off);
} catch (const pylon::SerdesException&) {
  return text;
}

}  // namespace nusa
