#include "obj_groups.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "job_error.h"

namespace {

// The UTF-8 forms of the White_Space characters and U+001C..U+001F, LF left
// out. Valid UTF-8 has one form per character, so matching these byte
// sequences is the same as decoding and testing the character.
bool startsWithWhiteSpace(std::string_view s) {
  if (s.empty()) return false;
  auto at = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  unsigned b0 = at(0);
  if (b0 == 0x09 || (b0 >= 0x0B && b0 <= 0x0D) || (b0 >= 0x1C && b0 <= 0x20)) return true;
  if (b0 == 0xC2) return at(1) == 0x85 || at(1) == 0xA0;  // U+0085, U+00A0
  if (b0 == 0xE1) return at(1) == 0x9A && at(2) == 0x80;  // U+1680
  if (b0 == 0xE3) return at(1) == 0x80 && at(2) == 0x80;  // U+3000
  if (b0 == 0xE2) {
    unsigned b2 = at(2);
    if (at(1) == 0x80) {  // U+2000..U+200A, U+2028, U+2029, U+202F
      return (b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF;
    }
    return at(1) == 0x81 && b2 == 0x9F;  // U+205F
  }
  return false;
}

using Step = std::uint32_t;  // 1-based; 0 stands for none

// The group lines' texts with the steps, in order, that replace them.
class GroupSteps {
 public:
  explicit GroupSteps(const std::vector<std::string_view>& geometry) {
    steps_.reserve(geometry.size());
    for (size_t i = 0; i < geometry.size(); ++i) {
      steps_[geometry[i]].push_back(static_cast<Step>(i + 1));
      longest_ = std::max(longest_, geometry[i].size());
    }
  }

  // The first step after `after` whose group line ends `line`, and where
  // that ending starts. Only a suffix that starts like a group line can be
  // one, and a line has at most one suffix of each length.
  Step next(std::string_view line, Step after, size_t& where) const {
    Step best = 0;
    size_t from = line.size() > longest_ ? line.size() - longest_ : 0;
    for (size_t p = line.find('g', from); p != std::string_view::npos; p = line.find('g', p + 1)) {
      std::string_view suffix = line.substr(p);
      if (!startsLikeGroupLine(suffix)) continue;
      auto found = steps_.find(suffix);
      if (found == steps_.end()) continue;
      auto step = std::upper_bound(found->second.begin(), found->second.end(), after);
      if (step != found->second.end() && (best == 0 || *step < best)) {
        best = *step;
        where = p;
      }
    }
    return best;
  }

 private:
  std::unordered_map<std::string_view, std::vector<Step>> steps_;
  size_t longest_ = 0;
};

struct LineSpan {
  size_t start;
  size_t size;  // its LF included
};

struct Edit {
  LineSpan line;
  std::string newLine;
};

}  // namespace

bool startsLikeGroupLine(std::string_view line) {
  return line.size() >= 2 && line[0] == 'g' && startsWithWhiteSpace(line.substr(1));
}

// Each group line's text ends in its only LF, and so does its replacement:
// every match is the end of one line, and each line goes through the steps
// on its own. For a line it is enough to find, again and again, the first
// later step whose group line ends the line's current text. That gives the
// result of replacing the group lines one by one over the whole text without
// the quadratic cost of doing so.
std::string renameGroups(std::string_view text, std::string_view objectName) {
  // Only a line holding "g" and white space can change. Such bytes are rare
  // in an OBJ file, so the search for them skips the bulk of the text.
  std::vector<std::string_view> geometry;
  std::vector<LineSpan> candidates;
  for (size_t p = text.find('g'); p != std::string_view::npos; p = text.find('g', p + 1)) {
    if (!startsLikeGroupLine(text.substr(p))) continue;
    const size_t lf = text.find('\n', p);
    if (lf == std::string_view::npos) break;
    const size_t start = p == 0 ? 0 : text.rfind('\n', p - 1) + 1;  // npos + 1 is 0
    if (start == p) geometry.push_back(text.substr(p, lf + 1 - p));
    candidates.push_back(LineSpan{start, lf + 1 - start});
    p = lf;
  }
  if (geometry.empty()) throw JobError("no group line to rename");
  // The line-by-line work below needs every new group line to be one line.
  if (objectName.find('\n') != std::string_view::npos) throw JobError("object name holds a line end");

  const bool numbered = geometry.size() > 1;
  auto newGroupLine = [&](Step step) {
    std::string line = "g ";
    line.append(objectName);
    if (numbered) line.append("_").append(std::to_string(step));
    line.push_back('\n');
    return line;
  };

  // The changed lines first, so the result can be built in one string of
  // its final size.
  GroupSteps steps(geometry);
  std::vector<Edit> edits;
  size_t resultSize = text.size();
  for (const LineSpan& span : candidates) {
    std::string_view line = text.substr(span.start, span.size);
    size_t where = 0;
    Step step = steps.next(line, 0, where);
    if (step == 0) continue;
    std::string current(line);
    do {
      current.replace(where, std::string::npos, newGroupLine(step));
      step = steps.next(current, step, where);
    } while (step != 0);
    resultSize = resultSize - line.size() + current.size();
    edits.push_back(Edit{span, std::move(current)});
  }

  std::string result;
  result.reserve(resultSize);
  size_t copied = 0;
  for (const Edit& edit : edits) {
    result.append(text.substr(copied, edit.line.start - copied));
    result.append(edit.newLine);
    copied = edit.line.start + edit.line.size;
  }
  result.append(text.substr(copied));
  return result;
}

std::string cleanObjectName(std::string_view firstLine) {
  size_t hash = firstLine.find('#');
  std::string_view raw = hash == std::string_view::npos ? std::string_view() : firstLine.substr(hash + 1);
  std::string name;
  bool inRun = false;
  for (char c : raw) {
    bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (kept) {
      name.push_back(c);
    } else if (!inRun) {
      name.push_back('_');
    }
    inRun = !kept;
  }
  return name;
}

void removeMaterialLines(std::string& text, std::string_view mtllibLine) {
  std::vector<LineSpan> cuts;
  for (std::string_view content : {mtllibLine, std::string_view("usemtl defaultMat")}) {
    if (content.find('\n') != std::string_view::npos) continue;  // matches no line
    std::string line(content);
    line.push_back('\n');
    for (size_t p = text.find(line); p != std::string::npos; p = text.find(line, p + 1)) {
      if (p == 0 || text[p - 1] == '\n') cuts.push_back(LineSpan{p, line.size()});
    }
  }
  if (cuts.empty()) return;
  // Distinct line texts: the cuts never overlap.
  std::sort(cuts.begin(), cuts.end(), [](const LineSpan& a, const LineSpan& b) { return a.start < b.start; });
  size_t write = cuts.front().start;
  for (size_t i = 0; i < cuts.size(); ++i) {
    size_t keepFrom = cuts[i].start + cuts[i].size;
    size_t keepTo = i + 1 < cuts.size() ? cuts[i + 1].start : text.size();
    std::memmove(&text[0] + write, text.data() + keepFrom, keepTo - keepFrom);
    write += keepTo - keepFrom;
  }
  text.resize(write);
}

std::string objExportText(std::string_view fileText) {
  const size_t firstLf = fileText.find('\n');
  const std::string objectName = cleanObjectName(fileText.substr(0, firstLf));
  const std::string_view rest =
      firstLf == std::string_view::npos ? std::string_view() : fileText.substr(firstLf + 1);
  std::string text = renameGroups(rest, objectName);
  removeMaterialLines(text, "mtllib exported.mtl");
  return text;
}

std::string objMultiExportText(std::string_view fileText, std::string_view objectName) {
  std::string text = renameGroups(fileText, objectName);
  std::string mtllibLine = "mtllib ";
  mtllibLine.append(objectName).append(".mtl");
  removeMaterialLines(text, mtllibLine);
  return text;
}
