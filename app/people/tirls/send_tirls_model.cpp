#include "app/people/tirls/send_tirls_model.h"

#include "app/people/tirls/tirls_card.h"

namespace me {

std::string SendTirlsModel::digitsOnly(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (c >= '0' && c <= '9' && out.size() < 3) out += c;
  return out;
}

std::optional<std::int64_t> SendTirlsModel::amount() const {
  const auto first = amountText.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const std::string text = amountText.substr(first, amountText.find_last_not_of(" \t") - first + 1);
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(text);
}

std::optional<std::string> SendTirlsModel::problem() const {
  const std::int64_t have = hooks_.have ? hooks_.have() : 0;
  if (have < 1) return "You have no tessarin to send yet.";
  const auto n = amount();
  if (n && *n > 0) {
    if (*n > 100) return "Up to 100 tessarin at a time.";
    if (have < *n) return "You have " + tirlsWords(have) + ".";
    return std::nullopt;
  }
  return "Say how much tessarin to send.";
}

std::string SendTirlsModel::haveLine() const {
  return "You have " + tirlsCount(hooks_.have ? hooks_.have() : 0) + " tessarin. Send some to " + name_ +
         " to say thanks.";
}

std::string SendTirlsModel::rowTitle() const {
  if (sending_) return "Sending…";
  if (valid()) return "Send " + tirlsWords(*amount()) + " to " + name_;
  return "Send";
}

std::string SendTirlsModel::hint() const {
  if (lastError_) return *lastError_;
  if (const auto why = problem()) return *why;
  return "A card in the chat tells " + name_ + ".";
}

std::string SendTirlsModel::confirmTitle(std::int64_t n) const {
  return "Send " + tirlsWords(n) + " to " + name_ + "? They can't be taken back.";
}

std::string SendTirlsModel::confirmChoice(std::int64_t n) const {
  return "Send " + tirlsWords(n);
}

base::Task<std::optional<SendTirlsModel::Sent>> SendTirlsModel::send(std::int64_t n) {
  if (sending_) co_return std::nullopt;
  if (!pendingId_ || pendingFor_ != n) {
    pendingId_ = hooks_.newId();
    pendingFor_ = n;
  }
  sending_ = true;
  lastError_.reset();
  const std::string id = *pendingId_;
  const std::string typed = note;
  try {
    base::Task<TirlsCardSent> sending = hooks_.send(id, typed, n);
    const TirlsCardSent sent = co_await sending;
    sending_ = false;
    pendingId_.reset();
    const std::string w = tirlsWords(n);
    co_return Sent{sent.n, sent.written
                               ? "Sent " + w + " to " + name_
                               : name_ + " got " + w +
                                     ", but the card couldn't be put in the chat. Tell them yourself."};
  } catch (const TirlsSendError& e) {
    sending_ = false;
    lastError_ = e.message() + (e.code() == "unreachable" ? " Send again: nothing is sent twice." : "");
    if (e.code() != "unreachable") pendingId_.reset();
  } catch (const std::exception&) {
    sending_ = false;
    lastError_ = "That didn't work. Nothing was sent.";
    pendingId_.reset();
  }
  co_return std::nullopt;
}

}  // namespace me
