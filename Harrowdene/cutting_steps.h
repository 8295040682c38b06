#ifndef HARROWDENE_CUTTING_STEPS_H_
#define HARROWDENE_CUTTING_STEPS_H_

#include <cstdint>
#include <optional>

#include "Harrowdene/scan_options.h"

namespace harrowdene {

// The two steps that cut an OBJ file in place, each with the file opened
// exclusively for just that step. Both leave the file unchanged when they
// fail.

// Cuts the file just after the last LF before its first NUL byte. Fails on
// an empty file, on one without such a LF, on one that cannot be opened, and
// when the trimmed file and `appendSize` more bytes would reach the size
// limit.
bool TrimAfterLastNewline(const char* pathText, const ScanOptions& options = {},
                          std::optional<std::uint64_t> appendSize = std::nullopt);

// Cuts the colour block off: everything from the first marker in the search
// range on, and the one byte before the marker's LF. True also when there is
// nothing to cut; false when the marker begins at offset 0 or 1.
bool TruncateAtMarker(const char* pathText, const ScanOptions& options = {});

// The work behind KeepColors and RemoveColors, read as `options` say.
bool AddColourBlock(const char* pathText, const ScanOptions& options);
bool CutColourBlock(const char* pathText, const ScanOptions& options);

}  // namespace harrowdene

#endif  // HARROWDENE_CUTTING_STEPS_H_
