#include <quvfcgi/http_context.h>
#include <quvfcgi/http_date.h>
#include <tansy/text.h>

#include <array>
#include <istream>
#include <ostream>

namespace {

using Piece = std::array<char, 2046>;

constexpr std::pair<std::string_view, HttpRequestMethod> method_names[] = {
    {"HEAD", HttpRequestMethod::HEAD},       {"GET", HttpRequestMethod::GET},
    {"PUT", HttpRequestMethod::PUT},         {"POST", HttpRequestMethod::POST},
    {"DELETE", HttpRequestMethod::DELETE},   {"PATCH", HttpRequestMethod::PATCH},
    {"OPTIONS", HttpRequestMethod::OPTIONS},
};

/// Values can come from the request, which must not be able to add a header or end the block.
std::string one_line(const std::string& value) {
  return tansy::replace("\n", "%0A", tansy::replace("\r", "%0D", value));
}

}  // namespace

std::string HttpContext::getUnprocessedURI() const {
  return uri_.substr(std::min(processed_, uri_.size()));
}

void HttpContext::setUrlParam(const std::string& name, const std::string& value) {
  url_params_.emplace(name, value);
}

const std::string& HttpContext::getUrlParam(const std::string& name) const {
  return url_params_.at(name);
}

bool HttpContext::getQueryOption(const char* name) {
  if (!query_parsed_) parse_query();
  return query_options_.contains(name);
}

void HttpContext::parse_query() {
  const auto query = getRequestHeader("QUERY_STRING");
  if (!query) {
    throw FcgiException(500, "Somehow didn't get a QUERY_STRING...  This should never happen.");
  }
  for (const auto& option : tansy::split(*query, "&")) {
    query_options_.insert(tansy::split_pair(option, "=", true));
  }
  query_parsed_ = true;
}

HttpRequestMethod HttpContext::getRequestMethod() {
  if (method_ != HttpRequestMethod::Any) return method_;
  const auto requested = getRequiredRequestHeader("REQUEST_METHOD");
  for (const auto& [name, method] : method_names) {
    if (name == requested) method_ = method;
  }
  return method_;
}

HttpContext& HttpContext::sendContentType(const std::string& type) {
  return sendHeader("Content-Type: %s\n", one_line(type).c_str());
}

HttpContext& HttpContext::sendContentLength(unsigned length) {
  return sendHeader("Content-Length: %u\n", length);
}

HttpContext& HttpContext::sendRedirect(const std::string& location) {
  return sendHeader("Location: %s\n", one_line(location).c_str());
}

HttpContext& HttpContext::sendSmartRedirect(const std::string& location) {
  return sendRedirect(location.starts_with('/') ? location : RelativePathFixup() + location);
}

HttpContext& HttpContext::sendETag(const std::string& tag) {
  return tag == "*" ? sendHeader("ETag: *\n") : sendHeader("ETag: \"%s\"\n", one_line(tag).c_str());
}

HttpContext& HttpContext::sendLastModified(std::time_t time) {
  return sendHeader("Last-Modified: %s\n", Format_HTTP_Date(time).c_str());
}

HttpContext& HttpContext::sendCacheControlNone() {
  return sendHeader("Cache-Control: max-age=0,must-revalidate\n");
}

HttpContext& HttpContext::sendStatus(unsigned code) {
  return sendStatus(code, HttpStatusMessageFromCode(code));
}

HttpContext& HttpContext::sendStatus(unsigned code, const std::string& text) {
  return sendHeader("Status: %u %s\n", code, one_line(text).c_str()).finishHeaders();
}

HttpContext& HttpContext::finishHeaders() {
  headers_finished_ = true;
  return sendHeader("\n");
}

std::string HttpContext::RelativePathFixup() const {
  if (uri_.empty() || uri_.ends_with('/')) return "";
  return uri_.substr(uri_.rfind('/') + 1) + '/';
}

std::size_t HttpContext::streamRequest(std::ostream& destination) {
  Piece piece;
  std::size_t total = 0;
  while (const auto count = readRequest(piece.data(), piece.size())) {
    destination.write(piece.data(), count);
    total += count;
  }
  return total;
}

int HttpContext::streamResponse(std::istream& source) {
  Piece piece;
  std::size_t total = 0;
  while (source.good() && source.read(piece.data(), piece.size()).gcount() > 0) {
    total += writeResponse(piece.data(), source.gcount());
  }
  return static_cast<int>(total);
}
