// Folder trees as tests lay them out and read them back.
#ifndef QUILLMERE_TEST_SUPPORT_FOLDER_TREE_H_
#define QUILLMERE_TEST_SUPPORT_FOLDER_TREE_H_

#include <cstddef>
#include <filesystem>
#include <functional>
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

// Makes `root`, then a chain of `depth` folders below it, each named
// `name` inside the one before, and an empty file `fileName` in the last,
// without a path per level: any depth, any length of the whole path.
void makeChain(const std::filesystem::path& root, std::size_t depth, const std::string& name,
               const std::string& fileName);

// Whether no entry can be removed whose Unix path passes the Unix limit
// (4096 bytes), however it is reached: so under wine, which deletes an entry
// by its Unix path, whatever handle it is deleted through.
bool deletesStopAtTheUnixPathLimit();

// Runs `body` on a thread of its own whose stack holds `stackBytes`, and
// gives back what it returned: how tests show that a walk does not recurse
// per level.
int runOnStackOf(std::size_t stackBytes, const std::function<int()>& body);

// Runs `body` as a host may call a removal: on a 256 KB stack and, where a
// process can be limited to few descriptors (POSIX), in a child allowed 64
// of them, so that the limit stays there. What `body` returned, or 2 when
// the limit could not be set.
int runOnSmallStackWithFewDescriptors(const std::function<int()>& body);

}  // namespace testing_support

#endif  // QUILLMERE_TEST_SUPPORT_FOLDER_TREE_H_
