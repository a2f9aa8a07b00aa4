#include <md5.h>
#include <tansy/encoding.h>
#include <tansy/files.h>
#include <tansy/md5.h>

namespace tansy {

Md5::Md5() : state_(std::make_unique<MD5Context>()) { MD5Init(state_.get()); }

Md5::~Md5() = default;

void Md5::append(std::string_view bytes) {
  MD5Update(state_.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::vector<std::uint8_t> Md5::finish() {
  std::vector<std::uint8_t> digest(MD5_DIGEST_LENGTH);
  MD5Final(digest.data(), state_.get());
  return digest;
}

std::vector<std::uint8_t> md5_hash(std::string_view text, std::size_t length) {
  Md5 md5;
  md5.append(length == 0 ? text : text.substr(0, length));
  return md5.finish();
}

std::string md5_hash_string(std::string_view text) { return encode_base64(slurp(md5_hash(text))); }

}  // namespace tansy
