#ifndef HARROWDENE_PROBES_H_
#define HARROWDENE_PROBES_H_

#include <cstddef>
#include <optional>
#include <string_view>

// The byte sequences the OBJ operations look for. Each begins with LF, so a
// line at the very start of a file never matches.
inline constexpr std::string_view kColourProbe = "\n#MRGB";
inline constexpr std::string_view kVertexProbe = "\nv ";
inline constexpr std::string_view kColourBlockMarker = "\n#Quillmere - Vertex Color";

// The bytes up to the first NUL (all of them when there is none). The trim
// and the marker look only here; the colour and vertex probes look at all.
std::string_view SearchRange(std::string_view bytes);

bool HasColourProbe(std::string_view bytes);

// Where the file ends once cut just after the last LF of the search range;
// nothing when the search range holds no LF.
std::optional<std::size_t> TrimPosition(std::string_view bytes);

// Offset of the first colour block marker (its LF) in the search range.
std::optional<std::size_t> FindMarker(std::string_view bytes);

#endif  // HARROWDENE_PROBES_H_
