#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/geometry.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLogAttr PangoLogAttr;
typedef struct _PangoAttrList PangoAttrList;

namespace engine::ui {

struct FontFeature {
  std::string tag;  // four letters, e.g. "tnum"
  int value = 1;
  bool operator==(const FontFeature&) const = default;
};
struct FontVariation {
  std::string axis;  // e.g. "wght"
  double value = 0;
  bool operator==(const FontVariation&) const = default;
};

enum class FontStyle { normal, italic };
enum class TextAlign { start, end, left, right, center };
enum class TextDirection { automatic, ltr, rtl };

struct TextStyle {
  std::string family = "DejaVu Sans";
  std::vector<std::string> fallbacks;
  double size = 14;  // logical pixels
  int weight = 400;
  FontStyle style = FontStyle::normal;
  Color color{0, 0, 0, 1};
  double letterSpacing = 0;
  std::optional<double> height;  // line height as a multiple of the size
  std::vector<FontFeature> features;
  std::vector<FontVariation> variations;
  bool underline = false;
  bool operator==(const TextStyle&) const = default;
};

struct LineMetrics {
  double left = 0, width = 0;
  double top = 0, height = 0;
  double ascent = 0, descent = 0;
  double baseline = 0;  // from the paragraph's top
  int startIndex = 0, length = 0;  // in bytes of the text
};

// What a stretch of a paragraph changes of its style; unset fields keep the paragraph's. Only how glyphs
// look: the text itself stays as it is.
struct TextLook {
  std::optional<Color> color;
  std::optional<int> weight;
  bool italic = false;
  bool lineThrough = false;
  bool underline = false;
  std::optional<std::string> family;  // a comma-separated list is tried in order
  std::optional<Color> background;
  bool operator==(const TextLook&) const = default;
};
// A stretch of a paragraph's text in byte indices, half-open.
struct TextRun {
  int start = 0, end = 0;
  TextLook look;
  bool operator==(const TextRun&) const = default;
};

// A laid-out paragraph of one style. Bidirectional text follows the first strong character unless the
// direction is given.
class Paragraph {
 public:
  struct Options {
    TextAlign align = TextAlign::start;
    TextDirection direction = TextDirection::automatic;
    int maxLines = 0;  // 0: no limit
    bool ellipsis = false;
    bool singleLine = false;
  };
  Paragraph(std::string text, TextStyle style, Options options);
  Paragraph(std::string text, TextStyle style) : Paragraph(std::move(text), std::move(style), Options{}) {}
  ~Paragraph();
  Paragraph(const Paragraph&) = delete;
  Paragraph& operator=(const Paragraph&) = delete;

  // Wraps at maxWidth (infinite: one line per hard break).
  void layout(double maxWidth);
  double width() const { return width_; }
  double height() const { return height_; }
  double longestLine() const;
  double maxIntrinsicWidth() const;
  int lineCount() const;
  LineMetrics line(int i) const;
  double firstBaseline() const;
  bool didExceedMaxLines() const;
  bool rightToLeft() const;
  // Byte index of the text under a point, and the caret box at a byte index.
  int indexAt(Offset p) const;
  Rect caretAt(int index) const;
  // Byte index of the character under a point (not the nearest caret position).
  int charAt(Offset p) const;
  // The word around the character at a byte index, or the run of spaces and punctuation between words
  // there, from the script's own word boundaries. Half-open byte range.
  std::pair<int, int> wordAt(int index) const;
  // The nearest word end after, and word start before, a byte index (the text's ends when none).
  int nextWordEnd(int index) const;
  int previousWordStart(int index) const;
  // The line that holds the caret at a byte index.
  int lineAt(int index) const;
  // Highlight boxes of a byte range, one per line it touches, top to bottom.
  std::vector<Rect> selectionBoxes(int start, int end) const;
  // Preedit text shown underlined at a byte index, until cleared. It takes no look from the runs.
  void setPreedit(int index, const std::string& preedit);
  // Stretches of the text drawn in their own look; ranges are clipped to the text and to character starts.
  void setRuns(std::vector<TextRun> runs);
  // The attributes the layout is drawn with, in byte indices of the shown text (preedit included).
  PangoAttrList* attributes() const;
  const std::string& text() const { return text_; }
  const TextStyle& style() const { return style_; }
  void paint(cairo_t* cr, Offset at) const;

 private:
  void apply(const std::string& shown, int underlineFrom, int underlineTo);
  const PangoLogAttr* logAttrs(int& count) const;
  int charIndex(int byteIndex) const;
  int byteIndex(int charIndex) const;
  std::string text_;
  TextStyle style_;
  Options options_;
  std::vector<TextRun> runs_;
  int preeditAt_ = -1;
  std::string preedit_;
  PangoLayout* layout_ = nullptr;
  double layoutWidth_ = kInfinity;
  double width_ = 0, height_ = 0;
};

// Installed fonts: a listener list that hears when they change, after cached metrics were dropped.
class Fonts {
 public:
  static int addChangeListener(std::function<void()> fn);
  static void removeChangeListener(int id);
  // Called by the window when the desktop reports new fonts, or by tests.
  static void notifyChanged();
  static int generation();
};

}  // namespace engine::ui
