/*
 * Lays a FolderTree out on disk and reads one back in the same key form: makeTree creates a folder
 * or writes a file for each key, and readTree walks the disk recursively, naming each entry
 * relative to root with "/" separators and marking folders with a trailing "/".
 */
#include "folder_tree.h"

#include <system_error>

#include "test_support.h"

namespace fs = std::filesystem;

namespace testing_support {

void makeTree(const fs::path& root, const FolderTree& tree) {
  fs::create_directories(root);
  for (const auto& [name, bytes] : tree) {
    const fs::path path = root / fs::u8path(name);
    if (name.back() == '/') {
      fs::create_directories(path);
    } else {
      // Parents are created as needed, so a file's key does not need its folders listed before it.
      fs::create_directories(path.parent_path());
      writeBytes(path, bytes);
    }
  }
}

FolderTree readTree(const fs::path& root) {
  FolderTree tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string name = item.path().lexically_relative(root).generic_u8string();
    if (item.is_symlink()) {
      std::error_code ec;
      tree[name] = "-> " + fs::read_symlink(item.path(), ec).generic_u8string();
    } else if (item.is_directory()) {
      tree[name + "/"] = "";
    } else if (item.is_regular_file()) {
      tree[name] = readBytes(item.path());
    } else {
      tree[name] = "(special)";
    }
  }
  return tree;
}

}  // namespace testing_support
