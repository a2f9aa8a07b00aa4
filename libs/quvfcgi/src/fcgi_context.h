#pragma once

#include <quvfcgi/fcgi_request_reader.h>
#include <quvfcgi/http_context.h>
#include <tansy/provider.h>

class FcgiConnection;

/// The context of one FastCGI request. Its destruction sends what is left of the response.
class FcgiContext final : public HttpContext {
 public:
  FcgiContext(FcgiConnection& connection, std::istream& request, std::ostream& response,
              const FcgiParameters& parameters, std::shared_ptr<tansy::Provider> provider);
  ~FcgiContext() override;

  HttpContext& sendHeader(const char* format, ...) override;
  OptionalText _getRequestHeader(const char* name) const override;
  std::shared_ptr<tansy::Dictionary> getRequestHeaders() const override;
  std::size_t readRequest(char* buffer, std::size_t size) override;
  std::size_t writeResponse(const char* buffer, std::size_t size) override;
  std::size_t PrintF(const char* format, ...) override;
  std::istream& getRequestStream() override { return request_; }
  std::ostream& getResponseStream() override { return response_; }
  void FlushOutput() override;

  /// The rest of the request body.
  std::string getRequest();

 private:
  std::size_t write(const std::string& text) { return writeResponse(text.data(), text.size()); }

  FcgiConnection& connection_;
  std::istream& request_;
  std::ostream& response_;
  const FcgiParameters& parameters_;
  std::shared_ptr<tansy::Provider> provider_;
};
