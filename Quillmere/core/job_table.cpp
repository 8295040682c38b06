#include "job_table.h"

#include "jobs.h"

namespace quillmere {

const JobEntry kJobTable[6] = {
    {"VQ_ExportCleanup", &VQ_ExportCleanup},     {"VQ_MayaExport", &VQ_MayaExport},
    {"VQ_MayaMultiExport", &VQ_MayaMultiExport}, {"VQ_ObjExport", &VQ_ObjExport},
    {"VQ_ObjMultiExport", &VQ_ObjMultiExport},   {"QuillmereCleanup", &QuillmereCleanup},
};

void VQ_ExportCleanup() { exportCleanup(JobContext::fixed()); }
void VQ_MayaExport() { mayaExport(JobContext::fixed()); }
void VQ_MayaMultiExport() { mayaMultiExport(JobContext::fixed()); }
void VQ_ObjExport() { objExport(JobContext::fixed()); }
void VQ_ObjMultiExport() { objMultiExport(JobContext::fixed()); }
void QuillmereCleanup() { quillmereCleanup(JobContext::fixed()); }

}  // namespace quillmere
