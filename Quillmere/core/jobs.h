#ifndef QUILLMERE_CORE_JOBS_H_
#define QUILLMERE_CORE_JOBS_H_

#include "job_context.h"

namespace quillmere {

// The six jobs on the folders of a context. Each raises an error (JobError or
// a filesystem error) to fail; nothing is shown or logged.
void mayaExport(const JobContext& context);
void mayaMultiExport(const JobContext& context);
void objExport(const JobContext& context);
void objMultiExport(const JobContext& context);
void exportCleanup(const JobContext& context);
void quillmereCleanup(const JobContext& context);

// The same jobs as the job table holds them: no arguments, fixed folders.
void VQ_ExportCleanup();
void VQ_MayaExport();
void VQ_MayaMultiExport();
void VQ_ObjExport();
void VQ_ObjMultiExport();
void QuillmereCleanup();

}  // namespace quillmere

#endif  // QUILLMERE_CORE_JOBS_H_
