#include "client/transfer.h"

#include <pylon/header_names.h>
#include <support/scope_guard.h>
#include <tansy/dictionary.h>
#include <tansy/log.h>
#include <tansy/uuid.h>

#include <cstdint>
#include <ostream>
#include <utility>

#include "streams.h"

namespace pylon::pylon_internal {
namespace {

constexpr std::size_t piece_size = 1024 * 1024;

void write_data(const Reply& reply, std::ostream& out) {
  out.write(reply.data().data(), static_cast<std::streamsize>(reply.data().size()));
}

}  // namespace

Transfer::Transfer(Exchange& exchange, std::string_view path, const Headers& headers,
                   const tansy::Duration& timeout)
    : exchange_(exchange),
      path_(path),
      headers_(headers ? headers : tansy::make_dictionary()),
      timeout_(timeout) {}

std::shared_ptr<Message> Transfer::make_get() const {
  return exchange_.factory().make_get(path_, headers_, timeout_);
}

std::shared_ptr<const Reply> Transfer::download(std::ostream& out) {
  headers_->set(supports_chunked_transfer_header, "true");
  auto reply = exchange_.run(*make_get(), timeout_);
  if (reply->bad()) return reply;
  write_data(*reply, out);

  const auto id = reply->header(chunked_transfer_header);
  if (id.empty()) return reply;
  headers_->set(chunked_transfer_header, id);
  while (true) {
    // These requests carry no number: asking again would skip the piece whose reply was late.
    reply = exchange_.run_once(*make_get(), timeout_);
    if (reply->bad() || reply->data().empty()) return reply;
    write_data(*reply, out);
  }
}

std::shared_ptr<const Reply> Transfer::upload(MakeWrite make_write, std::istream& in) {
  // A caller that names a transfer is sending the pieces itself.
  if (headers_->has(chunked_transfer_header)) return send(make_write, read_to_end(in));
  return upload_in_pieces(make_write, in);
}

std::shared_ptr<const Reply> Transfer::upload_in_pieces(MakeWrite make_write, std::istream& in) {
  SCOPE_EXIT {
    headers_->erase(chunked_transfer_header);
    headers_->erase(chunk_number_header);
  };
  headers_->set(chunked_transfer_header, tansy::make_uuid().to_string());
  for (std::uint32_t number = 0;; ++number) {
    auto piece = read_up_to(in, piece_size);
    const bool closes_transfer = piece && piece->empty();
    headers_->set(chunk_number_header, number);
    auto reply = send(make_write, std::move(piece));
    if (reply->bad() || closes_transfer) return reply;
  }
}

std::shared_ptr<const Reply> Transfer::send(MakeWrite make_write, std::optional<std::string> data) {
  const auto& factory = exchange_.factory();
  if (!data) {
    tansy::log_error(tansy::here(), "failed to read the stream to upload to ", path_);
    return status_reply(factory, InternalServerError);
  }
  return exchange_.run(*(factory.*make_write)(path_, std::move(*data), headers_, timeout_),
                       timeout_);
}

}  // namespace pylon::pylon_internal
