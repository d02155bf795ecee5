// The scalable desktop icon is the padlock of icon 1: rendered at the sizes of the PNG icons it
// matches the drawing the PNG files and the program's own icon come from.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <string>
#include <vector>

#include "icon.h"

namespace {

struct Difference {
  double mean = 0;  // per channel, 0..255
  int worst = 0;
};

Difference Compare(const QImage& svg, const std::vector<ULONG>& drawn, int size) {
  Difference d;
  double sum = 0;
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      QRgb a = svg.pixel(x, y);
      ULONG b = drawn[size_t(y) * size + x];
      // Compared premultiplied, so the colour of an almost transparent edge pixel does not count.
      int alphaA = qAlpha(a), alphaB = int(b >> 24);
      int channels[4][2] = {{alphaA, alphaB},
                            {qRed(a) * alphaA / 255, int((b >> 16) & 0xFF) * alphaB / 255},
                            {qGreen(a) * alphaA / 255, int((b >> 8) & 0xFF) * alphaB / 255},
                            {qBlue(a) * alphaA / 255, int(b & 0xFF) * alphaB / 255}};
      for (auto& c : channels) {
        int diff = std::abs(c[0] - c[1]);
        sum += diff;
        d.worst = std::max(d.worst, diff);
      }
    }
  d.mean = sum / (4.0 * size * size);
  return d;
}

}  // namespace

TEST(Icon, TheScalableIconIsThePadlockOfIconOne) {
  int argc = 1;
  char name[] = "package_icon_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  QSvgRenderer renderer(QString::fromStdString(std::string(std::getenv("TARNVEL_SOURCE_DIR")) + "/packaging/tarnvel.svg"));
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 32, 32));
  for (int size : {32, 48, 128}) {
    SCOPED_TRACE(size);
    QImage svg(size, size, QImage::Format_ARGB32);
    svg.fill(Qt::transparent);
    QPainter painter(&svg);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    std::vector<ULONG> drawn(size_t(size) * size);
    IconDraw(ULONG(size), drawn.data());
    Difference d = Compare(svg, drawn, size);
    // Edges are sampled differently (4x4 points against coverage); shapes and colours must agree.
    // Today: mean 0.6 and worst 43 at 32 pixels; a keyhole one unit off gives worst 168, a body
    // colour off by 0x20 in green a mean of 1.6.
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LT(d.worst, 64);
  }
}
