// The two OBJ jobs: rename the groups of exported OBJ files after their
// object, strip their material lines and hand control back to the host.
#include <string>
#include <string_view>

#include "file_name.h"
#include "host_launch.h"
#include "jobs.h"
#include "obj_text.h"
#include "platform/folder_ops.h"

namespace quillmere {

namespace fs = std::filesystem;

void objExport(const JobContext& context) {
  guardScratchFolder(context.scratchDir);
  removeEntry(inFolder(context.scratchDir, "exported.mtl"));

  rewriteObjExportFile(inFolder(context.scratchDir, "exported.obj"));

  launchHostFrom(context.programDir, "VQ_ObjExport.fsc");
}

void objMultiExport(const JobContext& context) {
  guardScratchFolder(context.scratchDir);
  const fs::path directory = inFolder(context.scratchDir, "exported/");
  for (const fs::path& name : listFolder(directory)) {
    const std::string nameText = name.u8string();
    const fs::path path = inFolder(directory, name);
    if (hasExtension(name, ".mtl")) {
      removeEntry(path);
    } else if (hasExtension(name, ".obj")) {
      // The name before its first "." as it stands, blanks and braces kept.
      const std::string objectName = nameText.substr(0, nameText.find('.'));
      rewriteObjMultiExportFile(path, objectName);
    }
  }
  launchHostFrom(context.programDir, "VQ_ObjMultiExport.fsc");
}

}  // namespace quillmere
