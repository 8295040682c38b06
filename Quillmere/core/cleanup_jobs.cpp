// VQ_ExportCleanup and QuillmereCleanup: the two jobs that tidy the scratch
// folder.
#include <string>

#include "Quillmere/core/file_name.h"
#include "Quillmere/core/host_launch.h"
#include "Quillmere/core/jobs.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "base/entry_type.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

using NativeString = fs::path::string_type;

const NativeString kExported = fs::path("exported").native();

// The text before the first "."; empty for a name that begins with one.
NativeString stem(const NativeString& file) { return file.substr(0, file.find('.')); }

bool keptInMultiFolder(const fs::path& file) {
  return hasExtension(file, ".ma") || hasExtension(file, ".obj") || hasExtension(file, ".fbx");
}

// Removes every entry of `directory` but the folders and files that
// `keepFolder` and `keepFile` keep by name. A link, FIFO or other special
// entry is never kept: it goes itself, whatever its name and whatever it
// points to.
template <typename KeepFolder, typename KeepFile>
void removeAllBut(const HeldFolder& directory, KeepFolder keepFolder, KeepFile keepFile) {
  for (const fs::path& entry : directory.names()) {
    switch (directory.typeOf(entry)) {
      case base::EntryType::kFolder:
        if (!keepFolder(entry)) directory.removeTree(entry);
        break;
      case base::EntryType::kFile:
        if (!keepFile(entry)) directory.deleteFile(entry);
        break;
      case base::EntryType::kOther:
        directory.deleteFile(entry);
        break;
      case base::EntryType::kMissing:
        break;
    }
  }
}

// Keeps the folder "exported" and every file whose stem is "exported", bar a
// file named just that; the comparisons are case-sensitive.
void tidyScratchFolder(const HeldFolder& directory) {
  removeAllBut(
      directory, [](const fs::path& name) { return name.native() == kExported; },
      [](const fs::path& name) { return stem(name.native()) == kExported && name.native() != kExported; });
}

// Keeps only the Maya ASCII, OBJ and FBX files of the multi-object folder.
void tidyMultiObjectFolder(const HeldFolder& directory) {
  removeAllBut(
      directory, [](const fs::path&) { return false; }, keptInMultiFolder);
}

}  // namespace

void exportCleanup(const JobContext&, HeldFolder& scratch) {
  if (!scratch.held()) return;
  tidyScratchFolder(scratch);
  const HeldFolder multiObject = scratch.openFolder("exported");
  if (multiObject.held()) tidyMultiObjectFolder(multiObject);
}

void quillmereCleanup(const JobContext& context, HeldFolder& scratch) {
  if (scratch.held()) {
    for (const fs::path& entry : scratch.names()) {
      if (stem(entry.native()) != kExported) continue;
      scratch.removeEntry(entry);
    }
    scratch.removeIfEmpty();
  }
  scratch.release();
  launchHostFrom(context.programDir, "QuillmereCleanup.fsc");
}

}  // namespace quillmere
