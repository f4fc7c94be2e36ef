#pragma once

// The rules both renderings of a thread share: which lines are notices, day boundaries, grouping of
// neighbouring messages, the status under an outgoing message, and when a pending message has settled.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records/message.h"
#include "base/failure.h"

namespace doviridaz {

// A send that could not go out; the reason reads on after "Couldn't send: ".
class NotSent : public zelko::Failure {
 public:
  explicit NotSent(const std::string& reason) : zelko::Failure(reason) {}
};

// The words of a failure for a toast: the failure's own text.
std::string saidOf(std::exception_ptr failure);

// A notice line ("key", "background", "group", "call", "device", "moved", "contested"), drawn as a notice.
bool isLine(const core::Message& message);
// Neither on its way, failed, downloading nor a notice: only these can be answered or reacted to.
bool isSettled(const core::Message& message);
// Same local calendar day.
bool sameDay(core::Moment a, core::Moment b);
// Whether `message` and its neighbour belong to one run of bubbles.
bool joins(const core::Message* neighbour, const core::Message& message);
// Two addresses name one person: the last ten digits of phone numbers, else the exact text.
bool samePerson(std::string_view a, std::string_view b);

// Where a line stands among its neighbours in the newest-first list.
struct LinePlace {
  bool dayHeading = false;  // the first line of its day
  bool startsGroup = true;
  bool endsGroup = true;
  bool showsStatus = false;  // the status text instead of the time
  bool showsTime = false;
};
LinePlace placeOf(const std::vector<core::Message>& lines, std::size_t index);

// "Not sent: reason", with ". Tap to try again." when it can be retried.
std::string notSentText(const core::Message& message, bool retriable);
// The status under an outgoing message; `time` is its short time.
std::string statusText(const core::Message& message, const std::string& time, bool retriable);

// The pending messages still waiting after a load: a pending message goes once the list holds the
// sent message (outgoing, same trimmed body, attachments when it had any, dated at most 60 s before it)
// or it grows older than 2 minutes (5 with attachments).
std::vector<core::Message> settledPending(const std::vector<core::Message>& pending,
                                          const std::vector<core::Message>& loaded, core::Moment now);

// The notice's sentence; `name` is the sender's (or the thread's person's) name.
std::string noticeText(const core::Message& line, const std::string& name, bool safetyNumber);

// The limit of pictures and files that go with one message.
inline constexpr std::size_t kMostPicked = 5;

}  // namespace doviridaz
