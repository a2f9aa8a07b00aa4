#pragma once

#include <stdexcept>

namespace tansy {

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A mistake on the command line.
class ArgException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace tansy
