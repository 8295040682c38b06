#include "maya_fixup.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "file_name.h"
#include "jobs.h"
#include "platform/folder_ops.h"
#include "text_file.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kQnan = ".#QNAN";

// Where the line rule cuts a line: [begin, end) is left out, begin == end
// when the line stays as it is.
struct Cut {
  size_t begin = 0;
  size_t end = 0;
};

// `colon` is where the line's first ":" is, if it has one. Each search is
// bounded to where its character counts: lines are short, but there are many.
Cut findCut(std::string_view line, size_t colon) {
  const char* data = line.data();
  auto find = [data](char c, size_t from, size_t to) -> size_t {
    const void* at = from < to ? std::memchr(data + from, c, to - from) : nullptr;
    return at != nullptr ? static_cast<size_t>(static_cast<const char*>(at) - data) : to;
  };
  if (colon >= line.size()) return {};
  size_t open = find('[', 0, colon);
  if (open == colon || line.find("setAttr") == std::string_view::npos) return {};
  size_t indexEnd = find('[', open + 1, colon);
  std::string_view index = line.substr(open + 1, indexEnd - open - 1);

  size_t close = find(']', colon + 1, line.size());
  if (close == line.size() || find(':', colon + 1, close) != close) return {};
  std::string_view rangeEnd = line.substr(colon + 1, close - colon - 1);
  if (index != rangeEnd) return {};
  return {colon, close};
}

Cut findCut(std::string_view line) { return findCut(line, line.find(':')); }

// Moves `size` bytes from `from` down to `to` within one buffer.
void moveDown(char* to, const char* from, size_t size) {
  if (to != from) std::memmove(to, from, size);
}

}  // namespace

void removeQnan(std::string& text) {
  char* data = text.data();
  const size_t size = text.size();
  size_t in = 0;   // start of the text not yet kept
  size_t out = 0;  // end of the text kept so far
  // "#" is rare in a scene while "." is everywhere: look for the "#".
  size_t from = 1;
  while (from < size) {
    const char* hash = static_cast<const char*>(std::memchr(data + from, '#', size - from));
    if (hash == nullptr) break;
    size_t start = static_cast<size_t>(hash - data) - 1;
    // A "." that belongs to a removed marker is gone: matches start at `in` or later.
    if (start >= in && text.compare(start, kQnan.size(), kQnan) == 0) {
      moveDown(data + out, data + in, start - in);
      out += start - in;
      in = start + kQnan.size();
      from = in + 1;
    } else {
      from = start + 2;
    }
  }
  moveDown(data + out, data + in, size - in);
  text.resize(out + size - in);
}

std::string lineRule(std::string_view line) {
  Cut cut = findCut(line);
  std::string written(line.substr(0, cut.begin));
  written += line.substr(cut.end);
  return written;
}

void shortenRanges(std::string& text) {
  char* data = text.data();
  const size_t size = text.size();
  size_t out = 0;
  for (size_t begin = 0; begin < size;) {
    const char* lf = static_cast<const char*>(std::memchr(data + begin, '\n', size - begin));
    size_t end = lf != nullptr ? static_cast<size_t>(lf - data) + 1 : size;
    Cut cut = findCut(std::string_view(data + begin, end - begin));
    // Both pieces only move towards the front, the second behind the first.
    moveDown(data + out, data + begin, cut.begin);
    out += cut.begin;
    size_t rest = end - begin - cut.end;
    moveDown(data + out, data + begin + cut.end, rest);
    out += rest;
    begin = end;
  }
  text.resize(out);
}

namespace {

// Both rewrites line by line. ".#QNAN" holds no line end, so removing it from
// the whole text is removing it from each line, and the second rewrite reads
// back exactly those lines: the first writes them with CR LF, which reads as
// LF again, in an encoding that takes back what it gave. Only a line with a
// ":" or a "#" can change. The fixed piece is put together in `fixed` and
// written in one go: a piece without change is written as it is.
void fixLines(std::string_view lines, TextRewrite& rewrite, std::string& line, std::string& fixed) {
  const char* data = lines.data();
  const size_t size = lines.size();
  auto next = [data, size](char c, size_t from) {
    const void* at = from < size ? std::memchr(data + from, c, size - from) : nullptr;
    return at != nullptr ? static_cast<size_t>(static_cast<const char*>(at) - data) : size;
  };
  size_t kept = 0;  // start of the text not yet handed to the writer
  size_t colon = next(':', 0);
  size_t hash = next('#', 0);
  for (size_t begin = 0; std::min(colon, hash) < size;) {
    size_t end = next('\n', begin);
    end = end == size ? size : end + 1;
    if (hash < end) {
      line.assign(data + begin, end - begin);
      removeQnan(line);
      Cut cut = findCut(line);
      line.erase(cut.begin, cut.end - cut.begin);
      if (line.size() != end - begin) {
        fixed.append(lines.substr(kept, begin - kept));
        fixed.append(line);
        kept = end;
      }
    } else if (colon < end) {
      Cut cut = findCut(lines.substr(begin, end - begin), colon - begin);
      if (cut.begin != cut.end) {
        fixed.append(lines.substr(kept, begin + cut.begin - kept));
        kept = begin + cut.end;
      }
    }
    if (colon < end) colon = next(':', end);
    if (hash < end) hash = next('#', end);
    begin = end;
  }
  if (kept == 0) {
    rewrite.write(lines);
    return;
  }
  fixed.append(lines.substr(kept));
  rewrite.write(fixed);
  fixed.clear();
}

}  // namespace

void fixMayaFile(const fs::path& file, std::size_t bufferSize) {
  TextRewrite rewrite(file, bufferSize);
  std::string line;
  std::string fixed;
  rewrite.readLines([&](std::string_view lines) { fixLines(lines, rewrite, line, fixed); });
  rewrite.commit();
}

void mayaExport(const JobContext& context) {
  guardScratchFolder(context.scratchDir);
  fixMayaFile(inFolder(context.scratchDir, "exported.ma"));
}

void mayaMultiExport(const JobContext& context) {
  guardScratchFolder(context.scratchDir);
  fs::path directory = inFolder(context.scratchDir, "exported/");
  const std::vector<fs::path> names = listFolder(directory);
  for (const fs::path& name : names) {
    if (hasExtension(name, ".ma")) fixMayaFile(inFolder(directory, name));
  }
}
