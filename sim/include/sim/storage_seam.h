#pragma once

#include <filesystem>
#include <fstream>
#include <string>

/// A storage that fails as worn flash does. While a fault is set for a file's name, a rename over a
/// file of that name fails with EIO, or the sync of its directory right after such a rename does.
/// The library `storage_seam` replaces `rename` and `fsync`, linked into a test or preloaded into
/// the controller. The faults are files, so that a test sets them for another process too.
namespace sim::storage_seam {

enum class Step { rename, directory_sync };

inline const std::filesystem::path faults_folder = "/tmp/storage_faults";

inline std::filesystem::path fault_file(Step step, const std::string& file_name) {
  return faults_folder / (step == Step::rename ? "rename" : "directory_sync") / file_name;
}

/// Each such step for a file of that name fails from now on.
inline void set_fault(Step step, const std::string& file_name) {
  const auto fault = fault_file(step, file_name);
  std::filesystem::create_directories(fault.parent_path());
  std::ofstream{fault};
}

inline void clear_faults() { std::filesystem::remove_all(faults_folder); }

}  // namespace sim::storage_seam
