#pragma once

#include <pylon/resource.h>
#include <pylon/route.h>

#include <memory>
#include <string>
#include <vector>

namespace pylon {

/// Serves one resource, in the first format that both the sender and the resource know.
///
/// A get whose If-None-Match names the current ETag is answered with 304. A change whose If-Match
/// does not is refused with 412 and the current "ETag". The resource's own failures pass through.
class ResourceRoute : public Route {
 public:
  enum Options {
    Download = 1,      ///< A get offers the body as a file.
    ReplyHeaders = 2,  ///< Each parameter "reply_hdr.<name>" becomes a header of the reply.
  };

  /// Throws Exception when the resource is null or lists the format Unknown.
  ResourceRoute(const std::string& name, const std::string& methods, const RoutePattern& pattern,
                std::shared_ptr<ResourceBase> resource, Access access = Public, int options = 0);

  /// Also hands the setting "session_ttl" to the resource.
  void prime(const std::shared_ptr<const tansy::Dictionary>& settings) override;
  [[nodiscard]] bool supports_chunked_transfer() const override;

  /// Answers 204 with "Content-Length" and "ETag", or 404 when nothing is stored.
  void head(Context& context) const override;
  void get(Context& context) const override;

  /// If-Match is compared with the ETag of the body's format. A request in the format Empty erases,
  /// provided that it accepts a writeable format. A post only creates.
  void put(Context& context) override;
  void post(Context& context) override;

  /// If-Match may name the ETag of any readable format.
  void del(Context& context) override;

 private:
  [[nodiscard]] Format read_format(const Request& request) const;
  [[nodiscard]] Format write_format(const Request& request) const;
  void handle_put_or_post(Context& context, WritePolicy policy);
  void check_if_none_match(const Request& request, const std::string& etag) const;
  void check_if_match(Context& context, const std::vector<Format>& formats) const;
  void set_download_headers(Context& context, std::size_t size) const;
  void copy_reply_headers(Context& context) const;
  void acknowledge_change(Context& context) const;

  const std::shared_ptr<ResourceBase> resource_;
  const int options_;
};

}  // namespace pylon
