#include "saving.h"

#include <pylon/header_names.h>
#include <tansy/files.h>
#include <tansy/text.h>
#include <tansy/uuid.h>
#include <unistd.h>

#include <stdexcept>

namespace tool {
namespace {

namespace fs = std::filesystem;

constexpr char default_file_name[] = "file";

// From a header such as: attachment; filename="report.bin"
fs::path proposed_file_name(const pylon::Reply& reply) {
  const auto pieces = tansy::split(reply.header(pylon::content_disposition_header), ";=",
                                   /*keep_empty=*/false, /*trim=*/true);
  if (pieces.size() != 3 || pieces[1] != "filename") return default_file_name;
  // The system would cut the name at a zero byte, after we had checked it.
  const auto name = fs::path(tansy::trim(pieces[2], "\"").c_str()).filename();
  return name.empty() || name == "." || name == ".." ? default_file_name : name;
}

// A link that the user names is followed. One that a reply names is not: it may lead anywhere.
fs::path follow_links(const fs::path& save) {
  std::error_code error;
  const auto target = fs::canonical(save, error);
  return error ? save : target;
}

fs::path target_of(const fs::path& save, const pylon::Reply& reply) {
  return fs::is_directory(save) ? save / proposed_file_name(reply) : save;
}

// The link /dev/stdout to an unnamed pipe cannot be resolved, so the system has to follow it.
bool is_device_or_pipe(const fs::path& target, const fs::path& save) {
  std::error_code unknown;
  return fs::is_other(target == save ? fs::status(target, unknown)
                                     : fs::symlink_status(target, unknown));
}

// Renaming would replace even a file that is protected from writing.
bool may_replace(const fs::path& file) {
  return ::access(file.c_str(), W_OK) == 0 || errno == ENOENT;
}

void write_directly(const fs::path& target, std::string_view content) {
  std::ofstream out(target, std::ios::binary);
  out << content << std::flush;
  if (!out) throw std::runtime_error("Error writing: " + target.native());
}

void move_over(const fs::path& file, const fs::path& target) {
  const auto replaced = fs::symlink_status(target);
  if (fs::is_regular_file(replaced)) fs::permissions(file, replaced.permissions());
  fs::rename(file, target);
}

}  // namespace

void save_body(const pylon::Reply& reply, const fs::path& save) {
  const auto place = follow_links(save);
  const auto target = target_of(place, reply);
  if (is_device_or_pipe(target, place)) {
    write_directly(target, reply.data());
  } else {
    reply.save(target);
  }
}

Download::Download(const fs::path& save) : save_(follow_links(save)) {
  if (is_device_or_pipe(save_, save_)) {
    stream_.open(save_, std::ios::binary);
  } else if (may_replace(save_)) {
    // Beside the target, because a rename cannot leave its file system.
    const auto directory = fs::is_directory(save_) ? save_ : save_.parent_path();
    temporary_ = directory / tansy::trim_alphanumeric(tansy::make_uuid().to_string());
    stream_.open(temporary_, std::ios::binary);
  } else {
    stream_.setstate(std::ios::failbit);
  }
}

Download::~Download() {
  std::error_code already_gone;
  fs::remove(temporary_, already_gone);
}

bool Download::keep(const pylon::Reply& reply) try {
  if (temporary_.empty()) return true;
  const auto target = target_of(save_, reply);
  if (is_device_or_pipe(target, save_)) {
    write_directly(target, tansy::slurp_file(temporary_));
  } else {
    move_over(temporary_, target);
  }
  return true;
} catch (const std::runtime_error&) {
  return false;
}

}  // namespace tool
