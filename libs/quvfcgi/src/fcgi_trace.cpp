#include "fcgi_trace.h"

#include <tansy/encoding.h>
#include <tansy/files.h>
#include <tansy/text.h>

namespace {

constexpr std::size_t trace_limit = 4096;

bool is_secret(std::string_view name) {
  return name == "HTTP_AUTHORIZATION" || name == "HTTP_PROXY_AUTHORIZATION" ||
         name == "HTTP_COOKIE";
}

}  // namespace

std::string receive_trace(const FcgiParameters& parameters) {
  std::string trace = "rx: \n";
  for (const auto& [name, value] : parameters) {
    trace += tansy::cat(name, ": ", is_secret(name) ? "***" : value, '\n');
  }
  return trace;
}

std::string send_trace(std::string_view content) {
  auto text = content.substr(0, trace_limit);
  auto data = content;
  if (const auto blank_line = text.find("\n\n"); blank_line != std::string_view::npos) {
    text = text.substr(0, blank_line + 1);
    data = content.substr(blank_line + 2);
  }
  auto trace = tansy::cat("tx: \n", text);
  if (data.empty()) return trace;
  const auto hex = tansy::join_hex(tansy::slurp_bytes(data.substr(0, trace_limit)), " ");
  return tansy::cat(trace, "Data: ", hex, data.size() > trace_limit ? " ... " : "", '\n');
}
