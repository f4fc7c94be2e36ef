#include "relay/hub/hand_over_queue.h"

namespace relay {

void HandOverQueue::add(HubMessage message) {
  if (closed_) return;
  auto* bytes = std::get_if<base::Bytes>(&message);
  if (queue_.empty() || !bytes) {
    wire_->send(message);
    return;
  }
  const auto length = static_cast<std::int64_t>(bytes->size());
  if (queue_.empty() || !queue_.back().live) queue_.push_back(Batch{{}, {}, true, {}});
  queue_.back().frames.push_back(std::move(*bytes));
  wire_->behind(length);
}

void HandOverQueue::handOver(std::vector<base::Bytes> frames, std::function<void(std::size_t)> notGiven,
                             std::function<void()> gone) {
  if (closed_) {
    if (notGiven) notGiven(frames.size());
    return;
  }
  Batch batch{
      std::deque<base::Bytes>(std::make_move_iterator(frames.begin()), std::make_move_iterator(frames.end())),
      std::move(gone), false, std::move(notGiven)};
  queue_.push_back(std::move(batch));
  if (queue_.size() == 1) go();
}

void HandOverQueue::close() {
  if (closed_) return;
  closed_ = true;
  letGo();
}

std::size_t HandOverQueue::waitingFrames() const {
  std::size_t n = 0;
  for (const auto& batch : queue_)
    n += batch.frames.size();
  return n;
}

void HandOverQueue::go() {
  if (feeding_) return;
  feeding_ = true;
  while (!queue_.empty()) {
    if (closed_ || !wire_->isOpen() || wire_->holdEnded()) {
      feeding_ = false;
      letGo();
      return;
    }
    Batch& first = queue_.front();
    if (first.frames.empty()) {
      queue_.pop_front();
      continue;
    }
    if (!wire_->hasRoom()) {
      std::weak_ptr<HandOverQueue*> weak = self_;
      wire_->whenRoom([weak] {
        if (auto self = weak.lock()) (*self)->go();
      });
      feeding_ = false;
      return;
    }
    base::Bytes frame = std::move(first.frames.front());
    first.frames.pop_front();
    const auto length = static_cast<std::int64_t>(frame.size());
    if (first.live) wire_->behind(-length);
    if (!wire_->send(frame)) {
      first.frames.push_front(std::move(frame));
      if (first.live) wire_->behind(length);
      feeding_ = false;
      letGo();
      return;
    }
    if (first.gone) {
      auto gone = first.gone;
      gone();
    }
  }
  feeding_ = false;
}

void HandOverQueue::letGo() {
  std::deque<Batch> batches;
  batches.swap(queue_);
  for (auto& batch : batches) {
    if (batch.live) {
      std::int64_t left = 0;
      for (const auto& frame : batch.frames)
        left += static_cast<std::int64_t>(frame.size());
      if (left > 0) wire_->behind(-left);
    } else if (!batch.frames.empty() && batch.notGiven) {
      batch.notGiven(batch.frames.size());
    }
  }
}

}  // namespace relay
