#pragma once

#include <google/protobuf/message.h>
#include <pylon/refuse.h>
#include <pylon/resource.h>
#include <pylon/route.h>

#include <functional>

namespace pylon {

/// All of ProtoRoute that does not depend on the type of its message.
class MessageRoute : public Route {
 public:
  using Route::Route;

 protected:
  /// Whether a JSON body may carry fields that the message does not define.
  [[nodiscard]] virtual bool ignore_unknown_fields() const { return false; }

  /// Answers in the first of JSON, binary and text that the sender accepts, else in JSON.
  static void reply_with(Context& context, const google::protobuf::Message& message);

  /// Parses the body into the message and calls the hook. Fails with 415 for a body that is neither
  /// JSON nor binary, and with 400 for every exception that carries no status of its own.
  void handle_body(const Request& request, google::protobuf::Message& message,
                   const std::function<void()>& hook) const;
};

/// A route whose bodies are messages of type T. A subclass overrides the hooks that it offers; the
/// others answer 501. An exception gives 400 from a put or a post hook, and 500 from a get hook.
template <typename T>
class ProtoRoute : public MessageRoute {
 public:
  using MessageRoute::MessageRoute;

  void get(Context& context) const override {
    T message;
    get_proto(context, message);
    reply_with(context, message);
  }

  void put(Context& context) override { handle_put_or_post(context, WritePolicy::CreateOrReplace); }
  void post(Context& context) override { handle_put_or_post(context, WritePolicy::CreateOnly); }

 protected:
  /// Fills the reply's message.
  virtual void get_proto(Context& /*context*/, T& /*message*/) const {
    refuse(provider(), NotImplemented, "get proto not implemented");
  }

  /// The reply is 204 unless the hook sets another.
  virtual void put_proto(Context& /*context*/, const T& /*message*/) {
    refuse(provider(), NotImplemented, "put proto not implemented");
  }

  virtual void post_proto(Context& /*context*/, const T& /*message*/) {
    refuse(provider(), NotImplemented, "post proto not implemented");
  }

 private:
  void handle_put_or_post(Context& context, WritePolicy policy) {
    T message;
    handle_body(context.request, message, [&] {
      policy == WritePolicy::CreateOnly ? post_proto(context, message)
                                        : put_proto(context, message);
    });
  }
};

}  // namespace pylon
