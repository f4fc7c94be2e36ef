#include "app/doviridaz/ui/thread/blend_links.h"

namespace doviridaz {

namespace {
BlendLinks*& installed() {
  static BlendLinks* links = nullptr;
  return links;
}
}  // namespace

BlendLinks& BlendLinks::current() {
  static BlendLinks none;
  return installed() ? *installed() : none;
}

void BlendLinks::install(BlendLinks* links) {
  installed() = links;
}

}  // namespace doviridaz
