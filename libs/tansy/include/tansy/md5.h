#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct MD5Context;

namespace tansy {

/// The MD5 digest of bytes that arrive in several runs.
class Md5 {
 public:
  Md5();
  ~Md5();

  void append(std::string_view bytes);

  /// The 16 bytes of the digest. Nothing may be appended afterwards.
  std::vector<std::uint8_t> finish();

 private:
  std::unique_ptr<MD5Context> state_;
};

/// The digest of the first `length` bytes, or of the whole text when that is 0.
std::vector<std::uint8_t> md5_hash(std::string_view text, std::size_t length = 0);

/// The digest in Base64: 24 characters.
std::string md5_hash_string(std::string_view text);

}  // namespace tansy
