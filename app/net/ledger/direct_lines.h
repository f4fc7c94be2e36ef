#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/stream.h"
#include "base/task.h"

namespace net {

// The far end of a direct line that has proved which account it belongs to.
struct DirectLine {
  std::string account;
  std::string node;
};

// What the ledger check needs of the direct network: its switches, meetings with friends' devices and the
// proved lines of the direct carrier "p2p". A line is the carrier's own link handle, the one arrivals carry
// and `Switchboard::sendOn` takes.
class DirectLines {
 public:
  virtual ~DirectLines() = default;

  virtual bool on() const = 0;
  // The user is away for the direct network.
  virtual bool away() const = 0;
  // The node is never let idle (a desktop), so rounds may come more often.
  virtual bool neverIdles() const = 0;
  // Counts the direct network as in use and waits until it is up; fails when it cannot come up.
  virtual base::Task<void> up() = 0;
  virtual base::Task<void> meet(std::string friendId, std::int64_t deadline) = 0;
  virtual bool mayLink(const std::string& friendId) const = 0;
  // The node ids of the friend's devices.
  virtual std::vector<std::string> devicesOf(const std::string& friendId) const = 0;
  virtual void reach(const std::string& node, const std::string& friendId) = 0;
  // The open proved line to that node of the friend, or none.
  virtual std::shared_ptr<void> lineTo(const std::string& friendId, const std::string& node) const = 0;
  virtual std::vector<DirectLine> links() const = 0;
  // An open line has proved an account other than the own one.
  virtual bool linkedToSomeone() const = 0;
  // The proved far end of an open line an arrival came on; none for anything else.
  virtual std::optional<DirectLine> lineOf(const std::shared_ptr<void>& link) const = 0;
  // One event per change of the links or switches.
  virtual base::Stream<int>& changes() = 0;
};

// A build without a direct network: off, no lines, and coming up fails with `why`.
std::unique_ptr<DirectLines> absentDirectLines(std::string why);

}  // namespace net
