#ifndef QUILLMERE_CORE_JOB_TABLE_H_
#define QUILLMERE_CORE_JOB_TABLE_H_

namespace quillmere {

using Job = void (*)();

struct JobEntry {
  const char* name;
  Job job;
};

// The six jobs without arguments (jobs.h) under their names; findJob
// (command_file.h) looks a command up in it.
extern const JobEntry kJobTable[6];

}  // namespace quillmere

#endif  // QUILLMERE_CORE_JOB_TABLE_H_
