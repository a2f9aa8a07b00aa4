#include "completers.h"

#include <pylon/subsystem.h>
#include <tansy/dictionary.h>
#include <tansy/paths.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "connection.h"
#include "endpoints.h"

namespace tool {
namespace {

namespace fs = std::filesystem;
using tansy::v2::Candidates;
using tansy::v2::CompletionSpec;

constexpr std::string_view route_index_path = "/index?format=json&complete=true";
constexpr unsigned int no_retries = 0;

Candidates service_names() try {
  Candidates names;
  for (const auto& entry : fs::recursive_directory_iterator(tansy::paths::run_dir)) {
    if (entry.path().filename() != tansy::paths::service_socket_name || !entry.is_socket())
      continue;
    const auto directory = entry.path().lexically_relative(tansy::paths::run_dir).parent_path();
    // The broker's socket lies in the run directory itself and has no name.
    if (!directory.empty()) names.push_back(service_name(directory));
  }
  return names;
} catch (const fs::filesystem_error&) {
  return {};
}

Candidates paths_for(pylon::RoutingDetail::Method method, const pylon::RoutingDetails& routes) {
  std::set<std::string> paths;
  for (const auto& route : routes.details()) {
    if (std::ranges::count(route.methods(), method) > 0) {
      paths.insert(route.patterns().begin(), route.patterns().end());
    }
  }
  return {paths.begin(), paths.end()};
}

std::shared_ptr<pylon::RoutingDetails> fetch_routes(const std::vector<std::string>& words) {
  const pylon::ZmqSubsystem subsystem(tansy::make_dictionary());
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i - 1] != "--bind") continue;
    if (words[i].starts_with('-')) break;
    const auto client = connect_to(words[i], no_retries);
    if (auto routes = client->get_as<pylon::RoutingDetails>(route_index_path)) return routes;
  }
  return nullptr;
}

}  // namespace

tansy::v2::Completer BindOptionCompleter() {
  return [](const CompletionSpec& request) { return compgen(request, service_names()); };
}

tansy::v2::Completer PathOptionCompleter(pylon::RoutingDetail::Method method) {
  return [method](const CompletionSpec& request) {
    const auto routes = fetch_routes(request.words);
    return routes ? compgen(request, paths_for(method, *routes)) : Candidates();
  };
}

}  // namespace tool
