#ifndef HARROWDENE_OPERATIONS_H_
#define HARROWDENE_OPERATIONS_H_

namespace harrowdene {

// The work behind each export: true for status 0, false for -1. They may
// throw (allocation); the exports turn that into -1.
bool DeleteFolderTree(const char* pathText);
bool AddColourBlock(const char* pathText);
bool CutColourBlock(const char* pathText);

}  // namespace harrowdene

#endif  // HARROWDENE_OPERATIONS_H_
