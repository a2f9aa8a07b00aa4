#include <pylon/exceptions.h>
#include <pylon/formats.h>
#include <pylon/header_names.h>
#include <pylon/message_factory.h>
#include <pylon/path_text.h>
#include <tansy/dictionary.h>
#include <tansy/parse.h>
#include <tansy/text.h>

#include <limits>
#include <utility>

#include "key_values.h"

namespace pylon {
namespace {

using pylon_internal::append_entry;
using pylon_internal::PidFinder;

void append_entries(pylon_internal::KeyValues& list, const tansy::Dictionary& entries) {
  for (const auto& key : entries.keys()) append_entry(list, key, entries.get(key, ""));
}

void add_recipients(Head& head, std::string_view recipients) {
  for (const auto& piece : tansy::split(recipients, ",", false, true)) {
    int pid = 0;
    if (!tansy::try_parse_prefix(piece, &pid)) throw Exception("Invalid 'to': " + piece);
    head.add_to()->set_pid(pid);
  }
}

void take_format_from_content_type(Head& head) {
  for (const auto& header : head.headers()) {
    if (!keys_match(header.key(), content_type_header, pylon_internal::KeyMatch::any_case))
      continue;
    const auto format = pylon_internal::to_format(header.value());
    if (format != Unknown) head.set_format(format);
  }
}

class MessageFactoryImpl final : public MessageFactory {
 public:
  explicit MessageFactoryImpl(std::shared_ptr<PidFinder> finder) : finder_(std::move(finder)) {}

  std::shared_ptr<Message> make_head(std::string_view path, const Headers& headers,
                                     const tansy::Duration& timeout) const override {
    auto message = std::make_shared<Message>();
    add_head(*message->mutable_head(), path, headers, timeout);
    return message;
  }

  std::shared_ptr<Message> make_get(std::string_view path, const Headers& headers,
                                    const tansy::Duration& timeout) const override {
    auto message = std::make_shared<Message>();
    add_head(*message->mutable_get()->mutable_head(), path, headers, timeout);
    return message;
  }

  std::shared_ptr<Message> make_put(std::string_view path, std::string body, const Headers& headers,
                                    const tansy::Duration& timeout) const override {
    auto message = std::make_shared<Message>();
    fill_write(*message->mutable_put(), path, std::move(body), headers, timeout);
    return message;
  }

  std::shared_ptr<Message> make_post(std::string_view path, std::string body,
                                     const Headers& headers,
                                     const tansy::Duration& timeout) const override {
    auto message = std::make_shared<Message>();
    fill_write(*message->mutable_post(), path, std::move(body), headers, timeout);
    return message;
  }

  std::shared_ptr<Message> make_del(std::string_view path, const Headers& headers,
                                    const tansy::Duration& timeout) const override {
    auto message = std::make_shared<Message>();
    add_head(*message->mutable_del()->mutable_head(), path, headers, timeout);
    return message;
  }

  std::shared_ptr<Message> make_message(const void* data, std::size_t size) const override {
    if (std::cmp_greater(size, std::numeric_limits<int>::max())) return nullptr;
    auto message = std::make_shared<Message>();
    return message->ParseFromArray(data, static_cast<int>(size)) ? message : nullptr;
  }

  std::shared_ptr<Message> make_response(const std::shared_ptr<Message>& request,
                                         int pid) const override {
    if (!request || request->has_response()) return nullptr;
    const auto* asked = pylon_internal::find_head(*request);
    if (!asked) return nullptr;

    auto message = make_response(NotFound);
    auto& head = *message->mutable_response()->mutable_head();
    head.mutable_from()->set_pid(pid);
    head.add_to()->set_pid(asked->from().pid());
    head.set_path(asked->path());
    head.set_format(asked->format());
    return message;
  }

  std::shared_ptr<Message> make_response(Status status) const override {
    auto message = std::make_shared<Message>();
    message->mutable_response()->set_status(status);
    return message;
  }

  [[nodiscard]] std::shared_ptr<PidFinder> finder() const override { return finder_; }

 private:
  void add_head(Head& head, std::string_view path_text, const Headers& headers,
                const tansy::Duration& timeout) const {
    std::string recipients;
    const auto query = tansy::make_dictionary();
    pylon_internal::parse_recipient(path_text, &recipients, head.mutable_path(), query);

    head.mutable_from()->set_pid(finder_->my_pid());
    add_recipients(head, recipients);
    append_entry(*head.mutable_meta(), ttl_meta_key, timeout.to_string(0));
    append_entries(*head.mutable_params(), *query);
    if (query->has(format_param))
      head.set_format(pylon_internal::to_format(query->get(format_param, "")));
    if (headers) append_entries(*head.mutable_headers(), *headers);
  }

  template <typename PutOrPost>
  void fill_write(PutOrPost& request, std::string_view path, std::string body,
                  const Headers& headers, const tansy::Duration& timeout) const {
    auto& head = *request.mutable_head();
    add_head(head, path, headers, timeout);
    take_format_from_content_type(head);
    if (head.format() == Empty) return;
    pylon_internal::fill_body(*request.mutable_body(), head.format(), std::move(body));
  }

  std::shared_ptr<PidFinder> finder_;
};

}  // namespace

std::shared_ptr<MessageFactory> make_message_factory(const std::shared_ptr<PidFinder>& finder) {
  return std::make_shared<MessageFactoryImpl>(finder ? finder : pylon_internal::make_pid_finder());
}

}  // namespace pylon
