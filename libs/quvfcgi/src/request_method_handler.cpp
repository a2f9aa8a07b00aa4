#include <quvfcgi/request_method_handler.h>

namespace {

[[noreturn]] void unimplemented(const char* method) {
  throw FcgiException::Format(405, "%s is unimplemented", method);
}

}  // namespace

void RequestMethodHandler::operator()(HttpContext& context) {
  switch (context.getRequestMethod()) {
    case HttpRequestMethod::HEAD:
      return HandleHEAD(context);
    case HttpRequestMethod::GET:
      return HandleGET(context);
    case HttpRequestMethod::PUT:
      return HandlePUT(context);
    case HttpRequestMethod::POST:
      return HandlePOST(context);
    case HttpRequestMethod::DELETE:
      return HandleDELETE(context);
    case HttpRequestMethod::PATCH:
      return HandlePATCH(context);
    case HttpRequestMethod::OPTIONS:
      return HandleOPTIONS(context);
    case HttpRequestMethod::Any:
      throw FcgiException(405);
  }
}

void RequestMethodHandler::HandleGET(HttpContext&) { unimplemented("GET"); }
void RequestMethodHandler::HandleHEAD(HttpContext&) { unimplemented("HEAD"); }
void RequestMethodHandler::HandlePUT(HttpContext&) { unimplemented("PUT"); }
void RequestMethodHandler::HandlePOST(HttpContext&) { unimplemented("POST"); }
void RequestMethodHandler::HandleDELETE(HttpContext&) { unimplemented("DELETE"); }
void RequestMethodHandler::HandlePATCH(HttpContext&) { unimplemented("PATCH"); }
void RequestMethodHandler::HandleOPTIONS(HttpContext&) { unimplemented("OPTIONS"); }
