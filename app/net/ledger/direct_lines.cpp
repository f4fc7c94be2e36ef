#include "app/net/ledger/direct_lines.h"

#include "base/failure.h"

namespace net {
namespace {

class AbsentDirectLines : public DirectLines {
 public:
  explicit AbsentDirectLines(std::string why) : why_(std::move(why)) {}
  bool on() const override { return false; }
  bool away() const override { return false; }
  bool neverIdles() const override { return true; }
  base::Task<void> up() override {
    throw zelko::Failure(why_);
    co_return;
  }
  base::Task<void> meet(std::string, std::int64_t) override { co_return; }
  bool mayLink(const std::string&) const override { return false; }
  std::vector<std::string> devicesOf(const std::string&) const override { return {}; }
  void reach(const std::string&, const std::string&) override {}
  std::shared_ptr<void> lineTo(const std::string&, const std::string&) const override { return nullptr; }
  std::vector<DirectLine> links() const override { return {}; }
  bool linkedToSomeone() const override { return false; }
  std::optional<DirectLine> lineOf(const std::shared_ptr<void>&) const override { return std::nullopt; }
  base::Stream<int>& changes() override { return changes_; }

 private:
  std::string why_;
  base::Stream<int> changes_;
};

}  // namespace

std::unique_ptr<DirectLines> absentDirectLines(std::string why) {
  return std::make_unique<AbsentDirectLines>(std::move(why));
}

}  // namespace net
