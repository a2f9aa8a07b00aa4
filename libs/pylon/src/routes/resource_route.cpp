#include <pylon/defaults.h>
#include <pylon/header_names.h>
#include <pylon/refuse.h>
#include <pylon/resource_params.h>
#include <pylon/routes/resource_route.h>
#include <tansy/log.h>
#include <tansy/text.h>

#include <algorithm>
#include <optional>

namespace pylon {
namespace {

using tansy::cat;
using tansy::here;
using tansy::TraceLevel;

constexpr std::string_view reply_header_prefix = "reply_hdr.";

bool lists(const std::vector<Format>& formats, Format format) {
  return std::ranges::count(formats, format) > 0;
}

std::optional<Format> first_accepted(const Request& request, const std::vector<Format>& offered) {
  for (const Format format : request.formats()) {
    if (lists(offered, format)) return format;
  }
  return std::nullopt;
}

std::string etag_in(const Request& request, std::string_view header) {
  return tansy::trim_ends(request.header(header), "\"");
}

/// What makes the resource unfit to be served; empty when nothing does.
std::string_view flaw_of(const ResourceBase* resource) {
  if (!resource) return "a nullptr resource; the resource cannot be null";
  if (lists(resource->readable_formats(), Unknown)) {
    return "an unknown readable format; the format cannot be unknown";
  }
  if (lists(resource->writeable_formats(), Unknown)) {
    return "an unknown writeable format; the format cannot be unknown";
  }
  return {};
}

}  // namespace

ResourceRoute::ResourceRoute(const std::string& name, const std::string& methods,
                             const RoutePattern& pattern, std::shared_ptr<ResourceBase> resource,
                             Access access, int options)
    : Route(name, methods, pattern, access), resource_(std::move(resource)), options_(options) {
  if (const auto flaw = flaw_of(resource_.get()); !flaw.empty()) {
    throw Exception(tansy::trace_error(here(), "ResourceRoute[", name, "] has ", flaw));
  }
}

void ResourceRoute::prime(const std::shared_ptr<const tansy::Dictionary>& settings) {
  Route::prime(settings);
  const auto ttl = session_ttl_in(settings);
  if (!ttl) return;
  resource_->set_ttl(*ttl);
  tansy::log_extreme(provider(), here(), name(), " session TTL set to ", ttl->to_string());
}

bool ResourceRoute::supports_chunked_transfer() const {
  return resource_->supports_chunked_transfer();
}

void ResourceRoute::head(Context& context) const {
  const Format format = read_format(context.request);
  if (!resource_->exists(context.params)) throw MessageException(NotFound, "does not exist");
  context.reply.set_header(content_length_header, cat(resource_->size(context.params, format)));
  const auto [etag, actual_format] = resource_->etag(context.params, format);
  context.reply.set_header(etag_header, etag);
  context.reply.set_format_status(actual_format, NoContent);
}

void ResourceRoute::get(Context& context) const {
  const Format format = read_format(context.request);
  const bool read_provides_etag = resource_->read_provides_etag();
  std::string etag;
  if (!read_provides_etag) {
    etag = resource_->etag(context.params, format).first;
    check_if_none_match(context.request, etag);
  }
  auto [data, actual_format] = resource_->read(context.params, format);
  if (read_provides_etag) {
    etag = context.params->get(calculated_etag_param, "");
    check_if_none_match(context.request, etag);
  }
  set_download_headers(context, data.size());
  context.reply.set_header(etag_header, etag);
  context.reply.set_reply(actual_format, std::move(data));
}

void ResourceRoute::put(Context& context) {
  handle_put_or_post(context, WritePolicy::CreateOrReplace);
}

void ResourceRoute::post(Context& context) { handle_put_or_post(context, WritePolicy::CreateOnly); }

void ResourceRoute::handle_put_or_post(Context& context, WritePolicy policy) {
  const Format format = write_format(context.request);
  check_if_match(context, {format});
  if (context.request.is(Empty)) {
    resource_->erase(context.params);
  } else {
    resource_->write(context.params, format, context.request.data(), policy);
  }
  acknowledge_change(context);
  if (context.params->has(created_param)) context.reply.set_status(Created);
}

void ResourceRoute::del(Context& context) {
  check_if_match(context, resource_->readable_formats());
  resource_->erase(context.params);
  acknowledge_change(context);
}

Format ResourceRoute::read_format(const Request& request) const {
  const auto readable = resource_->readable_formats();
  return first_accepted(request, readable).value_or(readable.at(0));
}

Format ResourceRoute::write_format(const Request& request) const {
  const auto writeable = resource_->writeable_formats();
  if (const auto format = first_accepted(request, writeable)) return *format;
  if (lists(writeable, Any)) return Any;
  refuse(provider(), UnsupportedMediaType, "unsupported format: " + request.to_string());
}

void ResourceRoute::check_if_none_match(const Request& request, const std::string& etag) const {
  if (request.has_header(if_none_match_header) && etag_in(request, if_none_match_header) == etag) {
    refuse(provider(), NotModified, "resource hasn't changed", TraceLevel::debug);
  }
}

// The resource can still change between this check and the write, so the tag that matched is left
// in the parameters for the resource to check again under its own lock.
void ResourceRoute::check_if_match(Context& context, const std::vector<Format>& formats) const {
  const std::string expected = etag_in(context.request, if_match_header);
  if (expected.empty() || expected == "*") return;
  for (const Format format : formats) {
    const auto [etag, actual_format] = resource_->etag(context.params, format);
    if (etag != expected) continue;
    context.params->set(expected_etag_param, etag);
    context.params->set(expected_etag_format_param, Format_Name(actual_format));
    return;
  }
  context.reply.set_header(etag_header, resource_->etag(context.params, formats.at(0)).first);
  refuse(provider(), PreconditionFailed, "resource changed since last request", TraceLevel::debug);
}

void ResourceRoute::set_download_headers(Context& context, std::size_t size) const {
  if (options_ & Download) {
    const std::string file = context.params->get(filename_param, "file");
    context.reply.set_header(content_disposition_header, cat("attachment; filename=\"", file, '"'));
  }
  copy_reply_headers(context);

  // The sender's own headers are parameters too. Were its transfer id echoed with a whole document,
  // it would ask for the next piece without end.
  const std::string transfer = context.params->get(chunked_transfer_header, "");
  if (supports_chunked_transfer() && !transfer.empty()) {
    context.reply.set_header(chunked_transfer_header, transfer);
  } else {
    context.reply.set_header(content_length_header, cat(size));
  }
}

void ResourceRoute::copy_reply_headers(Context& context) const {
  if (!(options_ & ReplyHeaders)) return;
  for (const std::string& key : context.params->keys()) {
    if (!key.starts_with(reply_header_prefix)) continue;
    context.reply.set_header(key.substr(reply_header_prefix.size()), context.params->get(key, ""));
  }
}

void ResourceRoute::acknowledge_change(Context& context) const {
  copy_reply_headers(context);
  if (resource_->has_behavior(Resource::DeferOnChange)) context.reply.set_status(Accepted);
}

}  // namespace pylon
