// Folder trees as tests lay them out and read them back.
#ifndef QUILLMERE_TESTING_FOLDER_TREE_H_
#define QUILLMERE_TESTING_FOLDER_TREE_H_

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

// Entry path relative to the tree's folder (UTF-8, "/" between names) ->
// the file's bytes. A folder is written with a trailing "/" and maps to "".
using FolderTree = std::map<std::string, std::string>;

// Creates `root` (and its parents) and lays `tree` out inside it.
void makeTree(const std::filesystem::path& root, const FolderTree& tree);

// Everything under `root`, as makeTree takes it. Links are not followed: a
// link maps to "-> " and its target, any other special entry to
// "(special)".
FolderTree readTree(const std::filesystem::path& root);

}  // namespace testing_support

#endif  // QUILLMERE_TESTING_FOLDER_TREE_H_
