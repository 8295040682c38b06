#include "Quillmere/core/platform/folder_ops.h"

#include <utility>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/platform/test_hooks.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

std::function<void(const fs::path&)>& heldFolderHook() {
  static std::function<void(const fs::path&)> hook;
  return hook;
}

}  // namespace

void setHeldFolderHook(std::function<void(const fs::path& dir)> hook) { heldFolderHook() = std::move(hook); }

void runHeldFolderHook(const fs::path& dir) {
  if (heldFolderHook()) heldFolderHook()(dir);
}

void deleteFile(const fs::path& path) {
  if (std::error_code error = base::removeNonFolder(path)) fail("cannot delete", path, error);
}

void HeldFolder::removeTree(const fs::path& name) const {
  if (!held()) return;
  const base::Removal removal = base::removeFolderTreeIn(ref(), name, base::OnFailure::kGoOn);
  // A failed entry stays and the walk goes on; a walk that could not go on
  // would leave entries that were never tried, and that is a failure.
  if (removal.outOfResources) fail("cannot remove", path_ / name, removal.error);
}

void HeldFolder::removeEntry(const fs::path& name) const {
  switch (typeOf(name)) {
    case base::EntryType::kFolder:
      removeTree(name);
      break;
    case base::EntryType::kFile:
    case base::EntryType::kOther:
      deleteFile(name);
      break;
    case base::EntryType::kMissing:
      break;
  }
}

}  // namespace quillmere
