#include <algorithm>
#include <fstream>
#include <vector>

#include "Harrowdene/colour_block.h"
#include "Harrowdene/cutting_steps.h"
#include "Harrowdene/operations.h"
#include "Harrowdene/platform/path_text.h"
#include "Harrowdene/platform/text_append.h"
#include "Harrowdene/probes.h"

namespace harrowdene {

namespace {

// Reads the file as it is now, without line-end translation and in chunks,
// and looks for colour lines and the vertex lines. Stops at the first colour
// line, after which nothing else matters. Nothing when it does not open or
// its size is unknown or too large.
std::optional<ProbeScan> ScanFile(const char* pathText, const std::filesystem::path& path,
                                  const ScanOptions& options) {
  // Unbuffered: each read takes just the bytes asked for, into our buffer.
  std::ifstream in;
  in.rdbuf()->pubsetbuf(nullptr, 0);
  in.open(pathText, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size >= kFileSizeLimit) return std::nullopt;
  ProbeScan scan(ProbeScan::kColours | ProbeScan::kVertexSpan);
  const std::size_t bufferSize = std::max<std::size_t>(options.bufferSize, 1);
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uintmax_t>(bufferSize, size)));
  for (std::uintmax_t left = size; left > 0 && !scan.hasColourProbe();) {
    if (left < size && options.betweenReads) options.betweenReads();
    in.read(buffer.data(), static_cast<std::streamsize>(std::min<std::uintmax_t>(buffer.size(), left)));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    scan.feed(std::string_view(buffer.data(), got));
    left -= got;
  }
  return scan;
}

// Appends the block; a failed write is cut off again as far as that goes, so
// the file is left trimmed rather than with half a block.
bool AppendBlock(const char* pathText, const std::filesystem::path& path, std::uint32_t vertexCount) {
  std::error_code error;
  const std::uintmax_t sizeBefore = std::filesystem::file_size(path, error);
  if (AppendInTextMode(pathText, [&](const TextWriter& write) { WriteColourBlock(vertexCount, write); })) {
    return true;
  }
  if (!error) std::filesystem::resize_file(path, sizeBefore, error);
  return false;
}

}  // namespace

bool AddColourBlock(const char* pathText, const ScanOptions& options) {
  std::optional<std::filesystem::path> path = WidePath(pathText);
  if (!path) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(*path, error)) return false;

  // Counted on the file as read, before the trim.
  const std::optional<ProbeScan> scan = ScanFile(pathText, *path, options);
  if (!scan) return false;
  if (scan->hasColourProbe()) return true;
  const std::optional<std::uint64_t> vertexCount = scan->vertexLineSpan();

  // With a block to follow, the trim refuses a file that would then reach
  // the size limit, so such a file is left as it was.
  std::optional<std::uint64_t> blockSize;
  if (vertexCount) blockSize = ColourBlockSizeOnDisk(*vertexCount);
  if (!TrimAfterLastNewline(pathText, options, blockSize)) return false;
  if (!vertexCount || *vertexCount >= kVertexCountLimit) return false;
  return AppendBlock(pathText, *path, static_cast<std::uint32_t>(*vertexCount));
}

bool AddColourBlock(const char* pathText) { return AddColourBlock(pathText, ScanOptions{}); }

}  // namespace harrowdene
