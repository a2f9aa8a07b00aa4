#pragma once

#include <quvfcgi/http_context.h>

/// Dispatches on the request method. A method that is unknown or not overridden throws 405.
class RequestMethodHandler {
 public:
  virtual ~RequestMethodHandler() = default;

  virtual void operator()(HttpContext& context);

  virtual void HandleGET(HttpContext& context);
  virtual void HandleHEAD(HttpContext& context);
  virtual void HandlePUT(HttpContext& context);
  virtual void HandlePOST(HttpContext& context);
  virtual void HandleDELETE(HttpContext& context);
  virtual void HandlePATCH(HttpContext& context);
  virtual void HandleOPTIONS(HttpContext& context);
};
