#include "Harrowdene/Harrowdene.h"
#include "Harrowdene/operations.h"

namespace {

// Nothing but the status may reach the host: every exception, allocation
// failures included, becomes -1.
float Status(bool (*operation)(const char*), const char* pathText) noexcept {
  if (pathText == nullptr) return -1.0f;
  try {
    return operation(pathText) ? 0.0f : -1.0f;
  } catch (...) {
    return -1.0f;
  }
}

}  // namespace

extern "C" {

float DeleteFolder(const char* pathText) { return Status(harrowdene::DeleteFolderTree, pathText); }

float KeepColors(const char* pathText) { return Status(harrowdene::AddColourBlock, pathText); }

float RemoveColors(const char* pathText) { return Status(harrowdene::CutColourBlock, pathText); }

}  // extern "C"
