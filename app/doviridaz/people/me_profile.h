#pragma once

#include "app/doviridaz/people/own_profile.h"
#include "app/people/me/me.h"

namespace doviridaz {

// The own profile the people service tells, read from the profile service.
class MeProfile : public OwnProfile {
 public:
  explicit MeProfile(me::Me& me) : me_(me) {}

  std::optional<std::string> username() const override { return me_.username(); }
  std::string displayName() const override { return me_.displayName(); }
  std::string bio() const override { return me_.bio(); }
  std::string picture() const override { return me_.picture(); }
  std::string pictureSharp() const override { return me_.pictureSharp(); }
  std::string status() const override { return me_.status(); }
  std::string banner() const override { return me_.banner(); }
  std::vector<OwnLink> ownLinks() const override;
  base::OrderedJson cosmetics() const override;
  bool shareLinks() const override { return me_.shareLinks(); }
  std::vector<std::pair<std::string, std::string>> links() const override;

  std::int64_t ownAt(const std::string& piece) const override { return me_.ownAt(piece); }
  std::vector<base::OrderedJson> ownPieces(const std::string& piece) const override;
  bool takeOwn(const std::string& piece, std::int64_t time, const base::OrderedJson& parts) override;
  base::Task<void> syncOwnWords() override;

 private:
  me::Me& me_;
};

}  // namespace doviridaz
