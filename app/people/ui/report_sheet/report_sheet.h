#pragma once

#include <string>
#include <vector>

#include "app/people/service/people_service.h"
#include "engine/ui/component.h"

namespace core {
class AppState;
}

namespace people {

// What a report is about.
struct ReportTarget {
  std::string id, username, name;
  std::string kind = "profile";  // "chat", "space" or "profile"
  std::string where;
  std::vector<ReportedMessage> context;

  std::string shown() const { return username.empty() ? name : "@" + username; }
  bool isMessage() const;
  std::string whereWords() const;
};

struct ReportReason {
  const char* code;
  const char* label;
  const char* hint;
};
const std::vector<ReportReason>& reportReasons();

// Keeps a short record of a report in "reports_made": newest first, at most 100.
void recordReport(core::AppState& state, const std::string& id, const std::string& kind,
                  const std::string& reason, const std::string& who, const std::string& where,
                  std::int64_t at, bool blocked);

// The reason, note, messages and also-block switch of a report, and its sending.
class ReportForm : public engine::ui::StatefulComponent {
 public:
  ReportForm(ReportTarget target, std::function<void()> close)
      : target(std::move(target)), close(std::move(close)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  ReportTarget target;
  std::function<void()> close;
};

void showReportSheet(engine::ui::BuildContext& context, const ReportTarget& target);

}  // namespace people
