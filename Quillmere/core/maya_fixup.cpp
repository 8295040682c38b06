#include "maya_fixup.h"

#include <cstring>
#include <vector>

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

Cut findCut(std::string_view line) {
  constexpr auto npos = std::string_view::npos;
  size_t colon = line.find(':');
  if (colon == npos || line.find("setAttr") == npos) return {};
  size_t open = line.find('[');
  if (open == npos || open > colon) return {};
  size_t secondOpen = line.find('[', open + 1);
  size_t indexEnd = secondOpen < colon ? secondOpen : colon;
  std::string_view index = line.substr(open + 1, indexEnd - open - 1);

  size_t nextColon = line.find(':', colon + 1);
  size_t close = line.find(']', colon + 1);
  if (close == npos || (nextColon != npos && close > nextColon)) return {};
  std::string_view rangeEnd = line.substr(colon + 1, close - colon - 1);
  if (index != rangeEnd) return {};
  return {colon, close};
}

// Moves `size` bytes from `from` down to `to` within one buffer.
void moveDown(char* to, const char* from, size_t size) {
  if (to != from) std::memmove(to, from, size);
}

bool hasMayaSuffix(const fs::path& name) {
  const auto& text = name.native();
  if (text.size() < 3) return false;
  auto lower = [](auto c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return text[text.size() - 3] == '.' && lower(text[text.size() - 2]) == 'm' &&
         lower(text[text.size() - 1]) == 'a';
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

void fixMayaFile(const fs::path& file) {
  {
    std::string fileContent = readText(file);
    removeQnan(fileContent);
    writeText(file, fileContent);
  }
  // The first text is gone before the second is read: one scene in memory.
  std::string lines = readText(file);
  shortenRanges(lines);
  writeText(file, lines);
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
    if (hasMayaSuffix(name)) fixMayaFile(inFolder(directory, name));
  }
}
