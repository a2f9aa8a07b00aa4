#include "fcgi_context.h"

#include <support/strprintf.h>
#include <tansy/files.h>
#include <tansy/log.h>

#include "fcgi_connection.h"

namespace {

std::optional<std::string> find(const FcgiParameters& parameters, std::string_view name) {
  const auto entry = parameters.find(name);
  if (entry == parameters.end()) return std::nullopt;
  return entry->second;
}

bool is_broken_pipe(const std::exception& error) {
  const auto* system_error = dynamic_cast<const boost::system::system_error*>(&error);
  return system_error && system_error->code().value() == EPIPE;
}

}  // namespace

FcgiContext::FcgiContext(FcgiConnection& connection, std::istream& request, std::ostream& response,
                         const FcgiParameters& parameters,
                         std::shared_ptr<tansy::Provider> provider)
    : HttpContext(find(parameters, "DOCUMENT_URI").value_or(""), 0),
      connection_(connection),
      request_(request),
      response_(response),
      parameters_(parameters),
      provider_(std::move(provider)) {}

FcgiContext::~FcgiContext() {
  try {
    FlushOutput();
  } catch (const std::exception& error) {
    if (is_broken_pipe(error)) return;
    tansy::log_error(provider_, tansy::here(),
                     "FcgiContext failed to flush socket: ", error.what());
  }
}

HttpContext& FcgiContext::sendHeader(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  SCOPE_EXIT { va_end(arguments); };
  write(vstrprintf(format, arguments));
  return *this;
}

std::size_t FcgiContext::PrintF(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  SCOPE_EXIT { va_end(arguments); };
  return write(vstrprintf(format, arguments));
}

HttpContext::OptionalText FcgiContext::_getRequestHeader(const char* name) const {
  return find(parameters_, name);
}

std::shared_ptr<tansy::Dictionary> FcgiContext::getRequestHeaders() const {
  auto headers = tansy::make_dictionary();
  for (const auto& [name, value] : parameters_) headers->set(name, value);
  return headers;
}

std::size_t FcgiContext::readRequest(char* buffer, std::size_t size) {
  return request_.read(buffer, size).gcount();
}

std::size_t FcgiContext::writeResponse(const char* buffer, std::size_t size) {
  response_.write(buffer, size);
  return size;
}

void FcgiContext::FlushOutput() { connection_.flushOutput(); }

std::string FcgiContext::getRequest() { return tansy::slurp(request_); }
