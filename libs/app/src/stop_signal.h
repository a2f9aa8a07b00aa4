#pragma once

/// The process's request to stop. Signals are caught rather than blocked or ignored, because a
/// child command would inherit either of those.
namespace stop_signal {

/// Makes SIGTERM and SIGINT request the stop and SIGPIPE harmless.
void install();

/// A failure status is kept over a later success.
void request(int exit_status);

/// Returns the exit status once the stop has been requested.
int wait();

}  // namespace stop_signal
