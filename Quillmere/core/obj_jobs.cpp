// The two OBJ jobs: rename the groups of exported OBJ files after their
// object, strip their material lines and hand control back to the host.
#include <string>
#include <string_view>

#include "host_launch.h"
#include "jobs.h"
#include "obj_text.h"
#include "platform/folder_ops.h"

namespace fs = std::filesystem;

namespace {

// A material file goes; a folder in its place goes with whatever of it can
// be removed.
void removeMaterialEntry(const fs::path& path) {
  if (isFile(path)) {
    deleteFile(path);
  } else if (isFolder(path)) {
    removeTree(path);
  }
}

bool endsWithIgnoringCase(std::string_view name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  name = name.substr(name.size() - ending.size());
  for (size_t i = 0; i < ending.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

}  // namespace

void objExport(const JobContext& context) {
  guardScratchFolder(context.scratchDir);
  removeMaterialEntry(inFolder(context.scratchDir, "exported.mtl"));

  rewriteObjExportFile(inFolder(context.scratchDir, "exported.obj"));

  launchHostFrom(context.programDir, "VQ_ObjExport.fsc");
}

void objMultiExport(const JobContext& context) {
  guardScratchFolder(context.scratchDir);
  const fs::path directory = inFolder(context.scratchDir, "exported/");
  for (const fs::path& name : listFolder(directory)) {
    const std::string nameText = name.u8string();
    const fs::path path = inFolder(directory, name);
    if (endsWithIgnoringCase(nameText, ".mtl")) {
      removeMaterialEntry(path);
    } else if (endsWithIgnoringCase(nameText, ".obj")) {
      // The name before its first "." as it stands, blanks and braces kept.
      const std::string objectName = nameText.substr(0, nameText.find('.'));
      rewriteObjMultiExportFile(path, objectName);
    }
  }
  launchHostFrom(context.programDir, "VQ_ObjMultiExport.fsc");
}
