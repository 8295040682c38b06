#include "job_table.h"

#include <iterator>

#include "jobs.h"

namespace {

const JobEntry kJobTable[] = {
    {"VQ_ExportCleanup", &VQ_ExportCleanup},
    {"VQ_MayaExport", &VQ_MayaExport},
    {"VQ_MayaMultiExport", &VQ_MayaMultiExport},
    {"VQ_ObjExport", &VQ_ObjExport},
    {"VQ_ObjMultiExport", &VQ_ObjMultiExport},
    {"QuillmereCleanup", &QuillmereCleanup},
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

Job findJob(std::string_view commandText) {
  while (!commandText.empty() && isBlank(commandText.front())) commandText.remove_prefix(1);
  while (!commandText.empty() && isBlank(commandText.back())) commandText.remove_suffix(1);
  for (const JobEntry& entry : kJobTable) {
    if (commandText == entry.name) return entry.job;
  }
  return nullptr;
}

void VQ_ExportCleanup() { exportCleanup(JobContext::fixed()); }
void VQ_MayaExport() { mayaExport(JobContext::fixed()); }
void VQ_MayaMultiExport() { mayaMultiExport(JobContext::fixed()); }
void VQ_ObjExport() { objExport(JobContext::fixed()); }
void VQ_ObjMultiExport() { objMultiExport(JobContext::fixed()); }
void QuillmereCleanup() { quillmereCleanup(JobContext::fixed()); }
