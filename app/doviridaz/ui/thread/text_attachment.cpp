#include "app/doviridaz/ui/thread/text_attachment.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "app/core/facade/sms.h"
#include "app/core/shell/show_choices.h"
#include "app/doviridaz/ui/thread/bubble_parts.h"
#include "app/looks/bubble_colors.h"
#include "base/text.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
namespace fs = std::filesystem;
using vendrel::make;

namespace {

std::string trim(std::string s) {
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && space(s.back()))
    s.pop_back();
  size_t i = 0;
  while (i < s.size() && space(s[i]))
    ++i;
  return s.substr(i);
}

AttachmentFiles*& installedFiles() {
  static AttachmentFiles* files = nullptr;
  return files;
}

}  // namespace

TextFileKind textFileKind(const std::string& mime) {
  std::string t = mime.substr(0, mime.find(';'));
  std::transform(t.begin(), t.end(), t.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  t = trim(t);
  static const std::map<std::string, TextFileKind> kinds = {
      {"text/x-vcard", {"vcf", "Contact card"}},
      {"text/vcard", {"vcf", "Contact card"}},
      {"text/directory", {"vcf", "Contact card"}},
      {"text/calendar", {"ics", "Calendar invitation"}},
      {"text/x-vcalendar", {"ics", "Calendar invitation"}},
      {"application/pdf", {"pdf", "PDF"}},
      {"text/plain", {"txt", "Text file"}},
      {"application/zip", {"zip", "Zip file"}},
      {"image/heic", {"heic", "Picture"}},
      {"image/heif", {"heic", "Picture"}},
      {"image/svg+xml", {"svg", "Picture"}},
      {"application/msword", {"doc", "Word document"}},
      {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", {"docx", "Word document"}},
      {"application/vnd.ms-excel", {"xls", "Spreadsheet"}},
      {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", {"xlsx", "Spreadsheet"}},
  };
  auto it = kinds.find(t);
  return it == kinds.end() ? TextFileKind{"bin", "File"} : it->second;
}

std::string textFileName(const core::Attachment& a) {
  TextFileKind kind = textFileKind(a.type);
  std::string name = a.name.value_or("");
  if (auto cut = name.find_last_of("/\\"); cut != std::string::npos) name = name.substr(cut + 1);
  std::string kept;
  for (unsigned char c : name) {
    if (c < 32 || std::string_view(":*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) continue;
    kept += static_cast<char>(c);
  }
  kept = trim(kept);
  if (kept.empty() || kept == "." || kept == "..") return kind.label + "." + kind.ending;
  if (kept.find('.') != std::string::npos) return kept;
  return kept + "." + kind.ending;
}

base::Task<void> AttachmentFiles::open(std::string) {
  co_return;
}
base::Task<std::optional<std::string>> AttachmentFiles::save(std::string, std::string) {
  co_return std::nullopt;
}

AttachmentFiles& AttachmentFiles::current() {
  static AttachmentFiles none;
  return installedFiles() ? *installedFiles() : none;
}

void AttachmentFiles::install(AttachmentFiles* files) {
  installedFiles() = files;
}

base::Task<std::optional<fs::path>> attachmentFile(core::Sms& sms, core::Attachment a, fs::path temp) {
  fs::path file = temp / "zelko-text-files" / std::to_string(a.id) / textFileName(a);
  std::error_code error;
  if (fs::exists(file, error) && fs::file_size(file, error) > 0 && !error) co_return file;
  std::optional<base::Bytes> bytes;
  try {
    bytes = co_await sms.part(a.id);
  } catch (...) {
    bytes.reset();
  }
  if (!bytes || bytes->empty()) co_return std::nullopt;
  fs::create_directories(file.parent_path(), error);
  if (error) co_return std::nullopt;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  out.flush();
  if (!out) co_return std::nullopt;
  co_return file;
}

namespace {

class PillState : public ui::State<TextAttachmentPill> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const TextAttachmentPill& c = component();
    TextFileKind kind = textFileKind(c.attachment.type);
    std::string name = trim(c.attachment.name.value_or(""));
    bool named = !name.empty();
    bool acts = AttachmentFiles::current().available();
    std::string shownName = named ? name : kind.label;
    std::string hint = acts ? (named && kind.label != "File" ? kind.label + " \u00b7 Tap to open or save"
                                                             : std::string("Tap to open or save"))
                            : kind.label;
    ui::Color ink = c.ink, ground = c.ground;
    bool busy = busy_;
    double radius = looks::lookCorner(tokens, "1rem", 1.0);
    auto face = [&tokens, ink, ground, busy, radius, shownName, hint, kind](
                    ui::BuildContext& ctx, const vendrel::PressState& s) -> ui::Child {
      ui::Child lead =
          busy ? parts::spinner(16, ink) : parts::icon(kind.ending == "vcf" ? "contact" : "file", 20, ink);
      auto title = make<ui::Text>(shownName, parts::text(ctx, "sm", "semibold", ink));
      title->options.maxLines = 1;
      title->options.ellipsis = true;
      auto sub = make<ui::Text>(hint, parts::text(ctx, "xs", "regular", parts::fade(ink, 0.7)));
      sub->options.maxLines = 1;
      sub->options.ellipsis = true;
      auto lines = make<ui::Column>(ui::Children{title, sub});
      lines->crossAxisAlignment = ui::CrossAxisAlignment::start;
      lines->mainAxisSize = ui::MainAxisSize::min;
      auto row =
          make<ui::Row>(ui::Children{make<ui::SizedBox>(22, 22, make<ui::Center>(lead)),
                                     make<ui::SizedBox>(tokens.space(2), 0), make<ui::Flexible>(lines)});
      row->mainAxisSize = ui::MainAxisSize::min;
      ui::BoxDecoration box;
      box.fill = ui::Brush(ground);
      box.radius = ui::Radius::all(radius);
      return make<ui::DecoratedBox>(
          box, make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(3), tokens.space(2)),
                                 make<ui::Opacity>(s.pressed ? 0.7 : 1.0, row)));
    };
    auto pill = make<vendrel::VendrelPressable>(face);
    pill->key = ui::Key("text-file-" + std::to_string(c.attachment.id));
    pill->semanticLabel = shownName + (acts ? ". Open, save or share" : "");
    if (acts) {
      pill->onTap = [this] { press(); };
    } else {
      pill->button = false;
      pill->focusable = false;
    }
    return make<ui::Padding>(ui::EdgeInsets{0, 0, 0, tokens.space(1)}, pill);
  }

 private:
  void press() {
    std::string name = textFileName(component().attachment);
    std::vector<core::Choice> choices;
    if (!AttachmentFiles::current().runsCode(name)) {
      core::Choice open("Open", "external-link", [this] {
        with([](std::string path, std::string) -> base::Task<std::optional<std::string>> {
          co_await AttachmentFiles::current().open(path);
          co_return std::nullopt;
        });
      });
      open.hint = "In the app that reads it";
      choices.push_back(std::move(open));
    }
    choices.emplace_back("Save", "download", [this] {
      with([](std::string path, std::string name) { return AttachmentFiles::current().save(path, name); });
    });
    core::showChoices(context(), std::move(choices), name);
  }

  using Action = std::function<base::Task<std::optional<std::string>>(std::string path, std::string name)>;

  void with(Action action) {
    if (busy_) return;
    setState([&] { busy_ = true; });
    core::Sms& sms = component().sms ? *component().sms : core::Sms::instance();
    fs::path temp = component().temp.value_or(fs::temp_directory_path());
    auto fetching = attachmentFile(sms, component().attachment, temp);
    std::string name = textFileName(component().attachment);
    std::weak_ptr<int> alive = life();
    fetching.whenDone([this, alive, fetching, action, name] {
      if (alive.expired()) return;
      setState([&] { busy_ = false; });
      std::optional<fs::path> path;
      try {
        path = fetching.result();
      } catch (...) {
        path.reset();
      }
      if (!path) {
        core::toast(context(), "That file could not be read from the phone.",
                    vendrel::VendrelToastTone::danger);
        return;
      }
      auto acting = action(path->string(), name);
      acting.whenDone([this, alive, acting] {
        if (alive.expired()) return;
        std::optional<std::string> said;
        try {
          said = acting.result();
        } catch (...) {
          said.reset();
        }
        if (said) core::toast(context(), *said);
      });
    });
  }

  bool busy_ = false;
};

}  // namespace

std::unique_ptr<ui::StateBase> TextAttachmentPill::createState() const {
  return std::make_unique<PillState>();
}

}  // namespace doviridaz
