// Another program that writes a file in place while a job rewrites it, at a
// moment of the rewrite that a test chooses.
#ifndef QUILLMERE_CORE_TEST_SUPPORT_IN_PLACE_WRITER_H_
#define QUILLMERE_CORE_TEST_SUPPORT_IN_PLACE_WRITER_H_

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_stream.h"

namespace quillmere {

namespace in_place_writer {

// Opens `file` for writing with truncation, as an exporter that honours no
// lock does, and writes `bytes`: whether it could. On Windows the open
// shares everything and still fails while a rewrite holds the file.
inline bool writeInPlace(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// A moment of a rewrite: the `nth` time the rewrite reaches `moment`.
struct Moment {
  const char* what;
  RewriteMoment moment;
  int nth;
};

// Writes `bytes` into `file` in place at `when` while it is set; `wrote`
// tells whether the other program could. Unset on destruction.
class WriterAt {
 public:
  WriterAt(const std::filesystem::path& file, const std::string& bytes, const Moment& when) {
    setRewriteHook([this, file, bytes, when](RewriteMoment moment, const std::filesystem::path&) {
      if (moment == when.moment && ++reached_ == when.nth) wrote_ = writeInPlace(file, bytes);
    });
  }
  ~WriterAt() { setRewriteHook(nullptr); }
  WriterAt(const WriterAt&) = delete;
  WriterAt& operator=(const WriterAt&) = delete;

  bool wrote() const { return wrote_; }

 private:
  int reached_ = 0;
  bool wrote_ = false;
};

}  // namespace in_place_writer

}  // namespace quillmere

#endif  // QUILLMERE_CORE_TEST_SUPPORT_IN_PLACE_WRITER_H_
