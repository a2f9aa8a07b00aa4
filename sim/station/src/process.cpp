#include <fcntl.h>
#include <spawn.h>
#include <station/process.h>
#include <support/scope_guard.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <csignal>
#include <system_error>

namespace station {
namespace {

constexpr int signal_status_base = 128;

std::vector<char*> pointers_to(const std::vector<std::string>& texts, char** more = nullptr) {
  std::vector<char*> pointers;
  for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  for (; more && *more; ++more) pointers.push_back(*more);
  pointers.push_back(nullptr);
  return pointers;
}

void check(int error, const std::string& what) {
  if (error != 0) throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

Process::Process(const std::vector<std::string>& command,
                 const std::vector<std::string>& environment, const std::string& output_file) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  SCOPE_EXIT { posix_spawn_file_actions_destroy(&files); };
  tansy::UniqueFd far_end;
  if (!output_file.empty()) {
    int ends[2];
    check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0 ? 0 : errno, "socketpair");
    input_.reset(ends[0]);
    far_end.reset(ends[1]);
    posix_spawn_file_actions_adddup2(&files, far_end.get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output_file.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  }

  // We may be ignoring the signals that are to stop the child.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  SCOPE_EXIT { posix_spawnattr_destroy(&attributes); };
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  check(posix_spawnp(&pid_, command.front().c_str(), &files, &attributes,
                     pointers_to(command).data(), pointers_to(environment, environ).data()),
        command.front());
}

Process::~Process() {
  if (exit_status()) return;
  signal(SIGKILL);
  waitpid(pid_, nullptr, 0);
}

void Process::type(std::string_view keys) {
  send(input_.get(), keys.data(), keys.size(), MSG_NOSIGNAL);
}

void Process::signal(int number) {
  if (!exit_status_) kill(pid_, number);
}

std::optional<int> Process::exit_status() {
  if (int status = 0; !exit_status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : signal_status_base + WTERMSIG(status);
  }
  return exit_status_;
}

}  // namespace station
