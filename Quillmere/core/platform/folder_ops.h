#ifndef QUILLMERE_CORE_PLATFORM_FOLDER_OPS_H_
#define QUILLMERE_CORE_PLATFORM_FOLDER_OPS_H_

#include <filesystem>
#include <functional>
#include <vector>

#include "base/entry_type.h"
#include "base/tree_removal.h"

namespace quillmere {

// A folder of the scratch folder's tree, opened once and held open for as
// long as a job works in it, and the operations the jobs make in it. Others
// may rename, swap or replace the folder's path meanwhile: every operation
// works on the folder that was opened and checked, never on what its path
// names later (POSIX: relative to its descriptor; Windows: the handle denies
// delete sharing, so the path cannot be renamed or replaced while it is
// held). None of them goes through a symbolic link or junction, and none
// waits on a FIFO.
class HeldFolder {
 public:
  // Opens `dir` and checks what was opened: a real folder, not a link or
  // junction in its place, and (POSIX) one of the user (or root) that group
  // and others may not write, as ssh judges ~/.ssh; otherwise JobError. A
  // missing folder gives a HeldFolder that holds nothing, and stays missing
  // for its whole life, whatever appears under its path later.
  static HeldFolder open(const std::filesystem::path& dir);

  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  ~HeldFolder();

  // The sub-folder `name` (one component), opened from this one and checked
  // as open() checks; missing (or this one missing) gives one that holds
  // nothing.
  HeldFolder openFolder(const std::filesystem::path& name) const;

  bool held() const;
  // The path it was opened by, ending with a separator; for messages and
  // (Windows) for the entries below the pinned folder.
  const std::filesystem::path& path() const { return path_; }
  base::HeldFolderRef ref() const;

  // The names of every entry but "." and "..", in the order the system
  // returns them. Throws JobError when it cannot be listed or holds nothing.
  std::vector<std::filesystem::path> names() const;

  // What the entry `name` is by itself, never by what a link points to;
  // kMissing in a folder that holds nothing. Never throws.
  base::EntryType typeOf(const std::filesystem::path& name) const noexcept;

  // Removes the folder `name` with everything in it, content first. A
  // failed entry stays with the folders that hold it and the removal goes
  // on; a link or junction is removed itself and never entered. Throws
  // JobError only when the walk ran out of memory or descriptors.
  void removeTree(const std::filesystem::path& name) const;

  // Deletes the entry `name` that is not a real folder (a file, or a link,
  // FIFO or other special entry itself) without changing its attributes.
  // Throws JobError when the system refuses (read-only, held open by another
  // program, gone, no right) or the entry is a folder.
  void deleteFile(const std::filesystem::path& name) const;

  // Removes whatever `name` is: a real folder as removeTree does, anything
  // else as deleteFile does. Nothing there is no failure.
  void removeEntry(const std::filesystem::path& name) const;

  // Removes the folder held itself when it is empty and its path still
  // names it; keeps it otherwise. Nothing is held afterwards. Throws
  // JobError when the removal fails for another reason.
  void removeIfEmpty();

  // Lets go of the folder: a job that is done with it lets others rename it
  // again (Windows) before it waits on the host. Nothing is held afterwards.
  void release() noexcept;

 private:
  HeldFolder() = default;

  std::filesystem::path path_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// Deletes the entry at `path` that is not a real folder (a file, or a link,
// FIFO or other special entry itself) without changing its attributes
// first: the command file, which lies outside the scratch folder. Throws
// JobError when the system refuses (read-only, in use, gone, no right) or
// the entry is a folder.
void deleteFile(const std::filesystem::path& path);

// For tests only: called with a folder's path each time HeldFolder has
// opened and checked one (and when it found none), so that a test can change
// the folder's path meanwhile. Empty by default.
void setHeldFolderHook(std::function<void(const std::filesystem::path& dir)> hook);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_PLATFORM_FOLDER_OPS_H_
