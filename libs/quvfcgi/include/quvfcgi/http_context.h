#pragma once

#include <quvfcgi/fcgi_exception.h>
#include <tansy/dictionary.h>
#include <tansy/parse.h>

#include <boost/filesystem/path.hpp>
#include <ctime>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

enum class HttpRequestMethod { Any, HEAD, GET, PUT, POST, DELETE, PATCH, OPTIONS };

/// One HTTP request and its CGI-style response, on any transport. Request headers go by their CGI
/// parameter names. A line break in the value of a response header is written as "%0D" or "%0A".
class HttpContext {
 public:
  using OptionalText = std::optional<std::string>;

  HttpContext(std::string uri, std::size_t processed)
      : uri_(std::move(uri)), processed_(processed) {}
  virtual ~HttpContext() = default;

  [[gnu::format(printf, 2, 3)]] virtual HttpContext& sendHeader(const char* format, ...) = 0;
  virtual OptionalText _getRequestHeader(const char* name) const = 0;
  virtual std::shared_ptr<tansy::Dictionary> getRequestHeaders() const = 0;
  virtual std::size_t readRequest(char* buffer, std::size_t size) = 0;
  virtual std::size_t writeResponse(const char* buffer, std::size_t size) = 0;
  [[gnu::format(printf, 2, 3)]] virtual std::size_t PrintF(const char* format, ...) = 0;
  virtual std::istream& getRequestStream() = 0;
  virtual std::ostream& getResponseStream() = 0;

  /// Sends what has been written so far.
  virtual void FlushOutput() = 0;

  const std::string& getFullURI() const { return uri_; }

  /// What routing has not consumed yet.
  std::string getUnprocessedURI() const;
  void addProcessed(unsigned count) { processed_ += count; }

  /// A name keeps its first value. Reading an absent one throws std::out_of_range.
  void setUrlParam(const std::string& name, const std::string& value);
  const std::string& getUrlParam(const std::string& name) const;

  /// Whether the query holds the option. Nothing in the query is decoded.
  bool getQueryOption(const char* name);

  /// The const form gives only what the other has found before. An unknown method is `Any`.
  HttpRequestMethod getRequestMethod() const { return method_; }
  HttpRequestMethod getRequestMethod();

  /// Empty when the header is absent. Throws 400 when it does not convert.
  template <typename T = std::string>
  std::optional<T> getRequestHeader(const char* name) const {
    const auto text = _getRequestHeader(name);
    if (!text) return std::nullopt;
    if (T value{}; tansy::try_parse(*text, &value)) return value;
    throw FcgiException(400);
  }

  /// Throws 400 when the header is absent.
  template <typename T = std::string>
  T getRequiredRequestHeader(const char* name) const {
    if (auto value = getRequestHeader<T>(name)) return *value;
    throw FcgiException::Format(400, "Header '%s' is required.", name);
  }

  HttpContext& sendContentType(const std::string& type);
  HttpContext& sendContentLength(unsigned length);
  HttpContext& sendRedirect(const std::string& location);

  /// Redirects to a location below the request's URI, whether or not that ends in a slash.
  HttpContext& sendSmartRedirect(const std::string& location);
  HttpContext& sendETag(const std::string& tag);
  HttpContext& sendLastModified(std::time_t time);
  HttpContext& sendCacheControlNone();

  /// The status goes last: it also ends the headers.
  HttpContext& sendStatus(unsigned code);
  HttpContext& sendStatus(unsigned code, const std::string& text);
  HttpContext& finishHeaders();
  bool areHeadersFinished() const { return headers_finished_; }

  /// What a relative link needs in front to lie below the request's URI: "items/" for /api/items.
  std::string RelativePathFixup() const;

  /// Copy the request body out and a response body in; both return the number of bytes.
  std::size_t streamRequest(std::ostream& destination);
  int streamResponse(std::istream& source);

  /// Sends a regular file as the whole response. Throws 404, 500 or what CheckConditionals throws.
  int transferFileToResponse(const boost::filesystem::path& file, const std::string& content_type);

  /// Throws 304, 400 or 412 when the request's conditional headers stop it.
  void CheckConditionals(const OptionalText& etag, std::optional<std::time_t> last_modified);

  /// Returns true when only the dates could decide; they are never compared.
  static bool AnalyzeConditionals(HttpRequestMethod method, const OptionalText& etag,
                                  std::optional<std::time_t> last_modified,
                                  const OptionalText& if_match, const OptionalText& if_none_match,
                                  const OptionalText& if_modified_since,
                                  const OptionalText& if_unmodified_since);

 private:
  void parse_query();

  bool headers_finished_ = false;
  bool query_parsed_ = false;
  std::unordered_multimap<std::string, std::string> query_options_;
  std::unordered_map<std::string, std::string> url_params_;
  std::string uri_;
  std::size_t processed_;
  HttpRequestMethod method_ = HttpRequestMethod::Any;
};

using HttpRequestHandler = std::function<void(HttpContext&)>;

/// A tag that changes with the file's modification time. Throws 500 when there is no such file.
std::string GenerateETag(const boost::filesystem::path& file);
