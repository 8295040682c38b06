// The two OBJ jobs: rename the groups of exported OBJ files after their
// object, strip their material lines and hand control back to the host.
#include <string>
#include <string_view>

#include "Quillmere/core/file_name.h"
#include "Quillmere/core/host_launch.h"
#include "Quillmere/core/jobs.h"
#include "Quillmere/core/obj_text.h"
#include "Quillmere/core/platform/folder_ops.h"

namespace quillmere {

namespace fs = std::filesystem;

void objExport(const JobContext& context, HeldFolder& scratch) {
  scratch.removeEntry("exported.mtl");

  rewriteObjExportFile(scratch, "exported.obj");
  scratch.release();

  launchHostFrom(context.programDir, "VQ_ObjExport.fsc");
}

void objMultiExport(const JobContext& context, HeldFolder& scratch) {
  HeldFolder directory = scratch.openFolder("exported");
  for (const fs::path& name : directory.names()) {
    const std::string nameText = name.u8string();
    if (hasExtension(name, ".mtl")) {
      directory.removeEntry(name);
    } else if (hasExtension(name, ".obj")) {
      // The name before its first "." as it stands, blanks and braces kept.
      const std::string objectName = nameText.substr(0, nameText.find('.'));
      rewriteObjMultiExportFile(directory, name, objectName);
    }
  }
  directory.release();
  scratch.release();
  launchHostFrom(context.programDir, "VQ_ObjMultiExport.fsc");
}

}  // namespace quillmere
