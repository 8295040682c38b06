#ifndef HARROWDENE_PLATFORM_EXCLUSIVE_CUT_H_
#define HARROWDENE_PLATFORM_EXCLUSIVE_CUT_H_

#include <cstdint>
#include <functional>
#include <string_view>

#include "Harrowdene/scan_options.h"

namespace harrowdene {

// What a cutting step decides once it has seen the file's bytes.
struct CutPlan {
  enum class Kind { Fail, Leave, CutTo };
  Kind kind;
  std::uint32_t newEnd = 0;  // for CutTo: the file's new size

  static CutPlan fail() { return {Kind::Fail}; }
  static CutPlan leave() { return {Kind::Leave}; }
  static CutPlan cutTo(std::uint32_t newEnd) { return {Kind::CutTo, newEnd}; }
};

// Takes the next chunk of the file; false when it needs no more.
using ChunkTaker = std::function<bool(std::string_view chunk)>;

// Hands the file's bytes from the start, in order, in chunks of at most the
// buffer size, until the taker has enough or the file ends. False when they
// cannot all be read: the file changed under the step.
using FileBytes = std::function<bool(const ChunkTaker& take)>;

// `bytes` reads the whole file, or is null when the file cannot be mapped
// (an empty file never can); `size` is the file's size.
using CutPlanner = std::function<CutPlan(const FileBytes* bytes, std::uint32_t size)>;

// Opens the file named by the narrow path text for reading and writing
// without sharing and with write-through, lets `plan` read it and decide,
// and cuts it to the planned end. On Windows the plan reads a whole-file
// mapping, unmapped before the cut; elsewhere the file is read through a
// buffer, since another process could cut a mapped file short under it.
// False when the file cannot be opened that way, is read-only, is 2 GiB or
// larger, the plan fails or the cut fails; the file is then unchanged by
// this step. Leave and a done cut give true.
bool CutExclusively(const char* pathText, const ScanOptions& options, const CutPlanner& plan);

}  // namespace harrowdene

#endif  // HARROWDENE_PLATFORM_EXCLUSIVE_CUT_H_
