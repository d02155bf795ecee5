// A Qt generic plugin for tests of the real program as a process. Loaded through
// QT_QPA_GENERIC_PLUGINS=tarnvelprobe (with QT_PLUGIN_PATH naming its folder), it prints
// "window up: <title>" on standard output when the first top-level window is exposed and
// then closes that window, so the program ends as if its user had closed it.
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

class WindowProbe : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* window = qobject_cast<QWindow*>(object);
    if (!reported_ && event->type() == QEvent::Expose && window && window->isTopLevel() && window->isExposed()) {
      reported_ = true;
      std::printf("window up: %s\n", qPrintable(window->title()));
      std::fflush(stdout);
      QTimer::singleShot(0, window, [window] { window->close(); });
    }
    return false;
  }

 private:
  bool reported_ = false;
};

}  // namespace

class WindowProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_probe.json")

 public:
  QObject* create(const QString& key, const QString&) override {
    if (key.compare(QStringLiteral("tarnvelprobe"), Qt::CaseInsensitive) != 0) return nullptr;
    auto* probe = new WindowProbe;
    QCoreApplication::instance()->installEventFilter(probe);
    return probe;
  }
};

#include "window_probe.moc"
