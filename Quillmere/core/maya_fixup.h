#ifndef QUILLMERE_CORE_MAYA_FIXUP_H_
#define QUILLMERE_CORE_MAYA_FIXUP_H_

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "Quillmere/core/text_file.h"

namespace quillmere {

// The fix-up of exported Maya ASCII scene files: not-a-number markers go, and
// single-index ranges such as [5:5] on setAttr lines become [5].

// The fix-up of a text handed in order in pieces of whole lines, as
// TextRewrite::readLines hands them (every piece ends with an LF but the
// text's last, which may end without one); the fixed text goes to `write`.
// Two rules, one after the other:
// - every ".#QNAN" is removed in one pass from the start of the text to its
//   end: a ".#QNAN" that only arises where the text around a removed one
//   joins stays;
// - then each line (with its LF, if it has one) is shortened: when the line
//   holds "setAttr" and a ":", and the text after its first "[" (up to the
//   next "[" or the first ":") equals the text after its first ":" (up to the
//   next "]", which must come before any further ":"), the first ":" and the
//   text up to that "]" are left out; otherwise the line is kept.
// `fixed` is working room kept from one piece to the next.
void fixMayaLines(std::string_view lines, std::string& fixed,
                  const std::function<void(std::string_view text)>& write);

// The fix-up of the file `name` of a held folder, in one streamed rewrite:
// its bytes are those of a text file rewrite with every ".#QNAN" removed
// followed by a second one, of what the first wrote, by the line rule
// (fixMayaLines). On failure the file is left as it was.
void fixMayaFile(const HeldFolder& folder, const std::filesystem::path& name,
                 std::size_t bufferSize = kTextBufferSize);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_MAYA_FIXUP_H_
