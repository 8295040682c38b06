#ifndef QUILLMERE_CORE_JOB_TABLE_H_
#define QUILLMERE_CORE_JOB_TABLE_H_

#include <string_view>

using Job = void (*)();

struct JobEntry {
  const char* name;
  Job job;
};

// The job named by the command text, or nullptr. Spaces, tabs, CR and LF
// around the name are ignored; the name itself must match exactly, letter
// case included.
Job findJob(std::string_view commandText);

#endif  // QUILLMERE_CORE_JOB_TABLE_H_
