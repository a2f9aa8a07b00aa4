#include <pylon/routes/proto_route.h>
#include <pylon/serdes.h>

namespace pylon {

void MessageRoute::reply_with(Context& context, const google::protobuf::Message& message) {
  for (const Format format : context.request.formats()) {
    if (format == Json) break;
    if (format == Proto || format == Bin) return context.reply.set_reply_proto(message, Proto);
    if (format == Text) return context.reply.set_reply_text(message);
  }
  context.reply.set_reply_json(message);
}

void MessageRoute::handle_body(const Request& request, google::protobuf::Message& message,
                               const std::function<void()>& hook) const {
  const bool binary = request.is(Proto) || request.is(Bin);
  if (!binary && !request.is(Json) && !request.maybe_json()) {
    refuse(provider(), UnsupportedMediaType, "Unsupported format: " + request.to_string());
  }
  try {
    if (binary) {
      from_binary(request.data(), message, tansy::TraceLevel::error);
    } else {
      from_json(
          request.data(), message, tansy::TraceLevel::error,
          ignore_unknown_fields() ? IgnoreUnknownFields::Ignore : IgnoreUnknownFields::Reject);
    }
    hook();
  } catch (const MessageException&) {
    throw;
  } catch (const std::exception& error) {
    refuse(provider(), BadRequest, error.what());
  }
}

}  // namespace pylon
