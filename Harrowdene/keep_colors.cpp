#include <fstream>
#include <string>

#include "colour_block.h"
#include "cutting_steps.h"
#include "operations.h"
#include "platform/path_text.h"
#include "platform/text_append.h"
#include "probes.h"
#include "vertex_line_span.h"

namespace {

constexpr std::uintmax_t kSizeLimit = std::uintmax_t{1} << 31;

// The whole file as it is now, read without line-end translation.
std::optional<std::string> ReadFileText(const char* pathText, const std::filesystem::path& path) {
  std::ifstream in(pathText, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size >= kSizeLimit) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// Appends the block; a failed write is cut off again as far as that goes, so
// the file is left trimmed rather than with half a block.
bool AppendBlock(const char* pathText, const std::filesystem::path& path, const std::string& block) {
  std::error_code error;
  const std::uintmax_t sizeBefore = std::filesystem::file_size(path, error);
  if (AppendInTextMode(pathText, block)) return true;
  if (!error) std::filesystem::resize_file(path, sizeBefore, error);
  return false;
}

}  // namespace

bool AddColourBlock(const char* pathText) {
  std::optional<std::filesystem::path> path = WidePath(pathText);
  if (!path) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(*path, error)) return false;

  std::optional<std::uint64_t> vertexCount;
  {
    std::optional<std::string> text = ReadFileText(pathText, *path);
    if (!text) return false;
    if (HasColourProbe(*text)) return true;
    // Counted on the text as read, before the trim; the text is let go before
    // the trim maps the file, so the two never take memory at once.
    vertexCount = VertexLineSpan(*text);
  }

  if (!TrimAfterLastNewline(pathText)) return false;
  if (!vertexCount || *vertexCount >= kVertexCountLimit) return false;
  return AppendBlock(pathText, *path, ColourBlock(static_cast<std::uint32_t>(*vertexCount)));
}
