#include "Quillmere/core/platform/program_folder.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace quillmere {

std::filesystem::path findProgramFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(/*hModule=*/nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) throw std::runtime_error("cannot find the running executable");
    // A full buffer means the name may have been cut: try a larger one.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer).parent_path();
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace quillmere
