#ifndef HARROWDENE_PROBES_H_
#define HARROWDENE_PROBES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace harrowdene {

// The byte sequences the OBJ operations look for. Each begins with LF, so a
// line at the very start of a file never matches.
inline constexpr std::string_view kColourProbe = "\n#MRGB";
inline constexpr std::string_view kVertexProbe = "\nv ";
inline constexpr std::string_view kColourBlockMarker = "\n#Quillmere - Vertex Color";

// One pass over a file's bytes, handed in order in chunks of any size (down
// to one byte), that finds what was asked for. A probe is found wherever the
// chunks split it. The caller stops feeding once it knows enough; each
// answer holds for the bytes fed so far.
class ProbeScan {
 public:
  enum What : unsigned {
    kColours = 1,     // the colour probe, anywhere
    kVertexSpan = 2,  // the first and the last vertex probe, anywhere
    kTrim = 4,        // the last LF before the first NUL
    kMarker = 8,      // the first colour block marker before the first NUL
  };
  explicit ProbeScan(unsigned what) : what_(what) {}

  void feed(std::string_view chunk);

  bool sawNul() const { return nul_.has_value(); }
  bool hasColourProbe() const { return colour_; }
  // Lines from the first vertex line to the last, both included.
  std::optional<std::uint64_t> vertexLineSpan() const;
  // Where the file ends once cut just after the last LF before the first NUL.
  std::optional<std::uint64_t> trimPosition() const { return trim_; }
  // Offset of the first colour block marker's LF.
  std::optional<std::uint64_t> marker() const { return marker_; }

 private:
  // A probe that starts in `tail_` and ends in the new chunk.
  void feedJunction(std::string_view chunk);
  void foundVertex(std::uint64_t lfOrdinal);

  unsigned what_;
  std::uint64_t seen_ = 0;
  std::uint64_t newlines_ = 0;  // LF bytes before the current chunk
  std::string tail_;            // the last bytes fed, one fewer than the longest probe
  std::optional<std::uint64_t> nul_;
  bool colour_ = false;
  // Vertex probes by their LF's ordinal among all LF bytes.
  std::optional<std::uint64_t> firstVertex_, lastVertex_;
  std::optional<std::uint64_t> trim_;
  std::optional<std::uint64_t> marker_;
};

}  // namespace harrowdene

#endif  // HARROWDENE_PROBES_H_
