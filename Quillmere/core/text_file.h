#ifndef QUILLMERE_CORE_TEXT_FILE_H_
#define QUILLMERE_CORE_TEXT_FILE_H_

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillmere {

class HeldFolder;

// The text file rewrite shared by every job that changes a file. Texts are
// held as UTF-8 with LF line ends, whatever the platform's default encoding.

// The size of the pieces a streamed rewrite reads and writes. Tests and fuzz
// targets set smaller ones, down to 1 byte, to put every pattern across a
// piece boundary.
constexpr std::size_t kTextBufferSize = std::size_t{1} << 20;

// Reads the whole file as text in the platform default encoding (Windows: the
// ANSI code page; elsewhere UTF-8), both checked strictly; every CR LF and
// lone CR becomes one LF. Throws JobError when the file is missing, is a
// link, a folder or another special file, cannot be read, or is not valid
// text; the file is left as it was.
std::string readText(const std::filesystem::path& file, std::size_t bufferSize = kTextBufferSize);

// A text file rewrite in pieces: the file `name` of a held folder is read as
// text (as readText reads it) one or more times, and the new text is written
// piece by piece, every LF as CR LF in the platform default encoding, into a
// new file in the same folder, which takes the old file's place in commit()
// once complete and on the disk (FileReplacement). Memory stays bounded by
// the buffers and the longest line. The file is opened once, in the
// constructor, which refuses a missing file, a link or special file, a
// read-only file and one another program holds; every pass reads that same
// file. Every failure throws JobError (text that cannot be encoded, a full
// disk, a file another program changed meanwhile); until commit() has
// succeeded the file keeps its content, and a rewrite that is dropped
// removes its new file again.
class TextRewrite {
 public:
  TextRewrite(const HeldFolder& folder, const std::filesystem::path& name,
              std::size_t bufferSize = kTextBufferSize);
  ~TextRewrite();
  TextRewrite(const TextRewrite&) = delete;
  TextRewrite& operator=(const TextRewrite&) = delete;

  // One pass over the whole old text, from its start: `onLines` gets the
  // text in pieces of whole lines, each ending with its LF but the file's
  // last piece, which may end without one. A piece is UTF-8 with LF line
  // ends and lives until `onLines` returns.
  void readLines(const std::function<void(std::string_view lines)>& onLines);

  // Appends `text` (UTF-8 with LF line ends, whole characters) to the new
  // content.
  void write(std::string_view text);

  // Nothing may be read or written after it.
  void commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillmere

#endif  // QUILLMERE_CORE_TEXT_FILE_H_
