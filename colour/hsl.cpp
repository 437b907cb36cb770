/*
 * Turns palette entries into hue, lightness and saturation and compares two of them for sorting.
 * The comparator converts both entries on each call and keeps nothing between calls. The
 * conversion scales levels by 64, derives lightness and saturation from the smallest and largest
 * component, and takes the hue from component ratios.
 */
#include "colour/hsl.h"

#include <algorithm>

#include "toolkit/rgb6.h"

using toolkit::Rgb6;

namespace colour {

namespace {

// One formula's result, reduced to single precision.
float single(double value) {
  return static_cast<float>(value);
}

// A working component above half lightness: the component moved as if the
// colour were mixed with white.
float working(float scaled, float lightness) {
  return single((double{scaled} - 1.0) / (2.0 - 2.0 * double{lightness}) + 1.0);
}

// Red is tested first, so it wins a tie for the maximum. For (63, 0, 63) blue exceeds green, and
// the result is 6 - 1 = 5, or 300 degrees.
float hue_sextant(float r1, float g1, float r2, float g2, float b2, float max) {
  if (r1 == max) {
    return b2 > g2 ? single(6.0 - double{b2} / double{r2}) : single(double{g2} / double{r2});
  }
  if (g1 == max) {
    return r2 > b2 ? single(2.0 - double{r2} / double{g2}) : single(2.0 + double{b2} / double{g2});
  }
  return g2 > r2 ? single(4.0 - double{g2} / double{b2}) : single(4.0 + double{r2} / double{b2});
}

// Called only with non-zero values, so anything not above 0 is negative.
int sign(float value) {
  return value > 0.0F ? 1 : -1;
}

}  // namespace

void rgb_to_hsl(float red, float green, float blue, float& hue, float& lightness,
                float& saturation) {
  const float r1 = single(double{red} / 64.0);
  const float g1 = single(double{green} / 64.0);
  const float b1 = single(double{blue} / 64.0);
  const float min = std::min({r1, g1, b1});
  const float max = std::max({r1, g1, b1});
  lightness = single((double{min} + double{max}) / 2.0);
  // Greys leave here; black would otherwise divide 0 by 0 in the hue.
  if (lightness == 1.0F || min == max) {
    saturation = 0.0F;
    hue = 0.0F;
    return;
  }
  saturation = single((1.0 - double{min}) / (1.0 - double{lightness}) - 1.0);
  float r2 = r1;
  float g2 = g1;
  float b2 = b1;
  if (lightness > 0.5F) {
    r2 = working(r1, lightness);
    g2 = working(g1, lightness);
    b2 = working(b1, lightness);
  }
  const float sextant = hue_sextant(r1, g1, r2, g2, b2, max);
  hue = single(double{sextant} * 60.0);
  if (hue < 0.0F) {
    hue = single(double{hue} + 360.0);
  }
}

int compare_hsl(const void* a, const void* b) {
  const auto* ea = static_cast<const Rgb6*>(a);
  const auto* eb = static_cast<const Rgb6*>(b);
  float ha = 0;
  float la = 0;
  float sa = 0;
  float hb = 0;
  float lb = 0;
  float sb = 0;
  rgb_to_hsl(ea->red, ea->green, ea->blue, ha, la, sa);
  rgb_to_hsl(eb->red, eb->green, eb->blue, hb, lb, sb);
  float dh = single(double{ha} - double{hb});
  float ds = single(double{sa} - double{sb});
  const float dl = single(double{la} - double{lb});
  // Hues 20 and 29 differ by -9, so saturation decides. Greys have hue and saturation 0 and are
  // ordered among themselves by lightness.
  if (dh > -10.0F && dh < 10.0F) {
    dh = 0.0F;
  }
  if (double{ds} > -0.1 && double{ds} < 0.1) {
    ds = 0.0F;
  }
  if (dh != 0.0F) {
    return sign(dh);
  }
  if (ds != 0.0F) {
    return sign(ds);
  }
  if (dl != 0.0F) {
    return sign(dl);
  }
  return 0;
}

}  // namespace colour
