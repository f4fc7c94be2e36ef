#include "app/desktop/start/folder_secret_store.h"

#include <gtest/gtest.h>

#include "app/desktop/platform/memory_secret_store.h"
#include "base/main_loop.h"
#include "base/task.h"

namespace desktop {
namespace {

TEST(FolderSecretStore, TwoFoldersNeverShareASecret) {
  auto keyring = std::make_shared<MemorySecretStore>();
  FolderSecretStore first(keyring, "/tmp/one"), second(keyring, "/tmp/two");
  EXPECT_TRUE(base::runUntilDone(first.write("account_words", "one")));
  EXPECT_TRUE(base::runUntilDone(second.write("account_words", "two")));
  EXPECT_EQ(base::runUntilDone(first.read("account_words")), "one");
  EXPECT_EQ(base::runUntilDone(second.read("account_words")), "two");
  EXPECT_FALSE(base::runUntilDone(keyring->read("account_words")).has_value());
  base::runUntilDone(first.remove("account_words"));
  EXPECT_FALSE(base::runUntilDone(first.read("account_words")).has_value());
  EXPECT_EQ(base::runUntilDone(second.read("account_words")), "two");
  EXPECT_EQ(FolderSecretStore::markOf("/tmp/one"), FolderSecretStore::markOf("/tmp/./one"));
  EXPECT_EQ(FolderSecretStore::markOf("/tmp/one").size(), 17u);
}

}  // namespace
}  // namespace desktop
