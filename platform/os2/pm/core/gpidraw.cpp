// The GPI's lines, arcs, boxes, markers and pels, drawn straight into the backing pixels (PM
// coordinates: origin lower left, both end points drawn) under the space's mix, line type and
// pattern.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <pmgpi.h>

#include "driver.h"
#include "pspace.h"

namespace os2pm {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A mix of a colour src into what a pel holds, on the colour's bits; the pel is opaque after.
uint32_t Mix(LONG mix, uint32_t src, uint32_t dst) {
  const uint32_t s = src & 0xffffff, d = dst & 0xffffff;
  uint32_t r;
  switch (mix) {
    case FM_OR: r = s | d; break;
    case FM_XOR: r = s ^ d; break;
    case FM_LEAVEALONE: return dst;
    case FM_AND: r = s & d; break;
    case FM_SUBTRACT: r = ~s & d; break;
    case FM_MASKSRCNOT: r = s & ~d; break;
    case FM_ZERO: r = 0; break;
    case FM_NOTMERGESRC: r = ~(s | d); break;
    case FM_NOTXORSRC: r = ~(s ^ d); break;
    case FM_INVERT: r = ~d; break;
    case FM_MERGESRCNOT: r = s | ~d; break;
    case FM_NOTCOPYSRC: r = ~s; break;
    case FM_MERGENOTSRC: r = ~s | d; break;
    case FM_NOTMASKSRC: r = ~(s & d); break;
    case FM_ONE: r = 0xffffff; break;
    default: r = s; break;  // FM_OVERPAINT
  }
  return 0xff000000u | (r & 0xffffff);
}

// Whether an area pattern is set at a pel (patterns start at the space's origin).
bool PatternAt(LONG pattern, LONG x, LONG y) {
  static const uint8_t kOrdered[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  static const uint8_t kDensity[8] = {14, 12, 10, 8, 6, 4, 2, 1};  // of 16 pels, PATSYM_DENSE1 .. 8
  switch (pattern) {
    case PATSYM_VERT: return (x & 7) == 0;
    case PATSYM_HORIZ: return (y & 7) == 0;
    case PATSYM_DIAG1: return ((x - y) & 7) == 0;
    case PATSYM_DIAG2: return ((x - y) & 7) < 2;
    case PATSYM_DIAG3: return ((x + y) & 7) == 0;
    case PATSYM_DIAG4: return ((x + y) & 7) < 2;
    case PATSYM_HALFTONE: return ((x + y) & 1) == 0;
    case PATSYM_HATCH: return (x & 7) == 0 || (y & 7) == 0;
    case PATSYM_DIAGHATCH: return ((x - y) & 7) == 0 || ((x + y) & 7) == 0;
    case PATSYM_NOSHADE:
    case PATSYM_BLANK: return false;
    default:
      if (pattern >= PATSYM_DENSE1 && pattern <= PATSYM_DENSE8) return kOrdered[y & 3][x & 3] < kDensity[pattern - 1];
      return true;  // PATSYM_SOLID
  }
}

// Which pels of a line are drawn, cycling on from line to line.
const char* LinePattern(LONG lineType) {
  switch (lineType) {
    case LINETYPE_DOT: return "100";
    case LINETYPE_SHORTDASH: return "111100";
    case LINETYPE_DASHDOT: return "1111110010";
    case LINETYPE_DOUBLEDOT: return "1010000";
    case LINETYPE_LONGDASH: return "1111111100";
    case LINETYPE_DASHDOUBLEDOT: return "11111100101000";
    case LINETYPE_INVISIBLE: return "0";
    case LINETYPE_ALTERNATE: return "10";
    default: return "1";
  }
}

uint32_t* PelAt(Pixels& px, LONG x, LONG y) {
  if (x < 0 || y < 0 || x >= px.cx || y >= px.cy) return nullptr;
  return &px.data[size_t(px.cy - 1 - y) * size_t(px.cx) + size_t(x)];
}

// The rectangle two points span, both of them inside it (right and top exclusive).
RECTL Span(POINTL a, POINTL b) {
  return RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

struct PointD {
  double x, y;
};

struct Drawing {
  PresentationSpace* ps;
  Window* win;
  Pixels* px;
  uint32_t fore, back;

  void Pel(LONG x, LONG y, uint32_t c, LONG mix) const {
    if (uint32_t* p = PelAt(*px, x, y)) *p = Mix(mix, c, *p);
  }
  // An area's pel: the foreground where the pattern is set, else the background under the
  // background mix.
  void AreaPel(LONG x, LONG y) const {
    if (PatternAt(ps->pattern, x, y)) Pel(x, y, fore, ps->mix);
    else if (ps->backMix == BM_OVERPAINT) Pel(x, y, back, FM_OVERPAINT);
    else if (ps->backMix == BM_OR) Pel(x, y, back, FM_OR);
    else if (ps->backMix == BM_XOR) Pel(x, y, back, FM_XOR);
  }
};

bool Begin(HPS hps, Drawing* d) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return false;
  Window* win = Find(ps->hwnd);
  *d = Drawing{ps, win, &Target(ps, win), SpacePixel(ps, ps->color), SpacePixel(ps, ps->backColor, true)};
  return true;
}

// The pels of one call's lines, each drawn once however often the lines cross it, so that a
// mix such as FM_XOR leaves joints and crossings drawn.
class Stroke {
 public:
  explicit Stroke(Drawing& d) : d_(d), pattern_(LinePattern(d.ps->lineType)) {}
  // From a to b; the first pel is left out where it ends the line before.
  void Line(POINTL a, POINTL b, bool first = true) {
    const LONG dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const LONG sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    LONG err = dx + dy;
    // A thick line's second pel lies across it.
    const POINTL across = -dy > dx ? POINTL{1, 0} : POINTL{0, -1};
    for (bool skip = !first;; skip = false) {
      if (!skip) Step(a, across);
      if (a.x == b.x && a.y == b.y) break;
      const LONG e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        a.x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        a.y += sy;
      }
    }
  }
  void Points(const std::vector<PointD>& points, bool closed) {
    for (size_t i = 0; i + 1 < points.size(); ++i) Line(Round(points[i]), Round(points[i + 1]), i == 0);
    if (closed && points.size() > 2) Line(Round(points.back()), Round(points.front()), false);
  }
  void Pel(POINTL p) { pels_.push_back(p); }
  // Draws the pels and answers the rectangle they lie in.
  RECTL Finish() {
    auto less = [](POINTL a, POINTL b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
    std::sort(pels_.begin(), pels_.end(), less);
    pels_.erase(std::unique(pels_.begin(), pels_.end(), [](POINTL a, POINTL b) { return a.x == b.x && a.y == b.y; }),
                pels_.end());
    RECTL box{0, 0, 0, 0};
    for (POINTL p : pels_) {
      d_.Pel(p.x, p.y, d_.fore, d_.ps->mix);
      box = Union(box, Span(p, p));
    }
    pels_.clear();
    return box;
  }
  static POINTL Round(PointD p) { return POINTL{LONG(std::lround(p.x)), LONG(std::lround(p.y))}; }

 private:
  void Step(POINTL p, POINTL across) {
    const size_t n = strlen(pattern_);
    if (pattern_[d_.ps->lineStep++ % n] != '1') return;
    pels_.push_back(p);
    if (d_.ps->lineWidth >= LINEWIDTH_THICK) pels_.push_back(POINTL{p.x + across.x, p.y + across.y});
  }
  Drawing& d_;
  const char* pattern_;
  std::vector<POINTL> pels_;
};

// Fills a convex polygon: the pels whose centres lie inside it or on its edge.
RECTL FillConvex(const Drawing& d, const std::vector<PointD>& poly) {
  if (poly.empty()) return RECTL{0, 0, 0, 0};
  double minY = poly[0].y, maxY = poly[0].y;
  for (const PointD& p : poly) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  constexpr double kEps = 1e-6;
  RECTL box{0, 0, 0, 0};
  for (LONG y = LONG(std::ceil(minY - kEps)); y <= LONG(std::floor(maxY + kEps)); ++y) {
    double lo = 1e300, hi = -1e300;
    for (size_t i = 0; i < poly.size(); ++i) {
      const PointD a = poly[i], b = poly[(i + 1) % poly.size()];
      if (y < std::min(a.y, b.y) - kEps || y > std::max(a.y, b.y) + kEps) continue;
      if (std::fabs(b.y - a.y) < kEps) {
        lo = std::min({lo, a.x, b.x});
        hi = std::max({hi, a.x, b.x});
      } else {
        const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
    const LONG x0 = LONG(std::ceil(lo - kEps)), x1 = LONG(std::floor(hi + kEps));
    if (x0 > x1) continue;
    for (LONG x = std::max<LONG>(x0, 0); x <= std::min<LONG>(x1, d.px->cx - 1); ++x) d.AreaPel(x, y);
    box = Union(box, RECTL{x0, y, x1 + 1, y + 1});
  }
  return box;
}

// Fills figures (each closed) by the alternate or the winding rule: the pels whose centres lie
// inside them.
RECTL FillFigures(const Drawing& d, const std::vector<std::vector<POINTL>>& figures, bool winding) {
  LONG minY = 0x7fffffff, maxY = -0x7fffffff;
  for (const auto& f : figures)
    for (POINTL p : f) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  RECTL box{0, 0, 0, 0};
  struct Crossing {
    double x;
    int dir;
  };
  std::vector<Crossing> crossings;
  for (LONG y = std::max<LONG>(minY, 0); y <= std::min<LONG>(maxY, d.px->cy - 1); ++y) {
    crossings.clear();
    for (const auto& f : figures) {
      for (size_t i = 0; i < f.size() && f.size() > 1; ++i) {
        const POINTL a = f[i], b = f[(i + 1) % f.size()];
        if (a.y == b.y || y < std::min(a.y, b.y) || y >= std::max(a.y, b.y)) continue;
        crossings.push_back({a.x + double(b.x - a.x) * (y - a.y) / (b.y - a.y), b.y > a.y ? 1 : -1});
      }
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    int inside = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      inside += winding ? crossings[i].dir : 1;
      if (winding ? inside == 0 : inside % 2 == 0) continue;
      const LONG x0 = LONG(std::ceil(crossings[i].x - 1e-6)), x1 = LONG(std::floor(crossings[i + 1].x + 1e-6));
      for (LONG x = std::max<LONG>(x0, 0); x <= std::min<LONG>(x1, d.px->cx - 1); ++x) d.AreaPel(x, y);
      if (x0 <= x1) box = Union(box, RECTL{x0, y, x1 + 1, y + 1});
    }
  }
  return box;
}

// Points of an arc of the space's ellipse about centre: the unit circle through the arc
// parameters, scaled by multiplier; angles in degrees, counter-clockwise.
std::vector<PointD> ArcPoints(const ARCPARAMS& arc, PointD centre, double multiplier, double start, double sweep) {
  const double extent = multiplier * (std::abs(arc.lP) + std::abs(arc.lQ) + std::abs(arc.lR) + std::abs(arc.lS));
  const int steps = std::max(8, int(std::ceil(std::fabs(sweep) / 360.0 * std::max(16.0, extent * 8))));
  std::vector<PointD> out;
  out.reserve(size_t(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    const double t = (start + sweep * i / steps) * kPi / 180;
    const double c = std::cos(t), s = std::sin(t);
    out.push_back(PointD{centre.x + multiplier * (arc.lP * c + arc.lR * s), centre.y + multiplier * (arc.lS * c + arc.lQ * s)});
  }
  return out;
}

double FromFixed(FIXED f) { return double(f) / 65536.0; }

// The outline of a box with corners rounded by ellipses of the given full axes.
std::vector<PointD> BoxOutline(const RECTL& r, LONG hRound, LONG vRound) {
  const double x0 = r.xLeft, y0 = r.yBottom, x1 = r.xRight - 1, y1 = r.yTop - 1;
  const double rx = std::min(std::abs(hRound) / 2.0, (x1 - x0) / 2), ry = std::min(std::abs(vRound) / 2.0, (y1 - y0) / 2);
  if (rx <= 0 || ry <= 0) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  std::vector<PointD> out;
  const ARCPARAMS unit{1, 1, 0, 0};
  const PointD centres[4] = {{x1 - rx, y0 + ry}, {x1 - rx, y1 - ry}, {x0 + rx, y1 - ry}, {x0 + rx, y0 + ry}};
  for (int corner = 0; corner < 4; ++corner) {
    std::vector<PointD> quarter = ArcPoints(unit, PointD{0, 0}, 1, 270 + 90 * corner, 90);
    for (PointD& p : quarter) out.push_back(PointD{centres[corner].x + p.x * rx, centres[corner].y + p.y * ry});
  }
  return out;
}

// Draws a closed shape as lControl asks: the interior in the area attributes, the outline in
// the line attributes.
LONG DrawShape(Drawing& d, LONG lControl, const std::vector<PointD>& outline) {
  if (lControl != DRO_FILL && lControl != DRO_OUTLINE && lControl != DRO_OUTLINEFILL) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ERROR;
  }
  if (d.ps->area.open) {
    // A closed figure of its own in the area.
    std::vector<POINTL> figure;
    for (const PointD& p : outline) figure.push_back(Stroke::Round(p));
    d.ps->area.figures.push_back(std::move(figure));
    return GPI_OK;
  }
  RECTL box{0, 0, 0, 0};
  if (lControl & DRO_FILL) box = FillConvex(d, outline);
  if (lControl & DRO_OUTLINE) {
    Stroke stroke(d);
    stroke.Points(outline, true);
    box = Union(box, stroke.Finish());
  }
  if (!IsEmpty(box)) Touch(d.ps, box);
  return GPI_OK;
}

void MarkerPels(LONG symbol, POINTL at, Stroke& s) {
  constexpr LONG r = 3;
  auto line = [&](LONG x0, LONG y0, LONG x1, LONG y1) { s.Line(POINTL{at.x + x0, at.y + y0}, POINTL{at.x + x1, at.y + y1}); };
  auto fill = [&](LONG radius, bool diamond) {
    for (LONG y = -radius; y <= radius; ++y)
      for (LONG x = -radius; x <= radius; ++x)
        if (!diamond || std::abs(x) + std::abs(y) <= radius) s.Pel(POINTL{at.x + x, at.y + y});
  };
  switch (symbol) {
    case MARKSYM_PLUS: line(-r, 0, r, 0), line(0, -r, 0, r); break;
    case MARKSYM_DIAMOND: line(-r, 0, 0, r), line(0, r, r, 0), line(r, 0, 0, -r), line(0, -r, -r, 0); break;
    case MARKSYM_SQUARE: line(-r, -r, r, -r), line(r, -r, r, r), line(r, r, -r, r), line(-r, r, -r, -r); break;
    case MARKSYM_SIXPOINTSTAR: line(-r, 0, r, 0), line(-2, -r, 2, r), line(-2, r, 2, -r); break;
    case MARKSYM_EIGHTPOINTSTAR: line(-r, 0, r, 0), line(0, -r, 0, r), line(-r, -r, r, r), line(-r, r, r, -r); break;
    case MARKSYM_SOLIDDIAMOND: fill(r, true); break;
    case MARKSYM_SOLIDSQUARE: fill(r, false); break;
    case MARKSYM_DOT: fill(1, true); break;
    case MARKSYM_SMALLCIRCLE: line(-2, -1, -2, 1), line(2, -1, 2, 1), line(-1, 2, 1, 2), line(-1, -2, 1, -2); break;
    case MARKSYM_BLANK: break;
    default: line(-r, -r, r, r), line(-r, r, r, -r); break;  // MARKSYM_CROSS
  }
}

}  // namespace

bool PatternPel(const PresentationSpace* ps, LONG x, LONG y) { return PatternAt(ps->pattern, x, y); }

}  // namespace os2pm

using namespace os2pm;

extern "C" {

BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps || !pptlPoint) return FALSE;
  *pptlPoint = ps->position;
  return TRUE;
}

// A line from the current position, which moves to its end.
LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint) {
  Drawing d;
  if (!pptlEndPoint || !Begin(hps, &d)) return GPI_ERROR;
  if (d.ps->area.open) {
    d.ps->area.LineTo(d.ps->position, *pptlEndPoint);
    d.ps->position = *pptlEndPoint;
    return GPI_OK;
  }
  Stroke stroke(d);
  stroke.Line(d.ps->position, *pptlEndPoint);
  const RECTL box = stroke.Finish();
  if (!IsEmpty(box)) Touch(d.ps, box);
  d.ps->position = *pptlEndPoint;
  return GPI_OK;
}

// Lines joined end to end from the current position; each pel is drawn once.
LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints) {
  Drawing d;
  if (!Begin(hps, &d)) return GPI_ERROR;
  if (lCount < 0 || (lCount > 0 && !aptlPoints)) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ERROR;
  }
  if (d.ps->area.open) {
    for (LONG i = 0; i < lCount; ++i) d.ps->area.LineTo(i ? aptlPoints[i - 1] : d.ps->position, aptlPoints[i]);
    if (lCount > 0) d.ps->position = aptlPoints[lCount - 1];
    return GPI_OK;
  }
  Stroke stroke(d);
  POINTL from = d.ps->position;
  for (LONG i = 0; i < lCount; ++i) {
    stroke.Line(from, aptlPoints[i], i == 0);
    from = aptlPoints[i];
  }
  const RECTL box = stroke.Finish();
  if (!IsEmpty(box)) Touch(d.ps, box);
  d.ps->position = from;
  return GPI_OK;
}

// A box from the current position to the corner, its corners rounded by ellipses whose full
// axes are lHRound and lVRound; the current position stays.
LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound) {
  Drawing d;
  if (!Begin(hps, &d)) return GPI_ERROR;
  if (!pptlPoint) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ERROR;
  }
  return DrawShape(d, lControl, BoxOutline(Span(d.ps->position, *pptlPoint), lHRound, lVRound));
}

BOOL APIENTRY GpiSetArcParams(HPS hps, PARCPARAMS parcpArcParams) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps || !parcpArcParams) return FALSE;
  ps->arc = *parcpArcParams;
  return TRUE;
}

BOOL APIENTRY GpiQueryArcParams(HPS hps, PARCPARAMS parcpArcParams) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps || !parcpArcParams) return FALSE;
  *parcpArcParams = ps->arc;
  return TRUE;
}

// The whole ellipse of the arc parameters about the current position, which stays.
LONG APIENTRY GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier) {
  Drawing d;
  if (!Begin(hps, &d)) return GPI_ERROR;
  if (fxMultiplier < 0) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ERROR;
  }
  const PointD centre{double(d.ps->position.x), double(d.ps->position.y)};
  std::vector<PointD> outline = ArcPoints(d.ps->arc, centre, FromFixed(fxMultiplier), 0, 360);
  outline.pop_back();  // the first point again
  return DrawShape(d, lControl, outline);
}

// A line from the current position to the start of the arc, and the arc; the current position
// moves to the arc's end.
LONG APIENTRY GpiPartialArc(HPS hps, PPOINTL pptlCenter, FIXED fxMultiplier, FIXED fxStartAngle, FIXED fxSweepAngle) {
  Drawing d;
  if (!Begin(hps, &d)) return GPI_ERROR;
  if (!pptlCenter || fxMultiplier < 0) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ERROR;
  }
  const PointD centre{double(pptlCenter->x), double(pptlCenter->y)};
  const std::vector<PointD> arc =
      ArcPoints(d.ps->arc, centre, FromFixed(fxMultiplier), FromFixed(fxStartAngle), FromFixed(fxSweepAngle));
  if (d.ps->area.open) {
    POINTL from = d.ps->position;
    for (const PointD& p : arc) {
      d.ps->area.LineTo(from, Stroke::Round(p));
      from = Stroke::Round(p);
    }
    d.ps->position = from;
    return GPI_OK;
  }
  Stroke stroke(d);
  stroke.Line(d.ps->position, Stroke::Round(arc.front()));
  for (size_t i = 0; i + 1 < arc.size(); ++i) stroke.Line(Stroke::Round(arc[i]), Stroke::Round(arc[i + 1]), false);
  const RECTL box = stroke.Finish();
  if (!IsEmpty(box)) Touch(d.ps, box);
  d.ps->position = Stroke::Round(arc.back());
  return GPI_OK;
}

// The arc of the circle through the current position and both points, from the first to the
// last through the middle one (a line through them when they lie on one); the current position
// moves to the last.
LONG APIENTRY GpiPointArc(HPS hps, PPOINTL aptlPoints) {
  Drawing d;
  if (!Begin(hps, &d)) return GPI_ERROR;
  if (!aptlPoints) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ERROR;
  }
  const POINTL p0 = d.ps->position, p1 = aptlPoints[0], p2 = aptlPoints[1];
  const double ax = p0.x, ay = p0.y, bx = p1.x, by = p1.y, cx = p2.x, cy = p2.y;
  const double det = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  std::vector<PointD> arc;
  if (std::fabs(det) < 1e-9) {
    arc = {PointD{ax, ay}, PointD{bx, by}, PointD{cx, cy}};
  } else {
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const PointD centre{(a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / det,
                        (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / det};
    const double radius = std::hypot(ax - centre.x, ay - centre.y);
    auto angle = [&](double x, double y) { return std::atan2(y - centre.y, x - centre.x) * 180 / kPi; };
    auto turn = [](double a) { return std::fmod(std::fmod(a, 360) + 360, 360); };
    const double start = angle(ax, ay), through = turn(angle(bx, by) - start), end = turn(angle(cx, cy) - start);
    const double sweep = through <= end ? end : end - 360;
    arc = ArcPoints(ARCPARAMS{1, 1, 0, 0}, centre, radius, start, sweep);
    arc.front() = PointD{ax, ay};
    arc.back() = PointD{cx, cy};
  }
  d.ps->position = p2;
  if (d.ps->area.open) {
    for (size_t i = 1; i < arc.size(); ++i) d.ps->area.LineTo(Stroke::Round(arc[i - 1]), Stroke::Round(arc[i]));
    return GPI_OK;
  }
  Stroke stroke(d);
  stroke.Points(arc, false);
  const RECTL box = stroke.Finish();
  if (!IsEmpty(box)) Touch(d.ps, box);
  return GPI_OK;
}

BOOL APIENTRY GpiBeginArea(HPS hps, ULONG flOptions) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (ps->area.open || (flOptions & ~(BA_BOUNDARY | BA_WINDING | BA_EXCL))) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  ps->area = AreaPath{true, flOptions, {}};
  return TRUE;
}

// Fills the area's figures, and draws their boundary with BA_BOUNDARY; the current position
// stays where the last figure ended.
LONG APIENTRY GpiEndArea(HPS hps) {
  Drawing d;
  if (!Begin(hps, &d)) return GPI_ERROR;
  if (!d.ps->area.open) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ERROR;
  }
  const AreaPath area = std::move(d.ps->area);
  d.ps->area = AreaPath{};
  RECTL box = FillFigures(d, area.figures, (area.options & BA_WINDING) != 0);
  if (area.options & BA_BOUNDARY) {
    Stroke stroke(d);
    for (const auto& figure : area.figures) {
      for (size_t i = 0; i + 1 < figure.size(); ++i) stroke.Line(figure[i], figure[i + 1], i == 0);
      if (figure.size() > 2) stroke.Line(figure.back(), figure.front(), false);
    }
    box = Union(box, stroke.Finish());
  }
  if (!IsEmpty(box)) Touch(d.ps, box);
  return GPI_OK;
}

BOOL APIENTRY GpiSetMarker(HPS hps, LONG lSymbol) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (lSymbol == MARKSYM_DEFAULT) lSymbol = MARKSYM_CROSS;
  if (lSymbol != MARKSYM_BLANK && (lSymbol < MARKSYM_CROSS || lSymbol > MARKSYM_SMALLCIRCLE)) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  ps->marker = lSymbol;
  return TRUE;
}

LONG APIENTRY GpiQueryMarker(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  return ps ? ps->marker : MARKSYM_ERROR;
}

// Markers centred on the points, in the current colour and mix; the current position moves
// to the last point.
LONG APIENTRY GpiPolyMarker(HPS hps, LONG lCount, PPOINTL aptlPoints) {
  Drawing d;
  if (!Begin(hps, &d)) return GPI_ERROR;
  if (lCount < 0 || (lCount > 0 && !aptlPoints)) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ERROR;
  }
  const LONG lineType = d.ps->lineType;
  const FIXED lineWidth = d.ps->lineWidth;
  d.ps->lineType = LINETYPE_SOLID;  // markers are drawn whole, whatever the line attributes
  d.ps->lineWidth = LINEWIDTH_NORMAL;
  Stroke stroke(d);
  for (LONG i = 0; i < lCount; ++i) MarkerPels(d.ps->marker, aptlPoints[i], stroke);
  d.ps->lineType = lineType;
  d.ps->lineWidth = lineWidth;
  const RECTL box = stroke.Finish();
  if (!IsEmpty(box)) Touch(d.ps, box);
  if (lCount > 0) d.ps->position = aptlPoints[lCount - 1];
  return GPI_OK;
}

LONG APIENTRY GpiMarker(HPS hps, PPOINTL pptlPoint) {
  if (!pptlPoint) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ERROR;
  }
  return GpiPolyMarker(hps, 1, pptlPoint);
}

LONG APIENTRY GpiSetPel(HPS hps, PPOINTL pptlPoint) {
  Drawing d;
  if (!pptlPoint || !Begin(hps, &d)) return GPI_ERROR;
  d.Pel(pptlPoint->x, pptlPoint->y, d.fore, d.ps->mix);
  Touch(d.ps, Span(*pptlPoint, *pptlPoint));
  return GPI_OK;
}

// The colour index of the space's table nearest a pel's colour, or its RGB value in RGB mode.
LONG APIENTRY GpiQueryPel(HPS hps, PPOINTL pptlPoint) {
  Drawing d;
  if (!pptlPoint || !Begin(hps, &d)) return CLR_ERROR;
  const uint32_t* pel = PelAt(*d.px, pptlPoint->x, pptlPoint->y);
  if (!pel) return CLR_ERROR;
  return d.ps->colors.NearestIndex(*pel & 0xffffff);
}

// Inverts the colours of a rectangle.
BOOL APIENTRY WinInvertRect(HPS hps, PRECTL prcl) {
  Drawing d;
  if (!prcl || !Begin(hps, &d)) return FALSE;
  Pixels& px = *d.px;
  const RECTL r{std::max<LONG>(prcl->xLeft, 0), std::max<LONG>(prcl->yBottom, 0), std::min(prcl->xRight, px.cx),
                std::min(prcl->yTop, px.cy)};
  for (LONG y = r.yBottom; y < r.yTop; ++y)
    for (LONG x = r.xLeft; x < r.xRight; ++x) px.data[size_t(px.cy - 1 - y) * size_t(px.cx) + size_t(x)] ^= 0x00ffffff;
  if (!IsEmpty(r)) Touch(d.ps, r);
  return TRUE;
}

// Clears the whole space to the reset colour, CLR_BACKGROUND of the default table.
BOOL APIENTRY GpiErase(HPS hps) {
  Drawing d;
  if (!Begin(hps, &d)) return FALSE;
  ULONG reset = 0;
  ColorTable().Rgb(CLR_BACKGROUND, true, &reset);
  std::fill(d.px->data.begin(), d.px->data.end(), PixelOf(reset));
  Touch(d.ps, RECTL{0, 0, d.px->cx, d.px->cy});
  return TRUE;
}

BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (lMixMode == FM_DEFAULT) lMixMode = FM_OVERPAINT;
  if (lMixMode < FM_OR || lMixMode > FM_ONE || lMixMode == 3) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  ps->mix = lMixMode;
  return TRUE;
}

LONG APIENTRY GpiQueryMix(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  return ps ? ps->mix : FM_ERROR;
}

BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  switch (lMixMode) {
    case BM_DEFAULT: ps->backMix = BM_LEAVEALONE; return TRUE;
    case BM_OR:
    case BM_OVERPAINT:
    case BM_XOR:
    case BM_LEAVEALONE: ps->backMix = lMixMode; return TRUE;
    default: GpiError(PMERR_PARAMETER_OUT_OF_RANGE); return FALSE;
  }
}

LONG APIENTRY GpiQueryBackMix(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  return ps ? ps->backMix : BM_ERROR;
}

BOOL APIENTRY GpiSetLineType(HPS hps, LONG lLineType) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (lLineType == LINETYPE_DEFAULT) lLineType = LINETYPE_SOLID;
  if (lLineType < LINETYPE_DOT || lLineType > LINETYPE_ALTERNATE) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  ps->lineType = lLineType;
  ps->lineStep = 0;
  return TRUE;
}

LONG APIENTRY GpiQueryLineType(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  return ps ? ps->lineType : LINETYPE_ERROR;
}

// Cosmetic lines are one pel wide, or two from LINEWIDTH_THICK on.
BOOL APIENTRY GpiSetLineWidth(HPS hps, FIXED fxLineWidth) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (fxLineWidth < 0) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  ps->lineWidth = fxLineWidth == LINEWIDTH_DEFAULT ? LINEWIDTH_NORMAL : fxLineWidth;
  return TRUE;
}

FIXED APIENTRY GpiQueryLineWidth(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  return ps ? ps->lineWidth : LINEWIDTH_ERROR;
}

BOOL APIENTRY GpiSetPattern(HPS hps, LONG lPatternSymbol) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (lPatternSymbol == PATSYM_DEFAULT) lPatternSymbol = PATSYM_SOLID;
  if (lPatternSymbol != PATSYM_BLANK && (lPatternSymbol < PATSYM_DENSE1 || lPatternSymbol > PATSYM_DIAGHATCH)) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  ps->pattern = lPatternSymbol;
  return TRUE;
}

LONG APIENTRY GpiQueryPattern(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  return ps ? ps->pattern : PATSYM_ERROR;
}

BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (!ps->colors.Load(flOptions, lFormat, lStart, lCount, alTable)) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  return TRUE;
}

// The loaded table's RGB values from lStart: how many were given, QLCT_RGB in RGB mode,
// QLCT_NOTLOADED for the default table.
LONG APIENTRY GpiQueryLogColorTable(HPS hps, ULONG, LONG lStart, LONG lCount, PLONG alArray) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps || lStart < 0 || lCount < 0 || (lCount > 0 && !alArray)) return QLCT_ERROR;
  if (ps->colors.RgbMode()) return QLCT_RGB;
  if (!ps->colors.Loaded()) return QLCT_NOTLOADED;
  LONG n = 0;
  for (LONG i = lStart; i <= ps->colors.Last() && n < lCount; ++i, ++n) {
    ULONG rgb = 0;
    ps->colors.Rgb(i, false, &rgb);
    alArray[n] = LONG(rgb);
  }
  return n;
}

LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG, LONG lColorIndex) {
  PresentationSpace* ps = SpaceOrError(hps);
  ULONG rgb = 0;
  if (!ps) return GPI_ALTERROR;
  if (!ps->colors.Rgb(lColorIndex, false, &rgb)) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ALTERROR;
  }
  return LONG(rgb);
}

LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG, LONG lRgbColor) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return GPI_ALTERROR;
  if (lRgbColor < 0 || lRgbColor > 0xffffff) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ALTERROR;
  }
  return ps->colors.NearestIndex(ULONG(lRgbColor));
}

}  // extern "C"
