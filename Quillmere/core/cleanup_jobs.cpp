// VQ_ExportCleanup and QuillmereCleanup: the two jobs that tidy the scratch
// folder.
#include <string>

#include "base/entry_type.h"
#include "file_name.h"
#include "host_launch.h"
#include "jobs.h"
#include "platform/folder_ops.h"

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

// Keeps the folder "exported" and every file whose stem is "exported", bar a
// file named just that; the comparisons are case-sensitive. A link, FIFO or
// other special entry is never an export result: it goes itself, whatever
// its name and whatever it points to.
void tidyScratchFolder(const fs::path& directory) {
  for (const fs::path& entry : listFolder(directory)) {
    const NativeString& file = entry.native();
    fs::path path = inFolder(directory, entry);
    switch (base::entryTypeOf(path)) {
      case base::EntryType::kFolder:
        if (file != kExported) removeTree(path);
        break;
      case base::EntryType::kFile:
        if (stem(file) != kExported || file == kExported) deleteFile(path);
        break;
      case base::EntryType::kOther:
        deleteFile(path);
        break;
      case base::EntryType::kMissing:
        break;
    }
  }
}

// Keeps only the Maya ASCII, OBJ and FBX files of the multi-object folder.
void tidyMultiObjectFolder(const fs::path& directory) {
  for (const fs::path& entry : listFolder(directory)) {
    fs::path path = inFolder(directory, entry);
    switch (base::entryTypeOf(path)) {
      case base::EntryType::kFolder:
        removeTree(path);
        break;
      case base::EntryType::kFile:
        if (!keptInMultiFolder(entry)) deleteFile(path);
        break;
      case base::EntryType::kOther:
        deleteFile(path);
        break;
      case base::EntryType::kMissing:
        break;
    }
  }
}

}  // namespace

void exportCleanup(const JobContext& context) {
  guardScratchFolder(context.scratchDir);
  const fs::path& directory = context.scratchDir;
  if (isFolder(directory)) tidyScratchFolder(directory);
  fs::path multiObject = inFolder(directory, "exported/");
  if (isFolder(multiObject)) tidyMultiObjectFolder(multiObject);
}

void quillmereCleanup(const JobContext& context) {
  guardScratchFolder(context.scratchDir);
  const fs::path& directory = context.scratchDir;
  if (isFolder(directory)) {
    for (const fs::path& entry : listFolder(directory)) {
      if (stem(entry.native()) != kExported) continue;
      removeEntry(inFolder(directory, entry));
    }
    if (listFolder(directory).empty()) removeEmptyFolder(directory);
  }
  launchHostFrom(context.programDir, "QuillmereCleanup.fsc");
}

}  // namespace quillmere
