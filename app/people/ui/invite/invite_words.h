#pragma once

#include <string>

namespace people {

// The sheet's sentences that depend on counts: n people picked, t of them texted, f invited in the app.
std::string sendButtonWords(int picked);
// Empty when nobody is texted.
std::string byTextWords(int picked, int texted);
std::string askQuestionWords(int texted, bool canText, const std::string& onlyLabel);
std::string askExplanationWords(int picked, int texted, bool canText, bool paired);
std::string confirmWords(int texted, bool canText);
// The line under an empty list.
std::string emptyListWords(const std::string& query, bool unreadable);

}  // namespace people
