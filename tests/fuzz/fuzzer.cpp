// libFuzzer's entry points for the target that FUZZ_TARGET names.
#include <tansy/logger.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "targets/target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tansy::set_log_level(tansy::TraceLevel::off);
  if (const char* corpus = std::getenv("PV5_FUZZ_CORPUS")) {
    for (int number = 0; const std::string& seed : fuzz::FUZZ_TARGET.seeds()) {
      std::ofstream(std::filesystem::path(corpus) / ("seed" + std::to_string(++number))) << seed;
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FUZZ_TARGET.run({reinterpret_cast<const char*>(data), size});
  return 0;
}
