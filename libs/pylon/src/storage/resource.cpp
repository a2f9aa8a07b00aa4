#include <pylon/async_callback.h>
#include <pylon/exceptions.h>
#include <pylon/formats.h>
#include <pylon/refuse.h>
#include <pylon/resource.h>
#include <pylon/resource_params.h>
#include <tansy/log.h>
#include <tansy/md5.h>

#include <algorithm>
#include <chrono>

namespace pylon {
namespace {

constexpr std::chrono::seconds time_to_finish_work{5};

bool can_read(const Resource& resource, Format format) {
  const auto readable = resource.readable_formats();
  return format == Any ? !readable.empty() : std::ranges::count(readable, format) > 0;
}

Format format_to_save(const Resource& resource, std::string_view accept) {
  const auto readable = resource.readable_formats();
  if (readable.empty())
    refuse(resource.provider(), UnsupportedMediaType, "; save_into, no readable format");
  std::vector<Format> accepted;
  parse_accept(accept, accepted);
  const auto best = std::ranges::find_first_of(accepted, readable);
  return best == accepted.end() ? readable.front() : *best;
}

}  // namespace

bool Resource::exists(std::int64_t revision) const {
  const auto params = tansy::make_dictionary();
  params->set(revision_param, revision);
  return exists(params);
}

ResourceBase::ResourceBase(const std::string& name, Behavior behaviors)
    : behaviors_(behaviors), provider_("resource", name) {}

ResourceBase::~ResourceBase() { abandon_work(); }

bool ResourceBase::has_behavior(Behavior behavior) const { return (behaviors_ & behavior) != 0; }

void ResourceBase::set_behavior(Behavior behavior) { behaviors_ |= behavior; }

void ResourceBase::clear_behavior(Behavior behavior) { behaviors_ &= ~std::uint32_t{behavior}; }

std::shared_ptr<tansy::Provider> ResourceBase::provider() const { return provider_.get(); }

std::pair<std::string, Format> ResourceBase::read(const Params&, Format) const {
  refuse(provider(), NotImplemented, "; read, not implemented");
}

void ResourceBase::write(const Params&, Format, const std::string&, WritePolicy) {
  refuse(provider(), NotImplemented, "; write, not implemented");
}

void ResourceBase::erase(const Params&) {
  refuse(provider(), NotImplemented, "; erase, not implemented");
}

void ResourceBase::save_into(std::function<void(Content)> sink, std::string_view accept,
                             const Params& params) const {
  const auto read_params = params ? params : tansy::make_dictionary();
  auto [text, format] = read(read_params, format_to_save(*this, accept));
  // A tag from a second call could belong to a write that came in between.
  auto tag = read_provides_etag() ? read_params->get(calculated_etag_param, "")
                                  : etag(read_params, format).first;
  sink({std::move(text), to_mime_type(format), std::move(tag), params});
}

void ResourceBase::load_from(std::function<std::string()> source, std::string_view content_type,
                             const Params& params, WritePolicy policy) {
  std::vector<Format> formats;
  parse_content_type(content_type, formats);
  if (formats.empty()) {
    refuse(provider(), UnsupportedMediaType,
           tansy::cat("; load_from, unsupported content type: ", content_type));
  }
  write(params, formats.front(), source(), policy);
}

std::pair<std::string, Format> ResourceBase::etag(const Params& params, Format format) const {
  if (!can_read(*this, format)) {
    refuse(provider(), UnsupportedMediaType, "; etag, unsupported format: " + Format_Name(format));
  }
  const auto [text, read_format] = read(params, format);
  return {tansy::md5_hash_string(text), read_format};
}

std::uint64_t ResourceBase::size(const Params& params, Format format) const {
  return read(params, format).first.size();
}

bool ResourceBase::submit_work(const std::shared_ptr<tansy::DeferredWork>& work) {
  if (!queue_) queue_ = pylon_internal::resolve_queue();
  if (!queue_) return false;
  clean_work();
  pending_.push_back(work);
  queue_->get()->push(work);
  if (work->is_ready() && work->future().get() == tansy::DeferredWork::Result::dropped) {
    throw OverloadedException("too many requests");
  }
  return true;
}

void ResourceBase::clean_work() {
  std::erase_if(pending_, [](const auto& work) { return work->is_ready(); });
}

void ResourceBase::abandon_work() noexcept {
  for (const auto& work : pending_) work->cancel();
  const auto deadline = std::chrono::steady_clock::now() + time_to_finish_work;
  for (const auto& work : pending_) work->future().wait_until(deadline);
  clean_work();
  if (!pending_.empty()) tansy::log_warn(provider_.get(), tansy::here(), "failed to clean up work");
  pending_.clear();
}

}  // namespace pylon
