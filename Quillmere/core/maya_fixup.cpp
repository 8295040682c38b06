#include "Quillmere/core/maya_fixup.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Quillmere/core/file_name.h"
#include "Quillmere/core/jobs.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "Quillmere/core/text_file.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// Where the line rule cuts a line: [begin, end) is left out, begin == end
// when the line stays as it is.
struct Cut {
  size_t begin = 0;
  size_t end = 0;
};

// The first `c` in [from, to) of the `size` bytes at `data`, or `to`. The
// spans searched within a line are a few bytes long: a call to memchr costs
// more than the search, so sixteen bytes of the line are tested at a time.
inline size_t findIn(const char* data, size_t size, char c, size_t from, size_t to) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  for (; from < to && size - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    if (mask != 0) return std::min(from + static_cast<size_t>(__builtin_ctz(mask)), to);
  }
#endif
  while (from < to && data[from] != c) ++from;
  return std::min(from, to);
}

// `colon` is where the line's first ":" is, if it has one. The cheap tests
// come first: most lines with a ":" hold no single-index range.
Cut findCut(std::string_view line, size_t colon) {
  const char* data = line.data();
  if (colon >= line.size()) return {};
  size_t open = findIn(data, line.size(), '[', 0, colon);
  if (open == colon) return {};
  size_t indexEnd = findIn(data, line.size(), '[', open + 1, colon);
  size_t indexSize = indexEnd - open - 1;
  // The range end holds no ":" when it equals the index, which lies before
  // the first ":"; so only its "]" has to be where the index's length says.
  size_t close = colon + 1 + indexSize;
  if (close >= line.size() || data[close] != ']') return {};
  if (findIn(data, line.size(), ']', colon + 1, close) != close) return {};
  if (std::memcmp(data + open + 1, data + colon + 1, indexSize) != 0) return {};
  // Most such lines begin with it, after their indent.
  size_t word = 0;
  while (word < line.size() && data[word] == '\t') ++word;
  if (line.compare(word, 7, "setAttr") != 0 && line.find("setAttr") == std::string_view::npos) return {};
  return {colon, close};
}

// Moves `size` bytes from `from` down to `to` within one buffer.
void moveDown(char* to, const char* from, size_t size) {
  if (to != from) std::memmove(to, from, size);
}

}  // namespace

// Both rewrites line by line. ".#QNAN" holds no line end, so removing it from
// the whole text is removing it from each line, and the second rewrite reads
// back exactly those lines: the first writes them with CR LF, which reads as
// LF again, in an encoding that takes back what it gave. Only a line with a
// ":" or a "#" can change, and only by losing bytes: the fixed piece is put
// together in `fixed`, which the piece itself fits, and written in one go. A
// piece without change is written as it is.
void fixMayaLines(std::string_view lines, std::string& fixed,
                  const std::function<void(std::string_view text)>& write) {
  const char* data = lines.data();
  const size_t size = lines.size();
  auto next = [data, size](char c, size_t from) {
    const void* at = from < size ? std::memchr(data + from, c, size - from) : nullptr;
    return at != nullptr ? static_cast<size_t>(static_cast<const char*>(at) - data) : size;
  };
  if (fixed.size() < size) fixed.resize(size);
  char* const fixedStart = fixed.data();
  char* out = fixedStart;
  auto put = [&out](const char* from, size_t count) {
    std::memcpy(out, from, count);
    out += count;
  };
  size_t kept = 0;  // start of the text not yet put into `fixed`
  size_t colon = next(':', 0);
  size_t hash = next('#', 0);
  for (size_t begin = 0; std::min(colon, hash) < size;) {
    size_t end = next('\n', begin);
    end = end == size ? size : end + 1;
    // The line without its ".#QNAN"s, taken out in one pass (a match may not
    // begin inside one already taken), goes into `fixed`, where the line
    // rule then cuts it.
    char* lineStart = nullptr;
    size_t in = begin;  // start of the line's text not yet put into `fixed`
    for (size_t h = hash; h < end; h = findIn(data, size, '#', h + 1, end)) {
      if (h > in && data[h - 1] == '.' && h + 5 <= end && std::memcmp(data + h + 1, "QNAN", 4) == 0) {
        if (lineStart == nullptr) {
          put(data + kept, begin - kept);
          lineStart = out;
        }
        put(data + in, h - 1 - in);
        in = h + 5;
      }
    }
    if (lineStart != nullptr) {
      put(data + in, end - in);
      const std::string_view line(lineStart, static_cast<size_t>(out - lineStart));
      Cut cut = findCut(line, findIn(line.data(), line.size(), ':', 0, line.size()));
      moveDown(lineStart + cut.begin, lineStart + cut.end, line.size() - cut.end);
      out -= cut.end - cut.begin;
      kept = end;
    } else if (colon < end) {
      Cut cut = findCut(lines.substr(begin, end - begin), colon - begin);
      if (cut.begin != cut.end) {
        put(data + kept, begin + cut.begin - kept);
        kept = begin + cut.end;
      }
    }
    if (colon < end) colon = next(':', end);
    if (hash < end) hash = next('#', end);
    begin = end;
  }
  if (kept == 0) {
    write(lines);
    return;
  }
  put(data + kept, size - kept);
  write(std::string_view(fixedStart, static_cast<size_t>(out - fixedStart)));
}

void fixMayaFile(const HeldFolder& folder, const fs::path& name, std::size_t bufferSize) {
  TextRewrite rewrite(folder, name, bufferSize);
  std::string fixed;
  const std::function<void(std::string_view text)> write = [&rewrite](std::string_view text) {
    rewrite.write(text);
  };
  rewrite.readLines([&](std::string_view lines) { fixMayaLines(lines, fixed, write); });
  rewrite.commit();
}

void mayaExport(const JobContext&, HeldFolder& scratch) { fixMayaFile(scratch, "exported.ma"); }

void mayaMultiExport(const JobContext&, HeldFolder& scratch) {
  const HeldFolder directory = scratch.openFolder("exported");
  const std::vector<fs::path> names = directory.names();
  for (const fs::path& name : names) {
    if (hasExtension(name, ".ma")) fixMayaFile(directory, name);
  }
}

}  // namespace quillmere
