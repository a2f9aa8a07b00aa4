#pragma once

#include <memory>
#include <string>

namespace nusa {

/// Creates the log directory when it is missing and hands it to the service account. Every outcome
/// goes to the platform log.
void prepare_log_directory();

/// The rotating files of the log directory. Its operations throw what the file system makes fail.
class LogFile {
 public:
  LogFile();
  ~LogFile();

  /// Appends a message, which ends in a newline, after its time stamp and flushes it.
  void write(const std::string& message);

 private:
  struct Sink;
  std::unique_ptr<Sink> sink_;
};

}  // namespace nusa
