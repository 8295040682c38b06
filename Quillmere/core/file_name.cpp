/*
 * Tells whether a file name ends with a given lower-case ending, folding only ASCII capitals in
 * the name.
 */
#include "Quillmere/core/file_name.h"

namespace quillmere {

bool hasExtension(const std::filesystem::path& name, std::string_view ending) {
  const auto& text = name.native();
  if (text.size() < ending.size()) return false;
  const auto* tail = text.data() + (text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    auto c = tail[i];
    // Works for char and wchar_t native names alike.
    if (c >= 'A' && c <= 'Z') c = static_cast<decltype(c)>(c - 'A' + 'a');
    if (c != static_cast<unsigned char>(ending[i])) return false;
  }
  return true;
}

}  // namespace quillmere
