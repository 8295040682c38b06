/*
 * Cuts an OBJ file's colour block, but only once the path text converts to a wide path naming a
 * regular file; otherwise returns false untouched.
 */
#include "Harrowdene/cutting_steps.h"
#include "Harrowdene/operations.h"
#include "Harrowdene/platform/path_text.h"

namespace harrowdene {

bool CutColourBlock(const char* pathText, const ScanOptions& options) {
  std::optional<std::filesystem::path> path = WidePath(pathText);
  if (!path) return false;
  std::error_code error;
  // A directory, missing entry or status error all give false, and the error_code overload keeps
  // this from throwing.
  if (!std::filesystem::is_regular_file(*path, error)) return false;
  return TruncateAtMarker(pathText, options);
}

bool CutColourBlock(const char* pathText) { return CutColourBlock(pathText, ScanOptions{}); }

}  // namespace harrowdene
