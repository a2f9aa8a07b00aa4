#include "server/transfer_buffer.h"

#include <pylon/exceptions.h>
#include <tansy/files.h>
#include <tansy/log.h>
#include <tansy/text.h>
#include <tansy/uuid.h>

#include <fstream>
#include <utility>

namespace pylon::pylon_internal {
namespace {

namespace fs = std::filesystem;

std::string random_hex_digits() { return tansy::trim_alphanumeric(tansy::make_uuid().to_string()); }

}  // namespace

TemporaryPath::TemporaryPath() : path_(fs::temp_directory_path() / ("." + random_hex_digits())) {}

TemporaryPath::TemporaryPath(const fs::path& destination) {
  const auto name = destination.filename().string();
  if (!destination.has_root_directory()) {
    throw Exception(tansy::trace_error(
        tansy::here(), "The destination for the temporary file must be an absolute path!"));
  }
  if (name.starts_with('.')) {
    throw Exception(tansy::trace_error(
        tansy::here(), "The destination for the temporary file cannot be a hidden file!"));
  }
  path_ = destination.parent_path() / ("." + name + "_" + random_hex_digits());
}

TransferBuffer::TransferBuffer(const TemporaryPath& file) : path_(file.path()) {
  data_.reserve(memory_limit);
}

TransferBuffer::~TransferBuffer() {
  try {
    fs::remove(path_);
  } catch (const std::exception&) {
    tansy::log_error(tansy::here(), "~TransferBuffer caught exception");
  }
}

void TransferBuffer::append(std::string_view data) {
  data_.append(data);
  if (data_.size() > memory_limit) flush();
}

std::string TransferBuffer::read() {
  if (flushed_size_ == 0) return std::exchange(data_, {});
  flush();
  // The size also gives away a file that someone removed or cut between two flushes.
  auto content = tansy::slurp_file(path_);
  if (content.size() != flushed_size_) {
    throw Exception(
        tansy::trace_error(tansy::here(), "read failed, failed to read: ", path_.string()));
  }
  return content;
}

void TransferBuffer::flush() {
  fs::create_directories(path_.parent_path());
  std::ofstream file(path_, std::ios::binary | std::ios::app);
  if (!file) {
    throw Exception(
        tansy::trace_error(tansy::here(), "flush failed, failed to open: ", path_.string()));
  }
  file << data_;
  file.close();
  if (!file) throw Exception(tansy::trace_error(tansy::here(), "flush failed, out of disk space?"));
  flushed_size_ += data_.size();
  data_.clear();
}

}  // namespace pylon::pylon_internal
