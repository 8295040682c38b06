#ifndef HARROWDENE_SCAN_OPTIONS_H_
#define HARROWDENE_SCAN_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <functional>

namespace harrowdene {

// KeepColors and RemoveColors refuse a file of this size or more, and
// KeepColors never makes one: a file of 2 GiB or more could not be opened
// again.
inline constexpr std::uint64_t kFileSizeLimit = std::uint64_t{1} << 31;

// How KeepColors and RemoveColors read and how large a file they leave. The
// exports use the defaults; tests and fuzz targets set smaller ones.
struct ScanOptions {
  // Bytes read at a time; any size from 1 gives the same result. Small
  // enough that a chunk is still in the processor's cache when it is scanned.
  std::size_t bufferSize = std::size_t{256} << 10;
  // KeepColors does nothing when the trimmed file and its block would reach
  // this size.
  std::uint64_t sizeLimit = kFileSizeLimit;
  // Tests only: runs between two reads of the file.
  std::function<void()> betweenReads;
};

}  // namespace harrowdene

#endif  // HARROWDENE_SCAN_OPTIONS_H_
