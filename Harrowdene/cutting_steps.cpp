#include "Harrowdene/cutting_steps.h"

#include "Harrowdene/platform/exclusive_cut.h"
#include "Harrowdene/probes.h"

namespace harrowdene {

bool TrimAfterLastNewline(const char* pathText, const ScanOptions& options,
                          std::optional<std::uint64_t> appendSize) {
  return CutExclusively(pathText, options, [&](const FileBytes* bytes, std::uint32_t size) {
    // A file that cannot be mapped has nothing to cut but is kept only when
    // it holds something.
    std::uint64_t newEnd = size;
    if (bytes) {
      ProbeScan scan(ProbeScan::kTrim);
      if (!(*bytes)([&](std::string_view chunk) {
            scan.feed(chunk);
            return !scan.sawNul();
          })) {
        return CutPlan::fail();
      }
      if (!scan.trimPosition()) return CutPlan::fail();
      newEnd = *scan.trimPosition();
    }
    if (newEnd == 0) return CutPlan::fail();
    if (appendSize && newEnd + *appendSize >= options.sizeLimit) return CutPlan::fail();
    return CutPlan::cutTo(static_cast<std::uint32_t>(newEnd));
  });
}

bool TruncateAtMarker(const char* pathText, const ScanOptions& options) {
  return CutExclusively(pathText, options, [](const FileBytes* bytes, std::uint32_t) {
    if (!bytes) return CutPlan::leave();
    ProbeScan scan(ProbeScan::kMarker);
    if (!(*bytes)([&](std::string_view chunk) {
          scan.feed(chunk);
          return !scan.sawNul() && !scan.marker();
        })) {
      return CutPlan::fail();
    }
    const std::optional<std::uint64_t> marker = scan.marker();
    if (!marker) return CutPlan::leave();
    // The byte before the marker's LF is the CR of the text-mode append.
    if (*marker <= 1) return CutPlan::fail();
    return CutPlan::cutTo(static_cast<std::uint32_t>(*marker - 1));
  });
}

}  // namespace harrowdene
