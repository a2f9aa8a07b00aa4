#include <quvfcgi/http_context.h>

namespace {

bool matches(const std::string& header, const std::string& etag) {
  return header == "*" || header == '"' + etag + '"';
}

void refuse_both(bool both_present, const char* first, const char* second) {
  if (!both_present) return;
  throw FcgiException::Format(400, "Both a %s and %s headers supplied, cannot continue", first,
                              second);
}

}  // namespace

bool HttpContext::AnalyzeConditionals(HttpRequestMethod method, const OptionalText& etag,
                                      std::optional<std::time_t>, const OptionalText& if_match,
                                      const OptionalText& if_none_match,
                                      const OptionalText& if_modified_since,
                                      const OptionalText& if_unmodified_since) {
  refuse_both(if_match && if_none_match, "If-Match", "If-None-Match");
  refuse_both(if_modified_since && if_unmodified_since, "If-Modified-Since", "If-Unmodified-Since");
  refuse_both(if_modified_since && if_match, "If-Modified-Since", "If-Match");
  refuse_both(if_unmodified_since && if_none_match, "If-Unmodified-Since", "If-None-Match");
  if (!etag) return false;

  if (if_match && !matches(*if_match, *etag)) {
    throw FcgiException(
        412, "If-Match conditional supplied, and current etag does not match, doing nothing");
  }
  if (!if_none_match || !matches(*if_none_match, *etag)) return false;

  const bool is_get = method == HttpRequestMethod::GET;
  if (if_modified_since && (is_get || method == HttpRequestMethod::HEAD)) return true;
  if (is_get) throw FcgiException::NotModified(etag);
  throw FcgiException(
      412, "If-None-Match conditional supplied, and current etag matches, doing nothing");
}

void HttpContext::CheckConditionals(const OptionalText& etag,
                                    std::optional<std::time_t> last_modified) {
  AnalyzeConditionals(getRequestMethod(), etag, last_modified, getRequestHeader("HTTP_IF_MATCH"),
                      getRequestHeader("HTTP_IF_NONE_MATCH"),
                      getRequestHeader("HTTP_IF_MODIFIED_SINCE"),
                      getRequestHeader("HTTP_IF_UNMODIFIED_SINCE"));
}
