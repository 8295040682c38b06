#include "cutting_steps.h"

#include "platform/exclusive_cut.h"
#include "probes.h"

bool TrimAfterLastNewline(const char* pathText) {
  return CutExclusively(pathText, [](std::optional<std::string_view> bytes, std::uint32_t size) {
    // A file that cannot be mapped has nothing to cut but is kept only when
    // it holds something.
    std::uint32_t newEnd = size;
    if (bytes) {
      std::optional<std::size_t> position = TrimPosition(*bytes);
      if (!position) return CutPlan::fail();
      newEnd = static_cast<std::uint32_t>(*position);
    }
    if (newEnd == 0) return CutPlan::fail();
    return CutPlan::cutTo(newEnd);
  });
}

bool TruncateAtMarker(const char* pathText) {
  return CutExclusively(pathText, [](std::optional<std::string_view> bytes, std::uint32_t) {
    if (!bytes) return CutPlan::leave();
    std::optional<std::size_t> marker = FindMarker(*bytes);
    if (!marker) return CutPlan::leave();
    // The byte before the marker's LF is the CR of the text-mode append.
    if (*marker <= 1) return CutPlan::fail();
    return CutPlan::cutTo(static_cast<std::uint32_t>(*marker - 1));
  });
}
