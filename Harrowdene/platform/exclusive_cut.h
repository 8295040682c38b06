#ifndef HARROWDENE_PLATFORM_EXCLUSIVE_CUT_H_
#define HARROWDENE_PLATFORM_EXCLUSIVE_CUT_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

// What a cutting step decides once it has seen the file's bytes.
struct CutPlan {
  enum class Kind { Fail, Leave, CutTo };
  Kind kind;
  std::uint32_t newEnd = 0;  // for CutTo: the file's new size

  static CutPlan fail() { return {Kind::Fail}; }
  static CutPlan leave() { return {Kind::Leave}; }
  static CutPlan cutTo(std::uint32_t newEnd) { return {Kind::CutTo, newEnd}; }
};

// `bytes` is the whole file, or nothing when it could not be mapped (an empty
// file never can); `size` is the file's size.
using CutPlanner = std::function<CutPlan(std::optional<std::string_view> bytes, std::uint32_t size)>;

// Opens the file named by the narrow path text for reading and writing
// without sharing and with write-through, maps it whole, lets `plan` decide,
// unmaps it, and cuts it to the planned end. False when the file cannot be
// opened that way, is 2 GiB or larger, the plan fails or the cut fails; the
// file is then unchanged. Leave and a done cut give true.
bool CutExclusively(const char* pathText, const CutPlanner& plan);

#endif  // HARROWDENE_PLATFORM_EXCLUSIVE_CUT_H_
