#pragma once

#include <json/document.h>
#include <pylon/refuse.h>
#include <pylon/resource.h>
#include <pylon/route.h>

#include <string>
#include <utility>

namespace pylon {

/// A route whose bodies are free-form JSON. A subclass overrides the hooks that it offers; the
/// others answer 501. It lives in its header so that only its users link the JSON library.
class JsonRoute : public Route {
 public:
  using Route::Route;

  void get(Context& context) const override {
    std::string text;
    get_json(context, &text);
    if (!text.empty()) context.reply.set_reply_json(std::move(text));
  }

  void put(Context& context) override { handle_put_or_post(context, WritePolicy::CreateOrReplace); }
  void post(Context& context) override { handle_put_or_post(context, WritePolicy::CreateOnly); }

 protected:
  /// Fills in the reply's text. Left empty, the reply is 204.
  virtual void get_json(Context& /*context*/, std::string* /*text*/) const {
    refuse(provider(), NotImplemented, "get json not implemented");
  }

  /// A JsonException gives 400, as a body that does not parse does.
  virtual void put_json(Context& /*context*/, const quorvintex::JsonDocument& /*body*/) {
    refuse(provider(), NotImplemented, "put json not implemented");
  }

  virtual void post_json(Context& /*context*/, const quorvintex::JsonDocument& /*body*/) {
    refuse(provider(), NotImplemented, "post json not implemented");
  }

 private:
  void handle_put_or_post(Context& context, WritePolicy policy) {
    const Request& request = context.request;
    if (!request.is(Json) && !request.maybe_json()) {
      refuse(provider(), UnsupportedMediaType, "Unsupported format: " + request.to_string());
    }
    try {
      const auto body = quorvintex::make_json_parser()->parse(request.data());
      policy == WritePolicy::CreateOnly ? post_json(context, *body) : put_json(context, *body);
    } catch (const quorvintex::JsonException& error) {
      refuse(provider(), BadRequest, tansy::cat("parse error: ", error.what()));
    }
  }
};

}  // namespace pylon
