/*
 * Moves a folder aside for a test and restores it afterwards.
 */
#include "test_support/folder_set_aside.h"

#include <stdexcept>
#include <system_error>
#include <utility>

#include "test_support/test_support.h"

namespace fs = std::filesystem;

namespace testing_support {

FolderSetAside::FolderSetAside(fs::path folder)
    : folder_(std::move(folder)), aside_(folder_.native() + fs::path("-test-aside").native()) {
  if (fs::exists(fs::symlink_status(aside_))) throw std::runtime_error("leftover " + aside_.u8string());
  if (fs::exists(fs::symlink_status(folder_))) fs::rename(folder_, aside_);
  // Read after the rename, so it is true only when something was actually moved aside.
  hadFolder_ = fs::exists(fs::symlink_status(aside_));
}

FolderSetAside::~FolderSetAside() {
  removeAll(folder_);
  std::error_code ec;
  // Takes an error code so the destructor never throws; a failed restore leaves the aside folder
  // in place.
  if (hadFolder_) fs::rename(aside_, folder_, ec);
}

}  // namespace testing_support
