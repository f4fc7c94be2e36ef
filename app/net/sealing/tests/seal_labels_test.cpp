#include "app/net/sealing/seal_labels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "app/net/sealing/fs_labels.h"

namespace net {
namespace {

// The shared table of wire labels is the one source; the constants must carry exactly its bytes. It lives
// beside the checkout on the build machines only, so a lone clone skips this check.
const std::string kTablePath = std::string(ZELKO_SOURCE_DIR) + "/../shared/design/wire-labels.md";

std::map<std::string, std::string> tableLabels(std::ifstream& in) {
  std::map<std::string, std::string> labels;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| ", 0) != 0) continue;
    const std::string name = line.substr(2, line.find(" | ") - 2);
    const auto open = line.find("`\"");
    const auto close = line.find("\"`", open + 2);
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string value;
    for (std::size_t i = open + 2; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close) {
        ++i;
        value += line[i] == 'n' ? '\n' : line[i];
      } else {
        value += line[i];
      }
    }
    labels.emplace(name, value);
  }
  return labels;
}

TEST(SealLabels, MatchTheSharedTable) {
  std::ifstream in(kTablePath);
  if (!in) GTEST_SKIP() << "the shared label table is not beside the checkout (" << kTablePath << ")";
  std::map<std::string, std::string> table = tableLabels(in);
  ASSERT_FALSE(table.empty()) << "no labels read from " << kTablePath;
  const std::pair<const char*, std::string_view> ours[] = {
      {"plain-seal associated data", labels::plainSeal},
      {"`NetCrypto::derive` prefix", labels::derivePrefix},
      {"conversation-key HKDF info", labels::conversationKey},
      {"file-chunk associated data", labels::fileChunk},
      {"purpose: files key", labels::filesKeyPurpose},
      {"purpose: files room", labels::filesRoomPurpose},
      {"purpose: files token", labels::filesTokenPurpose},
      {"AccountCrypto HKDF salt (account label)", labels::account},
      {"account identity HKDF info", labels::accountIdentity},
      {"bind proof label", labels::accountBind},
      {"backup-seal HKDF info", labels::backupSeal},
      {"backup AAD label", labels::backup},
      {"password-auth HKDF info", labels::passwordAuth},
      {"forward secrecy: wrap label (classic)", labels::fsWrap},
      {"forward secrecy: wrap label (post-quantum)", labels::fsWrapPq},
      {"forward secrecy: wrap-key label (classic)", labels::fsWrapKey},
      {"forward secrecy: wrap-key label (post-quantum)", labels::fsWrapKeyPq},
      {"forward secrecy: body label (classic)", labels::fsBody},
      {"forward secrecy: body label (post-quantum)", labels::fsBodyPq},
  };
  for (const auto& [name, value] : ours) {
    ASSERT_TRUE(table.contains(name)) << name;
    EXPECT_EQ(table[name], value) << name;
  }
}

}  // namespace
}  // namespace net
