#pragma once

#include <support/scope_guard.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

/// Formats as vprintf does. Throws std::bad_alloc when formatting fails.
[[gnu::format(printf, 1, 0)]] inline std::string vstrprintf(const char* format, va_list arguments) {
  char* buffer = nullptr;
  if (vasprintf(&buffer, format, arguments) < 0) throw std::bad_alloc();
  SCOPE_EXIT { std::free(buffer); };
  return buffer;
}

/// Formats as printf does. Throws std::bad_alloc when formatting fails.
[[gnu::format(printf, 1, 2)]] inline std::string strprintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  SCOPE_EXIT { va_end(arguments); };
  return vstrprintf(format, arguments);
}
