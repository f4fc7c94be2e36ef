#include "vendrel/src/components/tests/gallery.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <set>
#include <string>

#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pango_face_measurer.h"
#include "vendrel/src/components/tests/test_support.h"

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

// Screenshots show the faces the sheet names, not a fallback: the first installed face of every family
// list is one the sheet names itself, and colour emoji are there for the text that carries them.
TEST(GalleryTest, TheFacesTheSheetNamesAreInstalled) {
  std::set<std::string> installed;
  PangoFontFamily** list = nullptr;
  int n = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &n);
  for (int i = 0; i < n; ++i)
    installed.insert(pango_font_family_get_name(list[i]));
  g_free(list);
  EXPECT_TRUE(installed.count("Noto Color Emoji"));

  struct Case {
    Attrs attrs;
    std::string list, face;
  } cases[] = {{{}, "vendrel-font-sans", "Inter"},
               {{}, "vendrel-font-mono", "JetBrains Mono"},
               {{{"font", "readable"}}, "vendrel-font-sans", "Arimo"}};
  for (const Case& c : cases) {
    auto tokens = Tokens::root(appSheet(), c.attrs);
    std::string first;
    for (const std::string& family : tokens->families(c.list))
      if (installed.count(family)) {
        first = family;
        break;
      }
    EXPECT_EQ(first, c.face) << c.list;
  }
}

}  // namespace
}  // namespace vendrel
