#ifndef QUILLMERE_CORE_GROUP_RENAMING_H_
#define QUILLMERE_CORE_GROUP_RENAMING_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quillmere {

// True when `s` begins with the UTF-8 form of a Unicode White_Space
// character or of U+001C..U+001F, LF left out: what follows the "g" of a
// group line. Valid UTF-8 has one form per character, so matching these
// byte sequences is the same as decoding and testing the character. Inline:
// it runs at every "g" of a file.
inline bool startsWithWhiteSpace(std::string_view s) {
  if (s.empty()) return false;
  auto at = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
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

// The renaming of a text's group lines after an object. With one group line
// it becomes "g <name>", with several each becomes "g <name>_<n>", n being
// its number in order of appearance. The group lines are replaced one after
// the other, each wherever its text ends a line of the text as the earlier
// ones left it, so identical group lines all get the first one's number.
//
// Every replacement is the end of one line, so each line is renamed on its
// own, in time linear in the line and its result whatever the number of
// group lines. Memory grows with the distinct group lines.
class GroupRenaming {
 public:
  GroupRenaming();
  GroupRenaming(GroupRenaming&&) noexcept;
  GroupRenaming& operator=(GroupRenaming&&) noexcept;
  ~GroupRenaming();

  // Before the first group line.
  void setObjectName(std::string name);

  // The text's group lines, with their LF, in order.
  void add(std::string_view groupLine);
  // Throws JobError when no group line was added, or when the object name
  // holds an LF (a new group line would be two lines).
  void finish();

  // `line` (with its LF) as the renaming leaves it, into `out`; false, and
  // `out` untouched, when no group line ends it, so it stays as it is.
  bool rename(std::string_view line, std::string& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillmere

#endif  // QUILLMERE_CORE_GROUP_RENAMING_H_
