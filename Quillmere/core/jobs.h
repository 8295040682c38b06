#ifndef QUILLMERE_CORE_JOBS_H_
#define QUILLMERE_CORE_JOBS_H_

#include "Quillmere/core/job_context.h"
#include "Quillmere/core/platform/folder_ops.h"

namespace quillmere {

// A job's work on the folders of a context, given the scratch folder as the
// job holds it (opened and checked once, before anything else; it holds
// nothing when the scratch folder was missing). It raises an error
// (JobError or a filesystem error) to fail; nothing is shown or logged.
using JobBody = void (*)(const JobContext& context, HeldFolder& scratch);

// The one way to run a job: opens and checks the scratch folder of
// `context` (HeldFolder::open), then runs `job` on it.
void runJob(JobBody job, const JobContext& context);

// The six jobs.
void mayaExport(const JobContext& context, HeldFolder& scratch);
void mayaMultiExport(const JobContext& context, HeldFolder& scratch);
void objExport(const JobContext& context, HeldFolder& scratch);
void objMultiExport(const JobContext& context, HeldFolder& scratch);
void exportCleanup(const JobContext& context, HeldFolder& scratch);
void quillmereCleanup(const JobContext& context, HeldFolder& scratch);

// The same jobs as the job table holds them: no arguments, fixed folders.
void VQ_ExportCleanup();
void VQ_MayaExport();
void VQ_MayaMultiExport();
void VQ_ObjExport();
void VQ_ObjMultiExport();
void QuillmereCleanup();

}  // namespace quillmere

#endif  // QUILLMERE_CORE_JOBS_H_
