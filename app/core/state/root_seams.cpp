#include "app/core/state/root_seams.h"

#include "vendrel/src/tokens/app_sheet.h"

namespace core {

RootSeams& rootSeams() {
  static RootSeams* seams = new RootSeams;
  return *seams;
}

std::shared_ptr<const vendrel::TokenSheet> kitSheet() {
  static const auto sheet =
      std::make_shared<const vendrel::TokenSheet>(vendrel::TokenSheet::parse(vendrel::appTokenSheetText()));
  return sheet;
}

}  // namespace core
