#include "app/desktop/platform/libsecret_store.h"

#include <libsecret/secret.h>

#include "app/desktop/platform/file_secret_store.h"
#include "base/gio_task.h"
#include "base/log.h"

namespace desktop {
namespace {

constexpr const char* kAccount = "account";
// Asked for by `answers`; never written.
constexpr const char* kProbeAccount = "secret-service-probe";
constexpr base::Millis kProbeLimit{5000};

const SecretSchema* schema() {
  static const SecretSchema kSchema = {
      "org.corvel.Desktop",
      SECRET_SCHEMA_NONE,
      {{kAccount, SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &kSchema;
}

// The attribute table names the account. It owns copies of its texts, since libsecret may keep a
// reference to it after the call that was given it has returned.
struct Attributes {
  explicit Attributes(const std::string& account)
      : table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)) {
    g_hash_table_insert(table, g_strdup(kAccount), g_strdup(account.c_str()));
  }
  ~Attributes() { g_hash_table_unref(table); }
  GHashTable* table;
};

base::Task<std::optional<std::string>> lookup(std::string account) {
  Attributes attributes(account);
  return base::gioCall<std::optional<std::string>>(
      [&](GAsyncReadyCallback done, gpointer data) {
        secret_password_lookupv(schema(), attributes.table, nullptr, done, data);
      },
      [](GObject*, GAsyncResult* result) -> std::optional<std::string> {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_finish(result, &error);
        base::throwIfError(error);
        if (!found) return std::nullopt;
        std::string text(found);
        secret_password_free(found);
        return text;
      });
}

}  // namespace

base::Task<std::optional<std::string>> LibsecretStore::read(std::string account) {
  try {
    co_return co_await lookup(account);
  } catch (const std::exception& e) {
    base::log::warning("keyring", "keyring read failed: " + std::string(e.what()));
    co_return std::nullopt;
  }
}

base::Task<bool> LibsecretStore::write(std::string account, std::string value) {
  try {
    Attributes attributes(account);
    const std::string label = "Corvel: " + account;
    co_return co_await base::gioCall<bool>(
        [&](GAsyncReadyCallback done, gpointer data) {
          secret_password_storev(schema(), attributes.table, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                 value.c_str(), nullptr, done, data);
        },
        [](GObject*, GAsyncResult* result) {
          GError* error = nullptr;
          const bool stored = secret_password_store_finish(result, &error);
          base::throwIfError(error);
          return stored;
        });
  } catch (const std::exception& e) {
    base::log::warning("keyring", "keyring write failed: " + std::string(e.what()));
    co_return false;
  }
}

base::Task<void> LibsecretStore::remove(std::string account) {
  try {
    Attributes attributes(account);
    co_await base::gioCall<void>(
        [&](GAsyncReadyCallback done, gpointer data) {
          secret_password_clearv(schema(), attributes.table, nullptr, done, data);
        },
        [](GObject*, GAsyncResult* result) {
          GError* error = nullptr;
          secret_password_clear_finish(result, &error);
          base::throwIfError(error);
        });
  } catch (const std::exception&) {
    // Nothing was there to remove, or no keyring answers: either way the entry is gone.
  }
}

base::Task<bool> LibsecretStore::answers() {
  try {
    // base::timeout holds the raced task only weakly, so the lookup is kept here until the race ends.
    auto asked = lookup(kProbeAccount);
    auto probe = base::timeout(asked, kProbeLimit);
    co_await probe;
    co_return true;
  } catch (...) {
    co_return false;
  }
}

base::Task<std::shared_ptr<SecretStore>> desktopSecretStore(std::filesystem::path dataFolder) {
  const bool keyring = co_await LibsecretStore::answers();
  if (keyring) co_return std::make_shared<LibsecretStore>();
  base::log::info("keyring", "no Secret Service answers; secrets go to private files in the data folder");
  co_return std::make_shared<FileSecretStore>(dataFolder / "secrets");
}

}  // namespace desktop
