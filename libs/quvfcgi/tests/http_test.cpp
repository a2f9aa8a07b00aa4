#include <gmock/gmock.h>
#include <quvfcgi/http_date.h>
#include <quvfcgi/link_list_handler.h>
#include <quvfcgi/url_router.h>
#include <support/strprintf.h>
#include <tansy/files.h>
#include <tansy/text.h>

#include <map>
#include <sstream>

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using Headers = std::map<std::string, std::string>;

/// A request in memory; a GET unless the headers say otherwise.
class Request : public HttpContext {
 public:
  explicit Request(std::string uri, Headers headers = {})
      : HttpContext(std::move(uri), 0), headers_(std::move(headers)) {
    headers_.emplace("REQUEST_METHOD", "GET");
  }

  std::string response() const { return response_.str(); }

  HttpContext& sendHeader(const char* format, ...) override {
    va_list arguments;
    va_start(arguments, format);
    response_ << vstrprintf(format, arguments);
    va_end(arguments);
    return *this;
  }
  std::size_t PrintF(const char* format, ...) override {
    va_list arguments;
    va_start(arguments, format);
    response_ << vstrprintf(format, arguments);
    va_end(arguments);
    return 0;
  }
  OptionalText _getRequestHeader(const char* name) const override {
    return headers_.contains(name) ? OptionalText(headers_.at(name)) : std::nullopt;
  }
  std::size_t writeResponse(const char* buffer, std::size_t size) override {
    response_.write(buffer, size);
    return size;
  }
  std::shared_ptr<tansy::Dictionary> getRequestHeaders() const override { return nullptr; }
  std::size_t readRequest(char*, std::size_t) override { return 0; }
  std::istream& getRequestStream() override { return response_; }
  std::ostream& getResponseStream() override { return response_; }
  void FlushOutput() override {}

 private:
  Headers headers_;
  std::stringstream response_;
};

/// The response, or the status and message that stopped the request.
std::string outcome(const HttpRequestHandler& handler, Request request) {
  try {
    handler(request);
    return request.response();
  } catch (const FcgiException& error) {
    return tansy::cat(error.status, ' ', error.what());
  }
}

HttpRequestHandler says(std::string text) {
  return [text](HttpContext& context) { context.getResponseStream() << text; };
}

TEST(HttpContext, QueryOptionsAreFoundUndecoded) {
  Request request("/", {{"QUERY_STRING", "a=1&&b&%41=2"}});
  for (const auto* name : {"a", "b", "%41"}) EXPECT_TRUE(request.getQueryOption(name)) << name;
  for (const auto* name : {"A", "1", ""}) EXPECT_FALSE(request.getQueryOption(name)) << name;
  EXPECT_THAT(outcome([](auto& context) { context.getQueryOption("a"); }, Request("/")),
              StartsWith("500 Somehow"));
}

TEST(HttpContext, RedirectsStayBelowTheUriAndOnOneLine) {
  const struct {
    const char *uri, *location, *sent;
  } cases[] = {{"/a/b", "c", "b/c"},
               {"/a/b/", "c", "c"},
               {"/a/b", "/x", "/x"},
               {"", "c", "c"},
               {"/a\r\nSet-Cookie: x", "c", "a%0D%0ASet-Cookie: x/c"}};
  for (const auto& [uri, location, sent] : cases) {
    Request request(uri);
    request.sendSmartRedirect(location).sendETag("*").sendStatus(302, "Go\n");
    EXPECT_EQ(request.response(),
              tansy::cat("Location: ", sent, "\nETag: *\nStatus: 302 Go%0A\n\n"));
  }
}

TEST(HttpContext, ConditionalHeadersDecideAgainstTheTag) {
  const auto match = "HTTP_IF_MATCH", none_match = "HTTP_IF_NONE_MATCH";
  const auto modified = "HTTP_IF_MODIFIED_SINCE", unmodified = "HTTP_IF_UNMODIFIED_SINCE";
  const std::pair<Headers, const char*> cases[] = {
      {{}, ""},
      {{{match, "\"7\""}}, ""},
      {{{match, "*"}}, ""},
      {{{match, "7"}}, "412"},
      {{{none_match, "\"7\""}}, "304"},
      {{{none_match, "W/\"7\""}}, ""},
      {{{none_match, "\"7\", \"8\""}}, ""},
      {{{none_match, "\"7\""}, {modified, "x"}}, ""},
      {{{none_match, "\"7\""}, {"REQUEST_METHOD", "HEAD"}}, "412"},
      {{{match, "*"}, {none_match, "*"}}, "400"},
      {{{modified, "x"}, {unmodified, "x"}}, "400"},
      {{{match, "*"}, {modified, "x"}}, "400"},
      {{{none_match, "*"}, {unmodified, "x"}}, "400"},
  };
  for (const auto& [headers, status] : cases) {
    const auto check = [](HttpContext& context) { context.CheckConditionals("7", {}); };
    EXPECT_EQ(outcome(check, Request("/", headers)).substr(0, 3), status)
        << testing::PrintToString(headers);
  }
}

TEST(HttpContext, OnlyRegularFilesAreTransferred) {
  const std::string content(5000, 'x');
  tansy::powersafe_write("/tmp/page", content);
  const auto send = [](HttpContext& context) {
    context.transferFileToResponse(context.getFullURI(), "text/plain");
  };
  const auto tag = '"' + GenerateETag("/tmp/page") + '"';

  EXPECT_THAT(outcome(send, Request("/tmp/page")),
              AllOf(StartsWith("Content-Type: text/plain\nETag: " + tag + "\nLast-Modified: "),
                    EndsWith(" GMT\nStatus: 200 OK\n\n" + content)));
  EXPECT_EQ(outcome(send, Request("/tmp/page", {{"HTTP_IF_NONE_MATCH", tag}})), "304 Not Modified");
  EXPECT_EQ(outcome(send, Request("/tmp/none")), "404 File '/tmp/none' does not exist.");
  EXPECT_EQ(outcome(send, Request("/tmp")), "500 Failed to open '/tmp' for reading.");
}

TEST(HttpDate, IsWrittenAndReadInOneForm) {
  const std::string date = "Sun, 06 Nov 1994 08:49:37 GMT";
  EXPECT_EQ(Format_HTTP_Date(std::time_t{784111777}), date);
  EXPECT_EQ(Format_HTTP_Date(Parse_HTTP_Date(date).value()), date);
  for (const auto* text : {"", "1994-11-06", "Sun, 06 Nov", "Sun, 31 Feb 1994 08:49:37 GMT"}) {
    EXPECT_FALSE(Parse_HTTP_Date(text)) << text;
  }
}

TEST(UrlRouter, RoutesByMethodAndWholeUri) {
  const auto route = [](const char* text, HttpRequestMethod method) {
    return RoutePattern(text, method, BaseRoute::yes);
  };
  const auto router = UrlRouter({{route("^/?$", HttpRequestMethod::GET), says("first")},
                                 {route("^/?$", HttpRequestMethod::GET), says("second")},
                                 {route("^/?$", HttpRequestMethod::PUT), says("put")}});
  EXPECT_EQ(outcome(router, Request("")), "first");
  EXPECT_EQ(outcome(router, Request("/", {{"REQUEST_METHOD", "PUT"}})), "put");
  EXPECT_EQ(outcome(router, Request("/x")), "404 Handler for '/x' not defined");
  EXPECT_THAT(outcome(router, Request("/x\n/")), StartsWith("404"));
  EXPECT_THAT(outcome(router, Request("/", {{"REQUEST_METHOD", "get"}})), StartsWith("404"));
  EXPECT_THROW("/items"_rp, std::runtime_error);
}

TEST(UrlRouter, NestedRoutersSeeTheRestOfTheUriAndItsNamedGroups) {
  const auto inner =
      UrlRouter({{R"(^/(?P<part>\w+)$)"_rp, [](HttpContext& context) {
                    says(context.getUrlParam("id") + context.getUrlParam("part"))(context);
                  }}});
  const RoutePattern item(R"(^/items/(?P<id>\d+))", HttpRequestMethod::Any, BaseRoute::no);
  EXPECT_EQ(outcome(UrlRouter({{item, inner}}), Request("/items/42/name")), "42name");
}

struct Links : RestLinkListHandlerHelperBase {
  void write_collection(const std::string& prefix, std::ostream& stream) override {
    stream << "<Item>" << prefix << "1</Item>";
  }
};

TEST(LinkList, AnswersOnlyGetWithTheListOrItsStylesheet) {
  EXPECT_EQ(outcome(Links(), Request("/api/items", {{"QUERY_STRING", ""}})),
            "Content-Type: application/xml\nStatus: 200 OK\n\n"
            "<?xml-stylesheet type=\"text/xsl\" href=\"?xsl\"?>\n<Item>items/1</Item>");
  EXPECT_THAT(outcome(Links(), Request("/", {{"QUERY_STRING", "xsl"}})),
              AllOf(StartsWith("Content-Type: text/xsl\n"), HasSubstr(Links::link_namespace)));
  EXPECT_EQ(outcome(Links(), Request("/", {{"REQUEST_METHOD", "PUT"}})),
            "405 PUT is unimplemented");
  EXPECT_EQ(outcome(Links(), Request("/", {{"REQUEST_METHOD", "X"}})), "405 Method Not Allowed");
}

}  // namespace
