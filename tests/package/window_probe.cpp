// A Qt generic plugin for tests of the real program as a process. Loaded through
// QT_QPA_GENERIC_PLUGINS=tarnvelprobe (with QT_PLUGIN_PATH naming its folder), it prints
// "window up: <title> [<object name>]" on standard output when the first top-level window is
// exposed and then closes it, so the program ends as if its user had closed it.
// With TARNVEL_PROBE_F1=1 it first presses F1 in that window, reports the next window that comes
// up (the help window, or a message box) and closes that one before the first.
#include <QApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString WidgetName(QWindow* window) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == window) return w->objectName();
  return {};
}

void Close(QWindow* window) { QTimer::singleShot(0, window, [window] { window->close(); }); }

class WindowProbe : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* window = qobject_cast<QWindow*>(object);
    if (event->type() != QEvent::Expose || !window || !window->isTopLevel() || !window->isExposed() ||
        window == first_ || done_)
      return false;
    std::printf("window up: %s [%s]\n", qPrintable(window->title()), qPrintable(WidgetName(window)));
    std::fflush(stdout);
    if (!first_ && askForHelp_) {
      first_ = window;
      QTimer::singleShot(0, window, [window] {
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier));
      });
      return false;
    }
    done_ = true;
    Close(window);
    if (first_) Close(first_);
    return false;
  }

 private:
  const bool askForHelp_ = std::getenv("TARNVEL_PROBE_F1") && std::strcmp(std::getenv("TARNVEL_PROBE_F1"), "1") == 0;
  QPointer<QWindow> first_;
  bool done_ = false;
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
