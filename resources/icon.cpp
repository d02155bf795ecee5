/* The padlock of icon 1, drawn in a 32-unit square and sampled 4x4 times per pixel
 * so that every size gets smooth edges. */
#include "icon.h"

#include <math.h>

#define SAMPLES 4

/* Colours, 0xRRGGBB. */
#define SHACKLE_LIGHT 0xC8D0D8
#define SHACKLE_DARK 0x6A737D
#define BODY_LIGHT 0xF2C53D
#define BODY_DARK 0xB07A12
#define BODY_EDGE 0x6E4A08
#define KEYHOLE 0x2B1D05

typedef struct _COLORF {
  double a, r, g, b;
} COLORF;

/* The shackle: a U of width 3 whose centre line is a half circle of radius 7 around
 * (16, 12) with legs down to y 16 at x 9 and 23. */
static double ShackleDistance(double x, double y)
{
  if (y < 12.0)
    return fabs(hypot(x - 16.0, y - 12.0) - 7.0);
  if (y > 16.0)
    return 100.0;
  return fmin(fabs(x - 9.0), fabs(x - 23.0));
}

/* Distance outside the rounded body, x 5..27, y 14..29, corner radius 3 (negative inside). */
static double BodyDistance(double x, double y)
{
  double dx = fabs(x - 16.0) - (11.0 - 3.0);
  double dy = fabs(y - 21.5) - (7.5 - 3.0);
  double ox = dx > 0.0 ? dx : 0.0;
  double oy = dy > 0.0 ? dy : 0.0;
  double inside = dx > dy ? dx : dy;
  return hypot(ox, oy) + (inside < 0.0 ? inside : 0.0) - 3.0;
}

/* The keyhole: a circle of radius 2 at (16, 20) over a slot that widens downwards to y 25. */
static BOOL InKeyhole(double x, double y)
{
  double halfWidth;

  if (hypot(x - 16.0, y - 20.0) <= 2.0)
    return TRUE;
  if (y < 20.0 || y > 25.0)
    return FALSE;
  halfWidth = 0.8 + (y - 20.0) * 0.12;
  return fabs(x - 16.0) <= halfWidth;
}

static double Mix(ULONG rgbFrom, ULONG rgbTo, int shift, double t)
{
  double from = (double)((rgbFrom >> shift) & 0xFF);
  double to = (double)((rgbTo >> shift) & 0xFF);
  return from + (to - from) * t;
}

/* The colour of one sample point, opaque or fully transparent. */
static COLORF Sample(double x, double y)
{
  COLORF c = { 0.0, 0.0, 0.0, 0.0 };
  ULONG from, to;
  double t;

  if (InKeyhole(x, y) && BodyDistance(x, y) < 0.0) {
    from = to = KEYHOLE;
    t = 0.0;
  } else if (BodyDistance(x, y) <= 0.0) {
    if (BodyDistance(x, y) > -1.0) {
      from = to = BODY_EDGE;
      t = 0.0;
    } else {
      from = BODY_LIGHT;
      to = BODY_DARK;
      t = (y - 14.0) / 15.0;
    }
  } else if (ShackleDistance(x, y) <= 1.5) {
    from = SHACKLE_LIGHT;
    to = SHACKLE_DARK;
    t = ShackleDistance(x, y) > 1.0 ? 1.0 : (x - 6.5) / 19.0;
  } else {
    return c;
  }
  c.a = 1.0;
  c.r = Mix(from, to, 16, t);
  c.g = Mix(from, to, 8, t);
  c.b = Mix(from, to, 0, t);
  return c;
}

VOID IconDraw(ULONG size, ULONG* pixels)
{
  ULONG px, py;
  int sx, sy;
  double unit = 32.0 / (double)size;

  for (py = 0; py < size; py++)
    for (px = 0; px < size; px++) {
      COLORF sum = { 0.0, 0.0, 0.0, 0.0 };
      COLORF s;
      ULONG a, r, g, b;

      for (sy = 0; sy < SAMPLES; sy++)
        for (sx = 0; sx < SAMPLES; sx++) {
          s = Sample(((double)px + (sx + 0.5) / SAMPLES) * unit, ((double)py + (sy + 0.5) / SAMPLES) * unit);
          sum.a += s.a;
          sum.r += s.r * s.a;
          sum.g += s.g * s.a;
          sum.b += s.b * s.a;
        }
      a = (ULONG)lround(sum.a * 255.0 / (SAMPLES * SAMPLES));
      if (sum.a > 0.0) {
        r = (ULONG)lround(sum.r / sum.a);
        g = (ULONG)lround(sum.g / sum.a);
        b = (ULONG)lround(sum.b / sum.a);
      } else {
        r = g = b = 0;
      }
      pixels[py * size + px] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}
