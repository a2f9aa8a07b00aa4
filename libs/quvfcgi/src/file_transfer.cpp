#include <quvfcgi/http_context.h>
#include <sys/stat.h>

#include <boost/container_hash/hash.hpp>
#include <boost/filesystem/operations.hpp>
#include <cstring>
#include <fstream>

namespace fs = boost::filesystem;

std::string GenerateETag(const fs::path& file) {
  struct stat status;
  if (::stat(file.c_str(), &status) != 0) {
    throw FcgiException::Format(500, "Stat encountered an error: %s\n", std::strerror(errno));
  }
  std::size_t seed = 0;
  boost::hash_combine(seed, file);
  boost::hash_combine(seed, status.st_mtim.tv_sec);
  boost::hash_combine(seed, status.st_mtim.tv_nsec);
  return std::to_string(seed);
}

int HttpContext::transferFileToResponse(const fs::path& file, const std::string& content_type) {
  boost::system::error_code error;
  const auto status = fs::status(file, error);
  if (status.type() == fs::file_not_found) {
    throw FcgiException::Format(404, "File '%s' does not exist.", file.c_str());
  }
  std::ifstream content;
  if (fs::is_regular_file(status)) content.open(file.string(), std::ios::binary);
  if (!content.is_open()) {
    throw FcgiException::Format(500, "Failed to open '%s' for reading.", file.c_str());
  }

  const auto etag = GenerateETag(file);
  const auto modified = fs::last_write_time(file);
  CheckConditionals(etag, modified);
  sendContentType(content_type).sendETag(etag).sendLastModified(modified).sendStatus(200);
  return streamResponse(content);
}
