// A fixed folder (the scratch folder) handed to a test empty or absent.
#ifndef QUILLMERE_TEST_SUPPORT_FOLDER_SET_ASIDE_H_
#define QUILLMERE_TEST_SUPPORT_FOLDER_SET_ASIDE_H_

#include <filesystem>

namespace testing_support {

// What is at `folder` (given without a trailing separator) is renamed to
// "<folder>-test-aside" for the test's time; afterwards whatever the test
// left at `folder` is removed and the old folder put back, and an absent one
// stays absent. A leftover aside folder from a killed run is never
// overwritten: construction throws while one exists.
class FolderSetAside {
 public:
  explicit FolderSetAside(std::filesystem::path folder);
  ~FolderSetAside();
  FolderSetAside(const FolderSetAside&) = delete;
  FolderSetAside& operator=(const FolderSetAside&) = delete;

  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path aside_;
  bool hadFolder_ = false;
};

}  // namespace testing_support

#endif  // QUILLMERE_TEST_SUPPORT_FOLDER_SET_ASIDE_H_
