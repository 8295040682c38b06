/*
 * Maps each command name to a wrapper without arguments. All six wrappers run their job body
 * through runJob on the fixed folders, so each job starts only after its scratch folder has been
 * opened.
 */
#include "Quillmere/core/job_table.h"

#include "Quillmere/core/jobs.h"

namespace quillmere {

// The names are the command texts that findJob matches, in the letter case written here.
const JobEntry kJobTable[6] = {
    {"VQ_ExportCleanup", &VQ_ExportCleanup},     {"VQ_MayaExport", &VQ_MayaExport},
    {"VQ_MayaMultiExport", &VQ_MayaMultiExport}, {"VQ_ObjExport", &VQ_ObjExport},
    {"VQ_ObjMultiExport", &VQ_ObjMultiExport},   {"QuillmereCleanup", &QuillmereCleanup},
};

// The scratch folder is opened before the body runs. An exception from HeldFolder::open leaves the
// body unrun.
void runJob(JobBody job, const JobContext& context) {
  HeldFolder scratch = HeldFolder::open(context.scratchDir);
  job(context, scratch);
}

void VQ_ExportCleanup() { runJob(exportCleanup, JobContext::fixed()); }
void VQ_MayaExport() { runJob(mayaExport, JobContext::fixed()); }
void VQ_MayaMultiExport() { runJob(mayaMultiExport, JobContext::fixed()); }
void VQ_ObjExport() { runJob(objExport, JobContext::fixed()); }
void VQ_ObjMultiExport() { runJob(objMultiExport, JobContext::fixed()); }
void QuillmereCleanup() { runJob(quillmereCleanup, JobContext::fixed()); }

}  // namespace quillmere
