#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/core/records/attachment.h"
#include "base/task.h"
#include "engine/ui/canvas.h"
#include "engine/ui/component.h"

namespace core {
class Sms;
}

namespace doviridaz {

// A kind of file by its MIME type: the ending its files get and what it is called.
struct TextFileKind {
  std::string ending;
  std::string label;
  bool operator==(const TextFileKind&) const = default;
};
TextFileKind textFileKind(const std::string& mime);
// A safe file name for an attachment: its last path part without characters files may not hold, the kind's
// ending added when it has none, the kind's label when nothing is left.
std::string textFileName(const core::Attachment& a);

// What the pill asks of the desktop's files (opening with the default application, saving into Downloads).
// Until that service exists the base has neither, and pills only name their file.
class AttachmentFiles {
 public:
  virtual ~AttachmentFiles() = default;
  virtual bool available() const { return false; }
  virtual bool runsCode(const std::string& /*name*/) const { return true; }
  virtual base::Task<void> open(std::string path);
  // The message to show, such as "Saved to Downloads".
  virtual base::Task<std::optional<std::string>> save(std::string path, std::string name);

  static AttachmentFiles& current();
  static void install(AttachmentFiles* files);
};

// The local copy of an attachment under the temporary folder, fetched from the facade once and reused while
// it is there and not empty; none when it cannot be fetched or written.
base::Task<std::optional<std::filesystem::path>> attachmentFile(core::Sms& sms, core::Attachment a,
                                                                std::filesystem::path temp);

// A file part the bubble does not draw: a pill with a kind icon, the name and a hint; pressing it offers to
// open the file or save it.
class TextAttachmentPill : public engine::ui::StatefulComponent {
 public:
  TextAttachmentPill(core::Attachment attachment, engine::ui::Color ground, engine::ui::Color ink)
      : attachment(std::move(attachment)), ground(ground), ink(ink) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  core::Attachment attachment;
  engine::ui::Color ground, ink;
  core::Sms* sms = nullptr;
  std::optional<std::filesystem::path> temp;  // the system's temporary folder when none
};

}  // namespace doviridaz
