#include <tansy/uuid.h>
#include <uuid/uuid.h>

namespace tansy {

std::string Uuid::to_string() const {
  char text[UUID_STR_LEN];
  uuid_unparse_lower(bytes.data(), text);
  return text;
}

Uuid make_uuid() {
  Uuid uuid;
  uuid_generate_random(uuid.bytes.data());
  return uuid;
}

}  // namespace tansy
