#pragma once

#include <pylon/reply.h>

#include "options.h"

// Each tells the user about a reply and returns the exit status.
namespace tool {

/// For a get: the body, unless it was saved.
int print_reply(const ArgCollection& arguments, const pylon::Reply& reply);

/// For a head: the type, the size and, where there are any, the ETag and the file name.
int print_headers(const ArgCollection& arguments, const pylon::Reply& reply);

/// For a put, and for a del alike: only a failure is told.
int report_put_reply(const ArgCollection& arguments, const pylon::Reply& reply);

/// For a post: like a put, and the body is saved when that was asked for. Throws when it cannot be.
int report_post_reply(const ArgCollection& arguments, const pylon::Reply& reply);

}  // namespace tool
