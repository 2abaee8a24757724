// Text: a string drawn in the house typeface inside the widget's rectangle.
// The renderer owns the font: it lays the string out by alignment and
// overflow rule, at fontSize canvas units per em.
//
// Texts are not raycast targets by default: a label or a score over the scene
// never swallows a tap (a button's label lies inside the button, whose image
// catches it).
#pragma once

#include <string>

#include "runtime/ui/Graphic.h"

namespace rt {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

enum class TextOverflow {
  Overflow,     // one line per '\n', may run past the rectangle
  Wrap,         // wrapped at word boundaries to the width, may run below
  ShrinkToFit,  // wrapped, and the size lowered (down to minFontSize) to fit
  Truncate,     // wrapped, lines that do not fit are not drawn
};

struct TextShadow {
  bool enabled = false;
  Color color{0, 0, 0, 0.45f};
  Vec2 offset{0, -4};  // canvas units
  float softness = 6;  // blur radius in canvas units
  // 0: the blur is centred on the glyphs' outline; 1: it starts at the
  // outline, so the shadow is solid right up to the glyphs (an outline).
  float spread = 0;
};

class Text : public Graphic {
 public:
  Text() : Graphic(false) {}

  const std::string& text() const { return text_; }
  void setText(std::string s) { text_ = std::move(s); }
  float fontSize() const { return fontSize_; }
  void setFontSize(float s) { fontSize_ = s < 1 ? 1 : s; }
  float minFontSize() const { return minFontSize_; }
  void setMinFontSize(float s) { minFontSize_ = s < 1 ? 1 : s; }
  float lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(float s) { lineSpacing_ = s; }
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment a) { alignment_ = a; }
  TextOverflow overflow() const { return overflow_; }
  void setOverflow(TextOverflow o) { overflow_ = o; }
  const TextShadow& shadow() const { return shadow_; }
  void setShadow(TextShadow s) { shadow_ = s; }
  // The house style: a soft dark shadow under light text.
  void setSoftShadow() {
    shadow_ = TextShadow{};
    shadow_.enabled = true;
  }

 private:
  std::string text_;
  float fontSize_ = 48;
  float minFontSize_ = 16;
  float lineSpacing_ = 1.0f;
  TextAlignment alignment_ = TextAlignment::MiddleCenter;
  TextOverflow overflow_ = TextOverflow::Overflow;
  TextShadow shadow_;
};

}  // namespace rt
