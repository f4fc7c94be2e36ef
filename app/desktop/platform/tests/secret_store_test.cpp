#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/desktop/platform/file_secret_store.h"
#include "app/desktop/platform/libsecret_store.h"
#include "app/desktop/platform/memory_secret_store.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

fs::path freshFolder() {
  fs::path folder = fs::temp_directory_path() /
                    ("secret-store-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
  fs::remove_all(folder);
  return folder;
}

// The same contract holds for every store that can take a secret.
void roundTrip(SecretStore& store) {
  EXPECT_FALSE(base::runUntilDone(store.read("app-lock")).has_value());
  EXPECT_TRUE(base::runUntilDone(store.write("app-lock", "{\"v\":1}")));
  EXPECT_EQ(base::runUntilDone(store.read("app-lock")), "{\"v\":1}");
  EXPECT_TRUE(base::runUntilDone(store.write("app-lock", "second")));
  EXPECT_EQ(base::runUntilDone(store.read("app-lock")), "second");
  EXPECT_FALSE(base::runUntilDone(store.read("pairing-key")).has_value());
  base::runUntilDone(store.remove("app-lock"));
  EXPECT_FALSE(base::runUntilDone(store.read("app-lock")).has_value());
  base::runUntilDone(store.remove("never-there"));
}

TEST(SecretStore, MemoryStoreKeepsAndRefuses) {
  MemorySecretStore store;
  roundTrip(store);
  store.refuse(true);
  EXPECT_FALSE(base::runUntilDone(store.write("a", "b")));
  EXPECT_FALSE(base::runUntilDone(store.read("a")).has_value());
}

TEST(SecretStore, FileStoreWritesOwnerOnlyFilesNamedSafely) {
  const fs::path folder = freshFolder();
  FileSecretStore store(folder / "secrets");
  roundTrip(store);

  // An account name with path characters stays inside the folder.
  const std::string sneaky = "../../etc/passwd";
  EXPECT_TRUE(base::runUntilDone(store.write(sneaky, "x")));
  const fs::path file = store.fileOf(sneaky);
  EXPECT_EQ(file.parent_path(), folder / "secrets");
  EXPECT_TRUE(fs::exists(file));

  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((folder / "secrets").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  fs::remove_all(folder);
}

TEST(SecretStore, FileStoreAnswersFalseWhereItCannotWrite) {
  const fs::path folder = freshFolder();
  fs::create_directories(folder);
  // A plain file where the folder should be.
  { std::ofstream(folder / "secrets") << "x"; }
  FileSecretStore store(folder / "secrets");
  EXPECT_FALSE(base::runUntilDone(store.write("a", "b")));
  EXPECT_FALSE(base::runUntilDone(store.read("a")).has_value());
  fs::remove_all(folder);
}

TEST(SecretStore, WithoutASecretServiceTheDesktopFallsBackToFiles) {
  // No session bus at all: nothing answers for the keyring.
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::string keep = saved ? saved : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvel-test-bus", 1);
  const fs::path folder = freshFolder();
  auto store = base::runUntilDone(desktopSecretStore(folder), std::chrono::seconds(20));
  ASSERT_NE(dynamic_cast<FileSecretStore*>(store.get()), nullptr);
  EXPECT_TRUE(base::runUntilDone(store->write("app-lock", "kept")));
  EXPECT_TRUE(fs::exists(folder / "secrets"));
  if (saved)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop
