#include "Quillmere/core/group_renaming.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/rolling_hash.h"

namespace quillmere {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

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
  std::size_t headLength = 0;  // kEndsWithNewLine: the length before "g <name>_<s>"
  std::uint64_t headHash = 0;
  std::size_t sameKey = kNone;     // the next group with the same hash key
  std::size_t chainFirst = kNone;  // among it and the group lines ending it, the one of the earliest step
};

// What can follow on a line that has just been given the new line of a step.
struct StepState {
  Step shorterStep = 0;             // the earliest step whose group line ends the new line
  std::size_t kept = 0;             // the bytes of the new line that that step leaves
  std::vector<std::size_t> longer;  // group lines ending in the new line, by head length
  Step jumpTo = 0;                  // where a run of whole-line steps from here ends
};

}  // namespace

struct GroupRenaming::State {
  std::string objectName;
  std::string newHead = "g ";  // "g " and the name

  // The texts of the distinct group lines, kept in large blocks that never
  // move, so that a group line is looked up without a copy and stored
  // without an allocation of its own.
  std::unordered_map<std::string_view, std::size_t> byText;
  std::vector<std::unique_ptr<char[]>> textBlocks;
  char* blockNext = nullptr;
  std::size_t blockLeft = 0;
  // A deque grows without moving what it holds: fresh memory is costly to
  // touch, and a vector that doubles touches it twice.
  std::deque<Group> groups;
  Step count = 0;

  bool numbered = false;
  std::unordered_map<std::uint64_t, std::size_t> byHash;
  std::vector<std::size_t> lengths;  // the distinct lengths, ascending
  std::vector<std::uint64_t> lengthPowers;
  std::unordered_map<Step, StepState> states;

  std::vector<std::pair<std::size_t, std::uint64_t>> candidates;
  std::string current;
  std::string newLine;

  static std::uint64_t key(std::uint64_t hash, std::size_t length) {
    return hash ^ (static_cast<std::uint64_t>(length) * 0x9E3779B97F4A7C15ull);
  }

  void add(std::string_view line) {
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
    constexpr std::size_t kBlockSize = std::size_t{64} << 10;
    if (text.size() > blockLeft) {
      const std::size_t size = std::max(kBlockSize, text.size());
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
    const std::size_t lf = d.size() - 1;
    std::size_t digits = lf;
    while (digits > 0 && d[digits - 1] >= '0' && d[digits - 1] <= '9') --digits;
    if (digits == lf || lf - digits > 18 || d[digits] == '0' || digits == 0 || d[digits - 1] != '_') return;
    Step step = 0;
    for (std::size_t i = digits; i < lf; ++i) step = step * 10 + static_cast<Step>(d[i] - '0');
    const std::size_t tail = d.size() - (digits - 1);  // "_<digits>" and LF
    const std::size_t newLength = newHead.size() + tail;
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

  void finish() {
    if (groups.empty()) throw JobError("no group line to rename");
    if (objectName.find('\n') != std::string::npos) throw JobError("object name holds a line end");
    numbered = count > 1;

    byHash.reserve(groups.size());
    for (std::size_t id = 0; id < groups.size(); ++id) {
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
    for (std::size_t length : lengths) lengthPowers.push_back(hash61::power(length));

    // Shorter group lines first: a line's chain builds on the chain of the
    // longest group line that ends it.
    std::vector<std::size_t> byLength(groups.size());
    for (std::size_t id = 0; id < groups.size(); ++id) byLength[id] = id;
    std::sort(byLength.begin(), byLength.end(),
              [&](std::size_t a, std::size_t b) { return groups[a].text.size() < groups[b].text.size(); });
    for (std::size_t id : byLength) {
      Group& group = groups[id];
      const std::size_t shorter = longestGroupEnding(group.text, group.text.size() - 1);
      group.chainFirst = id;
      if (shorter != kNone && groups[groups[shorter].chainFirst].first < group.first) {
        group.chainFirst = groups[shorter].chainFirst;
      }
    }

    if (!numbered) return;
    for (std::size_t id = 0; id < groups.size(); ++id) {
      Group& group = groups[id];
      if (group.relation == Relation::kNone || group.related > count || group.afterRelated == 0) continue;
      StepState& state = states[group.related];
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
                [&](std::size_t a, std::size_t b) { return groups[a].headLength < groups[b].headLength; });
    }
  }

  std::size_t newLineLength(Step step) const { return newHead.size() + 2 + std::to_string(step).size(); }

  const std::string& makeNewLine(Step step) {
    newLine = newHead;
    if (numbered) newLine.append("_").append(std::to_string(step));
    newLine.push_back('\n');
    return newLine;
  }

  // The longest distinct group line, at most `longest` bytes, that ends `s`.
  // The window of `s` it can lie in is hashed once, from its start; each
  // length that some group line has is then looked up in constant time.
  std::size_t longestGroupEnding(std::string_view s, std::size_t longest) {
    const std::size_t limit = std::min({s.size(), longest, lengths.back()});
    const std::size_t window = s.size() - limit;
    candidates.clear();
    std::size_t i =
        static_cast<std::size_t>(std::upper_bound(lengths.begin(), lengths.end(), limit) - lengths.begin());
    const std::uint64_t base = hash61::base();
    std::uint64_t hash = 0;
    std::size_t p = window;
    while (i-- > 0) {
      const std::size_t from = s.size() - lengths[i];
      for (; p < from; ++p) hash = hash61::extend(hash, base, static_cast<unsigned char>(s[p]));
      if (s[from] == 'g' && startsWithWhiteSpace(s.substr(from + 1))) candidates.emplace_back(i, hash);
    }
    if (candidates.empty()) return kNone;
    for (; p < s.size(); ++p) hash = hash61::extend(hash, base, static_cast<unsigned char>(s[p]));
    for (const auto& [index, before] : candidates) {
      const std::size_t length = lengths[index];
      const std::uint64_t ending = hash61::sub(hash, hash61::mul(before, lengthPowers[index]));
      auto entry = byHash.find(key(ending, length));
      if (entry == byHash.end()) continue;
      for (std::size_t id = entry->second; id != kNone; id = groups[id].sameKey) {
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
      StepState& state = entry->second;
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
  bool rename(std::string_view line, std::string& out) {
    const std::size_t longest = longestGroupEnding(line, line.size());
    if (longest == kNone) return false;
    const Group& firstGroup = groups[groups[longest].chainFirst];
    Step step = firstGroup.first;
    current.assign(line.data(), line.size() - firstGroup.text.size());
    while (numbered) {
      step = jump(step);
      auto entry = states.find(step);
      if (entry == states.end()) break;
      const StepState& state = entry->second;
      Step next = state.shorterStep;
      std::size_t cut = kNone;
      std::size_t hashedLength = kNone;
      std::uint64_t hash = 0;
      for (std::size_t id : state.longer) {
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
};

GroupRenaming::GroupRenaming() : state_(std::make_unique<State>()) {}
GroupRenaming::GroupRenaming(GroupRenaming&&) noexcept = default;
GroupRenaming& GroupRenaming::operator=(GroupRenaming&&) noexcept = default;
GroupRenaming::~GroupRenaming() = default;

void GroupRenaming::setObjectName(std::string name) {
  state_->objectName = std::move(name);
  state_->newHead = "g " + state_->objectName;
}

void GroupRenaming::add(std::string_view groupLine) { state_->add(groupLine); }

void GroupRenaming::finish() { state_->finish(); }

bool GroupRenaming::rename(std::string_view line, std::string& out) { return state_->rename(line, out); }

}  // namespace quillmere
