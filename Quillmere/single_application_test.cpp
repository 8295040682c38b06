#include "Quillmere/single_application.h"

#include <QSharedMemory>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Quillmere/platform/instance_marker.h"
#include "test_support/test_support.h"

namespace quillmere {

// Qt allows one application object per process: each case builds its own in
// a child process and reports by exit code.
namespace {

QString uniqueKey(const char* what) {
  return QStringLiteral("quillmere-test-%1-%2").arg(getpid()).arg(QLatin1String(what));
}

// The user's marker under `key`, not yet attached.
struct Marker {
  explicit Marker(const QString& key) { nameInstanceMarker(memory, key); }
  QSharedMemory memory;
};

int makeApplication(const QString& key, const std::function<void()>& whileItLives = {}) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "single_application_test";
  char* argv[] = {name, nullptr};
  SingleApplication app(argc, argv, key);
  if (whileItLives) whileItLives();
  // The marker is there for others while the application lives.
  return Marker(key).memory.attach() ? 0 : 1;
}

TEST(SingleApplicationTest, FirstInstanceCreatesTheMarker) {
  const QString key = uniqueKey("first");
  EXPECT_EQ(testing_support::runInChild([&] { return makeApplication(key); }), 0);
  EXPECT_FALSE(Marker(key).memory.attach());  // gone with the last instance
}

TEST(SingleApplicationTest, LaterInstanceAttachesToTheRunningOnesMarker) {
  const QString key = uniqueKey("later");
  Marker marker(key);
  QSharedMemory& running = marker.memory;
  ASSERT_TRUE(running.create(1));
  EXPECT_EQ(testing_support::runInChild([&] { return makeApplication(key); }), 0);
  EXPECT_TRUE(running.isAttached());
}

TEST(SingleApplicationTest, FailsWithTheMarkersErrorWhenNeitherIsPossible) {
  const QString key = uniqueKey("neither");
  testing_support::TempDir dir;
  const std::filesystem::path notAFolder = dir.path() / "file";
  testing_support::writeBytes(notAFolder, "");
  const int result = testing_support::runInChild([&] {
    // The marker's key file goes into the temporary folder, here a file.
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", notAFolder.c_str(), 1);
    try {
      makeApplication(key);
    } catch (const std::runtime_error& error) {
      return std::string(error.what()).empty() ? 2 : 0;
    }
    return 1;
  });
  EXPECT_EQ(result, 0);
}

// A killed instance leaves its segment behind for good: neither its user
// nor another may be locked out by it, and another user's running instance
// is no reason to fail either.
TEST(SingleApplicationTest, AKilledInstanceLocksNoOneOut) {
  const QString key = uniqueKey("killed");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t killed = fork();
  if (killed == 0) {
    makeApplication(key, [&] {
      if (write(ready[1], "x", 1) != 1) _exit(3);
      pause();
    });
    _exit(4);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);

  // While it runs, and after its kill.
  EXPECT_EQ(testing_support::runUnprivileged([&] { return makeApplication(key); }), 0);
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  ASSERT_EQ(waitpid(killed, nullptr, 0), killed);
  EXPECT_EQ(testing_support::runUnprivileged([&] { return makeApplication(key); }), 0);
  EXPECT_EQ(testing_support::runInChild([&] { return makeApplication(key); }), 0);

  // The killed instance's segment goes with the next one of its user.
  EXPECT_FALSE(Marker(key).memory.attach());
}

// The key file lies in the user's own runtime folder under the key's name
// when there is one.
TEST(SingleApplicationTest, MarkerKeyInThePrivateRuntimeFolder) {
  testing_support::TempDir runtime;
  std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  const QString key = uniqueKey("runtime");
  const int result = testing_support::runInChild([&] {
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    return makeApplication(key, [&] {
      if (!std::filesystem::exists(runtime.path() / key.toStdString())) _exit(5);
    });
  });
  EXPECT_EQ(result, 0);
}

}  // namespace

}  // namespace quillmere
