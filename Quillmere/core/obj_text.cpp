#include "obj_text.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "job_error.h"

namespace quillmere {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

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

// Polynomial hashes modulo 2^61-1. The base is picked anew in every process,
// so no text can be made to collide on purpose; a hit is compared byte for
// byte all the same, so a collision costs time, never a wrong result.
namespace hash61 {

constexpr std::uint64_t kMod = (std::uint64_t{1} << 61) - 1;
__extension__ typedef unsigned __int128 Wide;

std::uint64_t mul(std::uint64_t a, std::uint64_t b) {
  const Wide product = static_cast<Wide>(a) * b;
  const std::uint64_t sum =
      (static_cast<std::uint64_t>(product) & kMod) + static_cast<std::uint64_t>(product >> 61);
  return sum >= kMod ? sum - kMod : sum;
}

std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= kMod ? sum - kMod : sum;
}

std::uint64_t sub(std::uint64_t a, std::uint64_t b) { return a >= b ? a - b : a + kMod - b; }

std::uint64_t base() {
  static const std::uint64_t picked = [] {
    std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    x ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&x));
    x += 0x9E3779B97F4A7C15ull;  // splitmix64
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    return 257 + x % (kMod - 514);
  }();
  return picked;
}

std::uint64_t extend(std::uint64_t hash, std::uint64_t base, unsigned char c) {
  return add(mul(hash, base), c + 1u);
}

std::uint64_t of(std::string_view text) {
  const std::uint64_t b = base();
  std::uint64_t hash = 0;
  for (char c : text) hash = extend(hash, b, static_cast<unsigned char>(c));
  return hash;
}

std::uint64_t power(std::uint64_t exponent) {
  std::uint64_t result = 1;
  for (std::uint64_t b = base(); exponent != 0; exponent >>= 1, b = mul(b, b)) {
    if (exponent & 1) result = mul(result, b);
  }
  return result;
}

}  // namespace hash61

// Puts pieces of text together into blocks of whole lines; a line that
// straddles pieces is gathered here, so memory grows only with the longest.
class LineJoiner {
 public:
  template <class OnBlock>
  void feed(std::string_view piece, OnBlock&& onBlock) {
    if (!partial_.empty()) {
      const size_t lf = piece.find('\n');
      if (lf == std::string_view::npos) {
        partial_.append(piece);
        return;
      }
      partial_.append(piece.data(), lf + 1);
      onBlock(std::string_view(partial_));
      partial_.clear();
      piece.remove_prefix(lf + 1);
    }
    const size_t last = piece.rfind('\n');
    if (last == std::string_view::npos) {
      partial_.assign(piece.data(), piece.size());
      return;
    }
    onBlock(piece.substr(0, last + 1));
    partial_.assign(piece.data() + last + 1, piece.size() - last - 1);
  }

  // The text after the last LF; the joiner is empty again afterwards.
  std::string takeRest() {
    std::string rest;
    rest.swap(partial_);
    return rest;
  }

 private:
  std::string partial_;
};

using Step = std::uint64_t;  // a group line's number, from 1; 0 stands for none

// How a group line relates to the new line "g <name>_<s>" of one step s.
enum class Relation : unsigned char {
  kNone,
  kEndsNewLine,      // it is "g <name>_<s>" or a shorter end of it
  kEndsWithNewLine,  // it is a longer line ending in "g <name>_<s>"
};

struct Group {
  std::string_view text;  // with its LF
  std::uint64_t hash = 0;
  Step first = 0;         // its first step
  Step related = 0;       // the step s of `relation`
  Step afterRelated = 0;  // its first step after `related`
  Relation relation = Relation::kNone;
  size_t headLength = 0;  // kEndsWithNewLine: the length before "g <name>_<s>"
  std::uint64_t headHash = 0;
  size_t sameKey = kNone;     // the next group with the same hash key
  size_t chainFirst = kNone;  // among it and the group lines ending it, the one of the earliest step
};

// What can follow on a line that has just been given the new line of a step.
struct State {
  Step shorterStep = 0;        // the earliest step whose group line ends the new line
  size_t kept = 0;             // the bytes of the new line that that step leaves
  std::vector<size_t> longer;  // group lines ending in the new line, by head length
  Step jumpTo = 0;             // where a run of whole-line steps from here ends
};

}  // namespace

struct ObjTextWork::Impl {
  bool dropFirstLine = false;
  bool removeMaterials = false;
  std::string objectName;
  std::string mtllibLine;  // with its LF
  std::string newHead;     // "g " and the name

  LineJoiner joiner;
  bool inFirstLine = false;

  // The texts of the distinct group lines, kept in large blocks that never
  // move, so that a group line is looked up without a copy and stored
  // without an allocation of its own.
  std::unordered_map<std::string_view, size_t> byText;
  std::vector<std::unique_ptr<char[]>> textBlocks;
  char* blockNext = nullptr;
  size_t blockLeft = 0;
  // A deque grows without moving what it holds: fresh memory is costly to
  // touch, and a vector that doubles touches it twice.
  std::deque<Group> groups;
  Step count = 0;

  bool numbered = false;
  std::unordered_map<std::uint64_t, size_t> byHash;
  std::vector<size_t> lengths;  // the distinct lengths, ascending
  std::vector<std::uint64_t> lengthPowers;
  std::unordered_map<Step, State> states;

  std::vector<std::pair<size_t, std::uint64_t>> candidates;
  std::string current;
  std::string renamed;
  std::string newLine;

  static std::uint64_t key(std::uint64_t hash, size_t length) {
    return hash ^ (static_cast<std::uint64_t>(length) * 0x9E3779B97F4A7C15ull);
  }

  void setObjectName(std::string name) {
    objectName = std::move(name);
    newHead = "g " + objectName;
  }

  // ---- first pass ----

  void collectBlock(std::string_view block) {
    size_t p = 0;
    if (inFirstLine) {
      p = block.find('\n') + 1;
      setObjectName(cleanObjectName(block.substr(0, p - 1)));
      inFirstLine = false;
    }
    // A group line starts a line; a line with a "g" elsewhere is skipped whole.
    while (p < block.size()) {
      const void* found = std::memchr(block.data() + p, 'g', block.size() - p);
      if (found == nullptr) break;
      const size_t g = static_cast<size_t>(static_cast<const char*>(found) - block.data());
      const size_t end = block.find('\n', g) + 1;
      if ((g == 0 || block[g - 1] == '\n') && startsWithWhiteSpace(block.substr(g + 1))) {
        addGroupLine(block.substr(g, end - g));
      }
      p = end;
    }
  }

  void addGroupLine(std::string_view line) {
    ++count;
    auto entry = byText.find(line);
    if (entry == byText.end()) {
      entry = byText.emplace(keep(line), groups.size()).first;
      Group group;
      group.text = entry->first;
      group.first = count;
      relate(group);
      groups.push_back(group);
    }
    Group& group = groups[entry->second];
    if (group.related != 0 && count > group.related && group.afterRelated == 0) group.afterRelated = count;
  }

  std::string_view keep(std::string_view text) {
    constexpr size_t kBlockSize = size_t{64} << 10;
    if (text.size() > blockLeft) {
      const size_t size = std::max(kBlockSize, text.size());
      textBlocks.emplace_back(new char[size]);
      blockNext = textBlocks.back().get();
      blockLeft = size;
    }
    std::memcpy(blockNext, text.data(), text.size());
    const std::string_view kept(blockNext, text.size());
    blockNext += text.size();
    blockLeft -= text.size();
    return kept;
  }

  // A group line that ends "_<digits>" can only meet the new line of the step
  // those digits name, on a line where that step has just acted.
  void relate(Group& group) const {
    const std::string_view d = group.text;
    const size_t lf = d.size() - 1;
    size_t digits = lf;
    while (digits > 0 && d[digits - 1] >= '0' && d[digits - 1] <= '9') --digits;
    if (digits == lf || lf - digits > 18 || d[digits] == '0' || digits == 0 || d[digits - 1] != '_') return;
    Step step = 0;
    for (size_t i = digits; i < lf; ++i) step = step * 10 + static_cast<Step>(d[i] - '0');
    const size_t tail = d.size() - (digits - 1);  // "_<digits>" and LF
    const size_t newLength = newHead.size() + tail;
    if (d.size() <= newLength) {
      const std::string_view front = d.substr(0, d.size() - tail);
      if (newHead.size() >= front.size() &&
          newHead.compare(newHead.size() - front.size(), front.size(), front) == 0) {
        group.relation = Relation::kEndsNewLine;
        group.related = step;
      }
    } else if (d.compare(d.size() - newLength, newHead.size(), newHead) == 0) {
      group.relation = Relation::kEndsWithNewLine;
      group.related = step;
      group.headLength = d.size() - newLength;
    }
  }

  void endCollect() {
    std::string rest = joiner.takeRest();
    if (inFirstLine) setObjectName(cleanObjectName(rest));
    if (groups.empty()) throw JobError("no group line to rename");
    if (objectName.find('\n') != std::string::npos) throw JobError("object name holds a line end");
    numbered = count > 1;

    byHash.reserve(groups.size());
    for (size_t id = 0; id < groups.size(); ++id) {
      Group& group = groups[id];
      group.hash = hash61::of(group.text);
      auto [entry, added] = byHash.try_emplace(key(group.hash, group.text.size()), id);
      if (!added) {
        group.sameKey = entry->second;
        entry->second = id;
      }
      lengths.push_back(group.text.size());
    }
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    for (size_t length : lengths) lengthPowers.push_back(hash61::power(length));

    // Shorter group lines first: a line's chain builds on the chain of the
    // longest group line that ends it.
    std::vector<size_t> byLength(groups.size());
    for (size_t id = 0; id < groups.size(); ++id) byLength[id] = id;
    std::sort(byLength.begin(), byLength.end(),
              [&](size_t a, size_t b) { return groups[a].text.size() < groups[b].text.size(); });
    for (size_t id : byLength) {
      Group& group = groups[id];
      const size_t shorter = longestGroupEnding(group.text, group.text.size() - 1);
      group.chainFirst = id;
      if (shorter != kNone && groups[groups[shorter].chainFirst].first < group.first) {
        group.chainFirst = groups[shorter].chainFirst;
      }
    }

    if (!numbered) return;
    for (size_t id = 0; id < groups.size(); ++id) {
      Group& group = groups[id];
      if (group.relation == Relation::kNone || group.related > count || group.afterRelated == 0) continue;
      State& state = states[group.related];
      if (group.relation == Relation::kEndsNewLine) {
        if (state.shorterStep == 0 || group.afterRelated < state.shorterStep) {
          state.shorterStep = group.afterRelated;
          state.kept = newLineLength(group.related) - group.text.size();
        }
      } else {
        group.headHash = hash61::of(group.text.substr(0, group.headLength));
        state.longer.push_back(id);
      }
    }
    for (auto& [step, state] : states) {
      std::sort(state.longer.begin(), state.longer.end(),
                [&](size_t a, size_t b) { return groups[a].headLength < groups[b].headLength; });
    }
  }

  size_t newLineLength(Step step) const { return newHead.size() + 2 + std::to_string(step).size(); }

  const std::string& makeNewLine(Step step) {
    newLine = newHead;
    if (numbered) newLine.append("_").append(std::to_string(step));
    newLine.push_back('\n');
    return newLine;
  }

  // The longest distinct group line, at most `longest` bytes, that ends `s`.
  // The window of `s` it can lie in is hashed once, from its start; each
  // length that some group line has is then looked up in constant time.
  size_t longestGroupEnding(std::string_view s, size_t longest) {
    const size_t limit = std::min({s.size(), longest, lengths.back()});
    const size_t window = s.size() - limit;
    candidates.clear();
    size_t i = static_cast<size_t>(std::upper_bound(lengths.begin(), lengths.end(), limit) - lengths.begin());
    const std::uint64_t base = hash61::base();
    std::uint64_t hash = 0;
    size_t p = window;
    while (i-- > 0) {
      const size_t from = s.size() - lengths[i];
      for (; p < from; ++p) hash = hash61::extend(hash, base, static_cast<unsigned char>(s[p]));
      if (s[from] == 'g' && startsWithWhiteSpace(s.substr(from + 1))) candidates.emplace_back(i, hash);
    }
    if (candidates.empty()) return kNone;
    for (; p < s.size(); ++p) hash = hash61::extend(hash, base, static_cast<unsigned char>(s[p]));
    for (const auto& [index, before] : candidates) {
      const size_t length = lengths[index];
      const std::uint64_t ending = hash61::sub(hash, hash61::mul(before, lengthPowers[index]));
      auto entry = byHash.find(key(ending, length));
      if (entry == byHash.end()) continue;
      for (size_t id = entry->second; id != kNone; id = groups[id].sameKey) {
        const std::string_view text = groups[id].text;
        if (text.size() == length && std::memcmp(s.data() + s.size() - length, text.data(), length) == 0)
          return id;
      }
    }
    return kNone;
  }

  // Follows the steps that replace the whole new line of the step before
  // with their own and can meet nothing else, remembering where each run ends.
  Step jump(Step step) {
    std::vector<Step> passed;
    for (;;) {
      auto entry = states.find(step);
      if (entry == states.end()) break;
      State& state = entry->second;
      if (state.jumpTo != 0) {
        step = state.jumpTo;
        break;
      }
      if (!state.longer.empty() || state.shorterStep == 0 || state.kept != 0) break;
      passed.push_back(step);
      step = state.shorterStep;
    }
    for (Step from : passed) states[from].jumpTo = step;
    return step;
  }

  // Each group line's text and its replacement end in their only LF, so
  // every replacement is the end of one line and each line goes through the
  // steps on its own: first the earliest step whose group line ends it, then
  // again and again the earliest later step whose group line ends the line
  // as the last step left it.
  bool renameLine(std::string_view line, std::string& out) {
    const size_t longest = longestGroupEnding(line, line.size());
    if (longest == kNone) return false;
    const Group& firstGroup = groups[groups[longest].chainFirst];
    Step step = firstGroup.first;
    current.assign(line.data(), line.size() - firstGroup.text.size());
    while (numbered) {
      step = jump(step);
      auto entry = states.find(step);
      if (entry == states.end()) break;
      const State& state = entry->second;
      Step next = state.shorterStep;
      size_t cut = kNone;
      size_t hashedLength = kNone;
      std::uint64_t hash = 0;
      for (size_t id : state.longer) {
        const Group& group = groups[id];
        if (group.headLength > current.size()) break;
        if (next != 0 && group.afterRelated >= next) continue;
        if (group.headLength != hashedLength) {
          hashedLength = group.headLength;
          hash = hash61::of(std::string_view(current).substr(current.size() - hashedLength));
        }
        if (hash == group.headHash && std::memcmp(current.data() + current.size() - hashedLength,
                                                  group.text.data(), hashedLength) == 0) {
          next = group.afterRelated;
          cut = hashedLength;
        }
      }
      if (next == 0) break;
      if (cut == kNone) {
        current.append(makeNewLine(step), 0, state.kept);
      } else {
        current.resize(current.size() - cut);
      }
      step = next;
    }
    out.assign(current);
    out.append(makeNewLine(step));
    return true;
  }

  // ---- second pass ----

  static size_t nextGroupStart(std::string_view block, size_t from) {
    while (from < block.size()) {
      const void* found = std::memchr(block.data() + from, 'g', block.size() - from);
      if (found == nullptr) break;
      const size_t g = static_cast<size_t>(static_cast<const char*>(found) - block.data());
      if (startsWithWhiteSpace(block.substr(g + 1))) return g;
      from = g + 1;
    }
    return kNone;
  }

  // The next line from `from` on that reads `line` exactly (LF included).
  size_t nextLine(std::string_view block, size_t from, std::string_view line) const {
    if (!removeMaterials) return kNone;
    for (size_t at = block.find(line, from); at != std::string_view::npos; at = block.find(line, at + 1)) {
      if (at == 0 || block[at - 1] == '\n') return at;
    }
    return kNone;
  }

  bool isMaterialLine(std::string_view line) const {
    return removeMaterials && (line == mtllibLine || line == kUsemtlLine);
  }

  static constexpr std::string_view kUsemtlLine = "usemtl defaultMat\n";

  // Only lines holding "g" and white space, or reading like a material
  // line, can change: the searches for them skip the bulk of the text, and
  // the lines between go out as they came.
  void rewriteBlock(std::string_view block, const Sink& out) {
    size_t p = 0;
    if (inFirstLine) {
      p = block.find('\n') + 1;
      inFirstLine = false;
    }
    size_t emitted = p;
    size_t group = nextGroupStart(block, p);
    size_t mtllib = nextLine(block, p, mtllibLine);
    size_t usemtl = nextLine(block, p, kUsemtlLine);
    for (;;) {
      const size_t at = std::min({group, mtllib, usemtl});
      if (at == kNone) break;
      const size_t start = at == 0 ? 0 : block.rfind('\n', at - 1) + 1;
      const size_t end = block.find('\n', at) + 1;
      const std::string_view line = block.substr(start, end - start);
      const bool changed = group < end && renameLine(line, renamed);
      const std::string_view result = changed ? std::string_view(renamed) : line;
      const bool dropped = isMaterialLine(result);
      if (changed || dropped) {
        if (start > emitted) out(block.substr(emitted, start - emitted));
        if (!dropped) out(result);
        emitted = end;
      }
      if (group < end) group = nextGroupStart(block, end);
      if (mtllib < end) mtllib = nextLine(block, end, mtllibLine);
      if (usemtl < end) usemtl = nextLine(block, end, kUsemtlLine);
    }
    if (emitted < block.size()) out(block.substr(emitted));
  }
};

ObjTextWork::ObjTextWork(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ObjTextWork::ObjTextWork(ObjTextWork&&) noexcept = default;
ObjTextWork::~ObjTextWork() = default;

ObjTextWork ObjTextWork::forObjExport() {
  auto impl = std::make_unique<Impl>();
  impl->dropFirstLine = true;
  impl->inFirstLine = true;
  impl->removeMaterials = true;
  impl->mtllibLine = "mtllib exported.mtl\n";
  return ObjTextWork(std::move(impl));
}

ObjTextWork ObjTextWork::forObjMultiExport(std::string_view objectName) {
  auto impl = std::make_unique<Impl>();
  impl->setObjectName(std::string(objectName));
  impl->removeMaterials = true;
  // A name with an LF makes a line that no line of the text can read.
  impl->mtllibLine = "mtllib " + std::string(objectName) + ".mtl\n";
  return ObjTextWork(std::move(impl));
}

ObjTextWork ObjTextWork::renamingOnly(std::string_view objectName) {
  auto impl = std::make_unique<Impl>();
  impl->setObjectName(std::string(objectName));
  return ObjTextWork(std::move(impl));
}

void ObjTextWork::collect(std::string_view piece) {
  impl_->joiner.feed(piece, [this](std::string_view block) { impl_->collectBlock(block); });
}

void ObjTextWork::endCollect() {
  impl_->endCollect();
  impl_->inFirstLine = impl_->dropFirstLine;
}

void ObjTextWork::rewrite(std::string_view piece, const Sink& out) {
  impl_->joiner.feed(piece, [&](std::string_view block) { impl_->rewriteBlock(block, out); });
}

void ObjTextWork::endRewrite(const Sink& out) {
  // Text after the last LF is no line: it stays as it is, unless it is the
  // first line that names the object.
  const std::string rest = impl_->joiner.takeRest();
  if (!impl_->inFirstLine && !rest.empty()) out(rest);
}

bool startsLikeGroupLine(std::string_view line) {
  return line.size() >= 2 && line[0] == 'g' && startsWithWhiteSpace(line.substr(1));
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

namespace {

std::string workOnWholeText(ObjTextWork work, std::string_view text) {
  work.collect(text);
  work.endCollect();
  std::string result;
  result.reserve(text.size());
  const ObjTextWork::Sink append = [&](std::string_view piece) { result.append(piece); };
  work.rewrite(text, append);
  work.endRewrite(append);
  return result;
}

void workOnFile(ObjTextWork work, const HeldFolder& folder, const std::filesystem::path& name,
                std::size_t bufferSize) {
  TextRewrite rewrite(folder, name, bufferSize);
  rewrite.readLines([&](std::string_view lines) { work.collect(lines); });
  work.endCollect();
  const ObjTextWork::Sink write = [&](std::string_view text) { rewrite.write(text); };
  rewrite.readLines([&](std::string_view lines) { work.rewrite(lines, write); });
  work.endRewrite(write);
  rewrite.commit();
}

}  // namespace

std::string renameGroups(std::string text, std::string_view objectName) {
  return workOnWholeText(ObjTextWork::renamingOnly(objectName), text);
}

std::string objExportText(std::string fileText) {
  return workOnWholeText(ObjTextWork::forObjExport(), fileText);
}

std::string objMultiExportText(std::string fileText, std::string_view objectName) {
  return workOnWholeText(ObjTextWork::forObjMultiExport(objectName), fileText);
}

void removeMaterialLines(std::string& text, std::string_view mtllibLine) {
  std::string kept;
  size_t start = 0;
  for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
    const std::string_view line(text.data() + start, lf - start);
    if (line != mtllibLine && line != "usemtl defaultMat") kept.append(text, start, lf + 1 - start);
    start = lf + 1;
  }
  kept.append(text, start, std::string::npos);
  text.swap(kept);
}

void rewriteObjExportFile(const HeldFolder& folder, const std::filesystem::path& name, std::size_t bufferSize) {
  workOnFile(ObjTextWork::forObjExport(), folder, name, bufferSize);
}

void rewriteObjMultiExportFile(const HeldFolder& folder, const std::filesystem::path& name,
                               std::string_view objectName, std::size_t bufferSize) {
  workOnFile(ObjTextWork::forObjMultiExport(objectName), folder, name, bufferSize);
}

}  // namespace quillmere
