#include <gtest/gtest.h>

#include <string>

#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pango_face_measurer.h"
#include "vendrel/src/components/tests/gallery.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// Renders the gallery for a person to look at: build/vendrel_gallery.png.
TEST(GalleryTest, RendersLightAndDarkToPng) {
  installPangoFaceMeasurer();
  ui::Harness h(kGallerySize, 1);
  h.pump(gallery());
  EXPECT_EQ(h.byType<VendrelToast>().size(), 4u);
  EXPECT_EQ(h.byType<AppIcon>().size(), 2u * (8 + 3));
  std::string path = std::string(ZELKO_BINARY_DIR) + "/vendrel_gallery.png";
  EXPECT_TRUE(h.writePng(path)) << path;
}

}  // namespace
}  // namespace vendrel
