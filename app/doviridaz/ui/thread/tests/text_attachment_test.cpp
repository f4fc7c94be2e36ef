#include "app/doviridaz/ui/thread/text_attachment.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/toast.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
namespace fs = std::filesystem;

TEST(TextFileKind, ByMimeType) {
  struct Case {
    const char* mime;
    TextFileKind kind;
  } cases[] = {
      {"Text/Calendar; charset=utf-8", {"ics", "Calendar invitation"}},
      {"text/x-vcard", {"vcf", "Contact card"}},
      {"application/pdf", {"pdf", "PDF"}},
      {" text/plain ", {"txt", "Text file"}},
      {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", {"xlsx", "Spreadsheet"}},
      {"image/heif", {"heic", "Picture"}},
      {"application/x-unknown", {"bin", "File"}},
      {"", {"bin", "File"}},
  };
  for (auto& c : cases)
    EXPECT_EQ(textFileKind(c.mime), c.kind) << c.mime;
}

TEST(TextFileName, SafeNamesWithEndings) {
  struct Case {
    const char* type;
    std::optional<std::string> name;
    const char* want;
  } cases[] = {
      {"application/x-unknown", std::nullopt, "File.bin"},
      {"application/x-unknown", "notes", "notes.bin"},
      {"text/plain", "notes", "notes.txt"},
      {"text/plain", "a/b\\c/report.pdf", "report.pdf"},
      {"text/vcard", ":*?\"<>|", "Contact card.vcf"},
      {"text/plain", "../..", "Text file.txt"},
      {"text/plain", "bad\x01name?.txt", "badname.txt"},
      {"application/pdf", "  spaced  ", "spaced.pdf"},
  };
  for (auto& c : cases)
    EXPECT_EQ(textFileName(core::Attachment{1, c.type, c.name}), c.want) << c.want;
}

struct PillTest : ::testing::Test {
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();
  fs::path temp = fs::temp_directory_path() / ("thread-rows-pill-" + std::to_string(::getpid()));
  PillTest() { sms.install(calls); }
  ~PillTest() override { fs::remove_all(temp); }
};

TEST_F(PillTest, TheLocalCopyIsFetchedOnceAndReused) {
  calls->parts()[5] = {'h', 'i'};
  core::Attachment a{5, "text/plain", "note"};
  auto first = base::runUntilDone(attachmentFile(sms, a, temp));
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, temp / "zelko-text-files" / "5" / "note.txt");
  auto second = base::runUntilDone(attachmentFile(sms, a, temp));
  EXPECT_EQ(second, first);
  EXPECT_EQ(calls->count("part"), 1u);
  EXPECT_FALSE(base::runUntilDone(attachmentFile(sms, core::Attachment{6, "text/plain", "gone"}, temp)));
}

TEST_F(PillTest, WithoutAFilesServiceThePillOnlyNamesItsFile) {
  ui::Harness h{{400, 200}};
  auto pill = std::make_shared<TextAttachmentPill>(core::Attachment{9, "application/pdf", "plan.pdf"},
                                                   ui::Color{0.9, 0.9, 0.9, 1}, ui::Color{0, 0, 0, 1});
  pill->sms = &sms;
  h.pump(settings::testing::themed(pill));
  EXPECT_TRUE(h.byText("plan.pdf").found());
  EXPECT_TRUE(h.byText("PDF").found());
  EXPECT_TRUE(h.byKey(ui::Key("text-file-9")).found());
  EXPECT_TRUE(h.root().semantics().findByLabel("plan.pdf"));
}

struct FakeFiles : AttachmentFiles {
  bool available() const override { return true; }
  bool runsCode(const std::string& name) const override { return name.ends_with(".bin"); }
  base::Task<std::optional<std::string>> save(std::string path, std::string name) override {
    saved.emplace_back(path, name);
    co_return std::string("Saved to Downloads");
  }
  std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(PillTest, PressingOffersToSaveAndSavesTheLocalCopy) {
  FakeFiles files;
  AttachmentFiles::install(&files);
  calls->parts()[11] = {'x'};
  ui::Harness h{{400, 600}};
  auto pill = std::make_shared<TextAttachmentPill>(core::Attachment{11, "text/plain", "list"},
                                                   ui::Color{0.9, 0.9, 0.9, 1}, ui::Color{0, 0, 0, 1});
  pill->sms = &sms;
  pill->temp = temp;
  h.pump(settings::testing::themed(std::make_shared<vendrel::VendrelToastProvider>(pill)));
  EXPECT_TRUE(h.byText("Text file \u00b7 Tap to open or save").found());
  h.tap(h.byKey(ui::Key("text-file-11")));
  h.settle();
  ASSERT_TRUE(h.byText("Save").found());
  EXPECT_TRUE(h.byText("Open").found());
  h.tap(h.byText("Save"));
  for (int i = 0; i < 10; ++i) {
    base::runUntilDone(base::sleep(std::chrono::milliseconds(2)));
    h.pump();
  }
  ASSERT_EQ(files.saved.size(), 1u);
  EXPECT_EQ(files.saved[0].second, "list.txt");
  EXPECT_TRUE(h.byText("Saved to Downloads").found());
  AttachmentFiles::install(nullptr);
}

}  // namespace
}  // namespace doviridaz
