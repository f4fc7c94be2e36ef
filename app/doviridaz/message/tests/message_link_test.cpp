#include "app/doviridaz/message/message_link.h"

#include <gtest/gtest.h>

#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

// Each found link as "written -> url".
std::vector<std::string> found(std::u16string_view text) {
  std::vector<std::string> out;
  for (const auto& link : MessageLink::find(text)) {
    out.push_back(toUtf8(text.substr(link.start, link.end - link.start)) + " -> " + link.url);
  }
  return out;
}

TEST(MessageLink, FindsLinksAndDropsTrailingPunctuation) {
  const std::vector<std::pair<std::u16string, std::vector<std::string>>> cases = {
      {u"go to https://a.com.", {"https://a.com -> https://a.com"}},
      {u"really? http://a.com/x?!\"", {"http://a.com/x -> http://a.com/x"}},
      {u"**https://a.com/x**", {"https://a.com/x -> https://a.com/x"}},
      {u"(see https://a.com/x)", {"https://a.com/x -> https://a.com/x"}},
      {u"https://en.site.org/Foo_(bar))",
       {"https://en.site.org/Foo_(bar)) -> https://en.site.org/Foo_(bar))"}},
      {u"[https://a.com/x]", {"https://a.com/x -> https://a.com/x"}},
      {u"visit www.a.com, now", {"www.a.com -> https://www.a.com"}},
      {u"xwww.a.com", {"www.a.com -> https://www.a.com"}},
      {u"HTTPS://A.COM and WWW.B.ORG", {"HTTPS://A.COM -> HTTPS://A.COM", "WWW.B.ORG -> https://WWW.B.ORG"}},
      {u"a https://x.io b https://y.io/é",
       {"https://x.io -> https://x.io", "https://y.io/é -> https://y.io/é"}},
      {u"http://localhost:8080/x https://a..com https://a.com./ ftp://a.com", {}},
      {u"https://", {}},
      {u"no links here", {}},
  };
  for (const auto& [text, links] : cases) {
    EXPECT_EQ(found(text), links) << toUtf8(text);
  }
  const auto www = MessageLink::find(u"visit www.a.com");
  ASSERT_EQ(www.size(), 1u);
  EXPECT_EQ(www[0].start, 6);
  EXPECT_EQ(www[0].end, 15);
}

TEST(MessageLink, Openable) {
  EXPECT_EQ(MessageLink::openable(u"www.a.com"), "https://www.a.com");
  EXPECT_EQ(MessageLink::openable(u"https://user@a.com:443/p?q#f"), "https://user@a.com:443/p?q#f");
  EXPECT_EQ(MessageLink::openable(u"https://a.com:x/"), std::nullopt);
  EXPECT_EQ(MessageLink::openable(u"javascript://a.com/"), std::nullopt);
  EXPECT_EQ(MessageLink::openable(u"https://a"), std::nullopt);
  EXPECT_EQ(MessageLink::openable(u"https://a<b.com"), std::nullopt);
  EXPECT_EQ(MessageLink::openable(u"bank.com"), std::nullopt);
}

}  // namespace
}  // namespace doviridaz
