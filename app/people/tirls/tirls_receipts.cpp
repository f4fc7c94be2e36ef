#include "app/people/tirls/tirls_receipts.h"

#include <algorithm>

namespace me {

TirlsReceipts& TirlsReceipts::instance() {
  static TirlsReceipts* one = new TirlsReceipts();
  return *one;
}

TirlsReceipts::TirlsReceipts(base::Clock& clock) : clock_(clock) {}

std::string TirlsReceipts::lineOf(const std::string& from, const std::string& to, std::int64_t n) {
  return from + "," + to + "," + std::to_string(n);
}

void TirlsReceipts::attach(net::MeStore& settings) {
  if (settings_ == &settings) return;
  settings_ = &settings;
  receipts_.reset();
}

const std::vector<std::pair<std::string, std::string>>& TirlsReceipts::_all() {
  if (!receipts_) {
    receipts_.emplace();
    if (settings_) {
      const auto json = base::parseJson(settings_->choice("tirls_receipts"));
      if (json && json->is_object())
        for (auto it = json->begin(); it != json->end(); ++it)
          if (it.value().is_string()) receipts_->emplace_back(it.key(), it.value().get<std::string>());
    }
  }
  return *receipts_;
}

TirlsCardState TirlsReceipts::stateOf(const TirlsCard& card, const std::string& from, const std::string& to) {
  const std::string line = lineOf(from, to, card.n);
  const auto& all = _all();
  const auto it = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == card.id; });
  if (it == all.end())
    return refused_.contains(card.id + "|" + line) ? TirlsCardState::refused : TirlsCardState::unknown;
  return it->second == line && !from.empty() && !to.empty() ? TirlsCardState::confirmed
                                                            : TirlsCardState::refused;
}

base::Task<bool> TirlsReceipts::check(TirlsCard card, std::string from, std::string to) {
  const TirlsCardState state = stateOf(card, from, to);
  if (state != TirlsCardState::unknown) co_return state == TirlsCardState::confirmed;
  if (from.empty() || to.empty()) co_return false;
  const std::string key = card.id + "|" + lineOf(from, to, card.n);
  if (inFlight_.contains(key)) co_return false;
  if (const auto it = failedAt_.find(key); it != failedAt_.end() && clock_.epochMs() - it->second < kRetryMs)
    co_return false;
  inFlight_.insert(key);
  bool confirmed = false;
  std::exception_ptr other;
  try {
    const std::shared_ptr<TirlsApi> client = api();
    base::Task<std::optional<TirlsReceipt>> asking = client->receipt(card.id);
    const auto receipt = co_await asking;
    if (receipt && receipt->agrees(card, from, to)) {
      keep(*receipt);
      confirmed = true;
    } else {
      refused_.insert(key);
      notifyListeners();
    }
  } catch (const TirlsSendError&) {
    failedAt_[key] = clock_.epochMs();
  } catch (...) {
    other = std::current_exception();
  }
  inFlight_.erase(key);
  if (other) std::rethrow_exception(other);
  co_return confirmed;
}

void TirlsReceipts::keep(const TirlsReceipt& receipt) {
  const std::string line = lineOf(receipt.from, receipt.to, receipt.n);
  _all();
  auto& all = *receipts_;
  const auto it = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == receipt.id; });
  if (it != all.end() && it->second == line) return;
  if (it != all.end())
    it->second = line;
  else
    all.emplace_back(receipt.id, line);
  while (all.size() > kMost)
    all.erase(all.begin());
  write();
  refused_.erase(receipt.id + "|" + line);
  notifyListeners();
}

void TirlsReceipts::write() {
  if (!settings_ || !receipts_) return;
  base::OrderedJson json = base::OrderedJson::object();
  for (const auto& [id, line] : *receipts_)
    json[id] = line;
  settings_->set("tirls_receipts", json.dump());
}

base::Task<TirlsCardSent> sendTirlsCard(std::shared_ptr<TirlsApi> api, std::string id, std::string note,
                                        std::int64_t n, std::string to,
                                        std::function<base::Task<bool>(std::string text)> write) {
  TirlsSent sent;
  bool again = false;
  try {
    base::Task<TirlsSent> sending = api->send(id, n, to);
    sent = co_await sending;
  } catch (const TirlsSendError& e) {
    if (e.code() != "unreachable") throw;
    again = true;
  }
  if (again) {
    base::Task<TirlsSent> retry = api->send(id, n, to);
    sent = co_await retry;
  }
  TirlsReceipts::instance().keep(sent.receipt);
  TirlsCardSent out{TirlsCard{n, TirlsCard::tidyNote(note), id}, sent.n, sent.receipt, false};
  try {
    base::Task<bool> writing = write(out.card.words());
    out.written = co_await writing;
  } catch (const std::exception&) {
    out.written = false;
  }
  co_return out;
}

}  // namespace me
