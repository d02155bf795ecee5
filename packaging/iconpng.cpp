/* Writes the padlock of icon 1 as PNG files for the desktop:
 * tarnvel_iconpng <hicolor-dir> <size>...  ->  <hicolor-dir>/<size>x<size>/apps/tarnvel.png */
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "icon.h"

// Handles the sizes one after another, checking, drawing and saving each before it looks at the
// next, so a bad size or a failed write ends the run with the earlier files already written.
int main(int argc, char** argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <hicolor-dir> <size>...\n", argv[0]);
    return 2;
  }
  for (int i = 2; i < argc; i++) {
    int size = std::atoi(argv[i]);
    // Text without leading digits becomes 0 in atoi and is refused here, while "48x" passes as 48.
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[i]);
      return 2;
    }
    std::vector<ULONG> pixels(size_t(size) * size);
    IconDraw(ULONG(size), pixels.data());
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; y++)
      for (int x = 0; x < size; x++)
        image.setPixel(x, y, pixels[size_t(y) * size + x]);
    // One arg call fills both %2 marks, so 48 gives 48x48/apps.
    QString dir = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    QString file = dir + "/tarnvel.png";
    // mkpath also succeeds when the directory already exists, so a repeated run passes.
    if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
      return 1;
    }
  }
  return 0;
}
