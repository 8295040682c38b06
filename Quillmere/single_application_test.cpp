#include "single_application.h"

#include <QSharedMemory>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "test_support.h"

// Qt allows one application object per process: each case builds its own in
// a child process and reports by exit code.
namespace {

QString uniqueKey(const char* what) {
  return QStringLiteral("quillmere-test-%1-%2").arg(getpid()).arg(QLatin1String(what));
}

int makeApplication(const QString& key) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "single_application_test";
  char* argv[] = {name, nullptr};
  SingleApplication app(argc, argv, key);
  // The marker is there for others while the application lives.
  QSharedMemory probe(key);
  return probe.attach() ? 0 : 1;
}

TEST(SingleApplicationTest, FirstInstanceCreatesTheMarker) {
  const QString key = uniqueKey("first");
  EXPECT_EQ(testing_support::runInChild([&] { return makeApplication(key); }), 0);
  EXPECT_FALSE(QSharedMemory(key).attach());  // gone with the last instance
}

TEST(SingleApplicationTest, LaterInstanceAttachesToTheRunningOnesMarker) {
  const QString key = uniqueKey("later");
  QSharedMemory running(key);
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

}  // namespace
