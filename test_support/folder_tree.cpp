/*
 * Builds and reads folder trees for tests. makeTree writes a name-to-bytes map, and readTree reads
 * a tree back into the same shape, so a test can compare the two. makeChain nests folders deeper
 * than path limits allow by creating each level relative to an open handle of its parent, then
 * puts one file at the bottom. runOnStackOf runs a body on a new thread with a chosen stack size
 * and returns the body's int. runOnSmallStackWithFewDescriptors also lowers the open-file limit,
 * on POSIX only.
 */
#include "test_support/folder_tree.h"

#include <stdexcept>
#include <system_error>

#include "test_support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#include <winternl.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace testing_support {

void makeTree(const fs::path& root, const FolderTree& tree) {
  fs::create_directories(root);
  for (const auto& [name, bytes] : tree) {
    const fs::path path = root / fs::u8path(name);
    // Names must be non-empty; a trailing '/' makes the entry a folder.
    if (name.back() == '/') {
      fs::create_directories(path);
    } else {
      // Parents are made here, so a file needs no separate folder entry.
      fs::create_directories(path.parent_path());
      writeBytes(path, bytes);
    }
  }
}

FolderTree readTree(const fs::path& root) {
  FolderTree tree;
  // The iterator does not follow links to folders by default, so a linked folder appears once as a
  // link and its contents are not listed.
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string name = item.path().lexically_relative(root).generic_u8string();
    // Tested before is_directory, which follows the link and would list a linked folder as a real
    // one.
    if (item.is_symlink()) {
      std::error_code ec;
      // On a read error the entry holds only "-> " with an empty target.
      tree[name] = "-> " + fs::read_symlink(item.path(), ec).generic_u8string();
    } else if (item.is_directory()) {
      tree[name + "/"] = "";
    } else if (item.is_regular_file()) {
      tree[name] = readBytes(item.path());
    } else {
      // Covers anything that is neither a link, a folder nor a regular file, such as pipes or
      // devices.
      tree[name] = "(special)";
    }
  }
  return tree;
}

#ifdef _WIN32
namespace {

using NtCreateFileCall = NTSTATUS(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*,
                                          LARGE_INTEGER*, ULONG, ULONG, ULONG, ULONG, void*, ULONG);

// Creates (or with FILE_OPEN opens) `name` relative to `root`, or the full
// NT path `name` when `root` is null.
HANDLE createRelative(HANDLE root, const std::wstring& name, ULONG disposition, ULONG options) {
  static const auto create = reinterpret_cast<NtCreateFileCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(name.c_str());
  // Length is in bytes and held in a USHORT, so the name must stay under 32768 wide characters.
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
  IO_STATUS_BLOCK status;
  HANDLE handle = nullptr;
  const NTSTATUS result =
      create(&handle, GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE, &attributes, &status,
             /*AllocationSize=*/nullptr, FILE_ATTRIBUTE_NORMAL,
             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, disposition,
             options | FILE_SYNCHRONOUS_IO_NONALERT, /*EaBuffer=*/nullptr, /*EaLength=*/0);
  // A negative NTSTATUS is an error; this covers a level that already exists, since FILE_CREATE
  // fails then.
  if (result < 0) throw std::runtime_error("cannot make a folder of the chain");
  return handle;
}

}  // namespace

// Each folder made relative to the handle of the one before, where the
// system's limits on path lengths do not apply.
void makeChain(const fs::path& root, std::size_t depth, const std::string& name,
               const std::string& fileName) {
  fs::create_directories(root);
  const std::wstring wideName = fs::u8path(name).native();
  HANDLE folder = createRelative(nullptr, L"\\??\\" + fs::absolute(root).make_preferred().native(), FILE_OPEN,
                                 FILE_DIRECTORY_FILE);
  for (std::size_t level = 0; level < depth; ++level) {
    // The parent's handle is closed only after the child has been opened from it.
    HANDLE below = createRelative(folder, wideName, FILE_CREATE, FILE_DIRECTORY_FILE);
    CloseHandle(folder);
    folder = below;
  }
  // The file is created exclusively at the bottom, and its handle is closed at once.
  CloseHandle(createRelative(folder, fs::u8path(fileName).native(), FILE_CREATE, FILE_NON_DIRECTORY_FILE));
  CloseHandle(folder);
}

bool deletesStopAtTheUnixPathLimit() {
  // True only under wine, found by the wine_get_version export of ntdll.
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

int runOnStackOf(std::size_t stackBytes, const std::function<int()>& body) {
  struct Call {
    const std::function<int()>* body;
    int result;
  } call{&body, -1};
  HANDLE thread = CreateThread(
      /*lpThreadAttributes=*/nullptr, stackBytes,
      [](void* argument) -> DWORD {
        auto* call = static_cast<Call*>(argument);
        call->result = (*call->body)();
        return 0;
      },
      &call, STACK_SIZE_PARAM_IS_A_RESERVATION, /*lpThreadId=*/nullptr);
  if (thread == nullptr) throw std::runtime_error("cannot start a thread");
  // The wait keeps call, which lives on this stack, alive for the whole thread.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return call.result;
}
#else
void makeChain(const fs::path& root, std::size_t depth, const std::string& name,
               const std::string& fileName) {
  fs::create_directories(root);
  int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t level = 0; folder >= 0 && level < depth; ++level) {
    // A failed mkdirat gives -1, which ends the loop; O_NOFOLLOW refuses to descend through a link
    // at the name.
    const int below = mkdirat(folder, name.c_str(), 0755) == 0
                          ? openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                          : -1;
    close(folder);
    folder = below;
  }
  // O_EXCL makes an existing file a failure too.
  const int file =
      folder < 0 ? -1 : openat(folder, fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (folder >= 0) close(folder);
  // Every failure in the chain is reported here, after the open folder is closed.
  if (file < 0) throw std::runtime_error("cannot make the chain below " + root.string());
  close(file);
}

bool deletesStopAtTheUnixPathLimit() { return false; }

int runOnStackOf(std::size_t stackBytes, const std::function<int()>& body) {
  struct Call {
    const std::function<int()>* body;
    int result;
  } call{&body, -1};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Fails for sizes below the system's minimum thread stack.
  if (pthread_attr_setstacksize(&attributes, stackBytes) != 0) throw std::runtime_error("bad stack size");
  pthread_t thread;
  const int error = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        auto* call = static_cast<Call*>(argument);
        call->result = (*call->body)();
        return nullptr;
      },
      &call);
  pthread_attr_destroy(&attributes);
  if (error != 0) throw std::runtime_error("cannot start a thread");
  // Joining before returning keeps call valid for the thread's whole run.
  pthread_join(thread, nullptr);
  return call.result;
}
#endif

int runOnSmallStackWithFewDescriptors(const std::function<int()>& body) {
  // 256 KiB on both systems.
  constexpr std::size_t kStackBytes = 256 * 1024;
#ifdef _WIN32
  return runOnStackOf(kStackBytes, body);
#else
  return runInChild([&] {
    // Soft and hard limits are both set to 64; an unprivileged process cannot raise a lowered hard
    // limit again. If setrlimit fails, the body does not run and the result is 2.
    const struct rlimit limit = {64, 64};
    return setrlimit(RLIMIT_NOFILE, &limit) == 0 ? runOnStackOf(kStackBytes, body) : 2;
  });
#endif
}

}  // namespace testing_support
