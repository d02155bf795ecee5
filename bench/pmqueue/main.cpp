// Posts N progress messages as fast as possible from a worker thread to a dialog that, for each one,
// sets a number and redraws a bar (the job dialogs' load), first through the window services' queue
// into a dialog from a template, then through QCoreApplication::postEvent into a plain Qt dialog of
// the same make. Prints messages per second, the queue's peak length and the process's peak memory
// for both, and the ratios.
//
// Each measurement runs in a process of its own; medians of the repeats are compared.
// Usage: bench_pmqueue [messages [repeats]]   (default 1000000 and 3; offscreen unless a display is set)
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <os2.h>
#include <os2res.h>
#include "pmqueue.h"
#include <pmwin.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr ULONG kDialogId = 4000;
constexpr USHORT kNumberId = 119, kPercentId = 120, kBarId = 115;
// Application messages start at WM_USER; the dialog procedure passes every other number on to
// WinDefDlgProc, apart from WM_INITDLG.
constexpr ULONG WM_BENCH_PROGRESS = WM_USER + 1;

// The same controls as a job dialog's progress line (dialog units).
const DLGITEMDEF kItems[] = {
    {USHORT(kDialogId), WC_FRAME, "Progress", FS_DLGBORDER | WS_VISIBLE, 20, 20, 176, 60,
     FCF_TITLEBAR | FCF_SYSMENU, 0, nullptr},
    {kNumberId, WC_STATIC, "", SS_TEXT | DT_RIGHT | WS_VISIBLE, 11, 40, 20, 8, 0, 0, nullptr},
    {kPercentId, WC_STATIC, "%", SS_TEXT | DT_LEFT | WS_VISIBLE, 32, 40, 10, 8, 0, 0, nullptr},
    {kBarId, WC_STATIC, "", SS_TEXT | WS_GROUP | WS_VISIBLE, 11, 27, 154, 10, 0, 0, nullptr},
};
const DLGTEMPLATEDEF kTemplate = {0, 0, ULONG(std::size(kItems)), kItems};
const RESOURCEDEF kResources[] = {{RT_DIALOG, kDialogId, &kTemplate}};

// Shared by the posting worker and the dialog's thread. The worker writes posted and peakBacklog,
// the dialog's thread writes handled, and the plain fields belong to the dialog's thread, except
// count, which is set before the worker starts. Relaxed atomics are enough because the counters
// guard no other data.
struct Run {
  ULONG count = 0;
  std::atomic<ULONG> posted{0}, handled{0};
  std::atomic<ULONG> peakBacklog{0};
  ULONG expected = 0;  // next sequence number the dialog should see
  ULONG outOfOrder = 0;
  Clock::time_point start, end;
  std::thread worker;
};
// Lets ProgressDlgProc find its run; set before the dialog is created, since WM_INITDLG already
// uses it.
Run* g_run = nullptr;

// Counts the message itself, so the last one gives 100: of 1000000, seq 499999 gives 500000 * 100
// / 1000000 = 50. The product is taken in 64 bits, and seq + 1 cannot wrap because seq is below
// count.
ULONG Percent(ULONG seq, ULONG count) { return ULONG(uint64_t(seq + 1) * 100 / count); }

// Called by the worker alone, after each post, so a plain load and store keep the maximum. A
// message is counted in posted before it is posted, so handled never exceeds posted and the
// unsigned difference cannot wrap.
void NoteBacklog(Run& run) {
  const ULONG backlog = run.posted.load(std::memory_order_relaxed) - run.handled.load(std::memory_order_relaxed);
  if (backlog > run.peakBacklog.load(std::memory_order_relaxed)) run.peakBacklog.store(backlog, std::memory_order_relaxed);
}

// Peak resident memory since the last reset.
long PeakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // atol skips the blanks after the six characters of the label and stops at the unit. Without
  // such a line the result is -1.
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}
// Writing 5 to clear_refs makes the kernel set VmHWM back to the current resident size. The
// temporary stream is flushed and closed at the end of the statement, so the reset has been asked
// for when this returns.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// ---- through the window services ----

void DrawBar(HWND hwndDlg, ULONG p) {
  HWND bar = WinWindowFromID(hwndDlg, kBarId);
  RECTL rect;
  WinQueryWindowRect(bar, &rect);
  const double scale = (rect.xRight - 1) / 100.0;
  // Taken from the full width, before the rectangle shrinks by the border: with xRight 201 the
  // scale is 2, so 50 percent ends at 100 and 100 percent at 200, which is also the inner right
  // edge after the inflate.
  const LONG edge = LONG(double(p) * scale);
  HPS hps = WinGetPS(bar);
  WinDrawBorder(hps, &rect, 1, 1, SYSCLR_BUTTONDARK, SYSCLR_BUTTONMIDDLE, DB_RAISED);
  WinInflateRect(0, &rect, -1, -1);
  rect.xRight = edge;
  WinFillRect(hps, &rect, SYSCLR_ACTIVETITLE);
  WinReleasePS(hps);
}

// WM_INITDLG starts the clock and the worker, each progress message checks its number and redraws,
// and the one that brings handled up to count stops the clock and dismisses the dialog, which lets
// WinDlgBox return.
MRESULT EXPENTRY ProgressDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Run& run = *g_run;
  switch (msg) {
    case WM_INITDLG:
      run.start = Clock::now();
      run.worker = std::thread([&run, hwnd] {
        for (ULONG i = 0; i < run.count; ++i) {
          run.posted.fetch_add(1, std::memory_order_relaxed);
          if (!WinPostMsg(hwnd, WM_BENCH_PROGRESS, MPARAM(uintptr_t(i)), MPARAM(0))) {
            std::fprintf(stderr, "WinPostMsg failed at message %lu\n", (unsigned long)i);
            std::exit(2);
          }
          NoteBacklog(run);
        }
      });
      return MRESULT(FALSE);
    case WM_BENCH_PROGRESS: {
      const ULONG seq = ULONG(uintptr_t(mp1));
      if (seq != run.expected) ++run.outOfOrder;
      // Resumes from the number just seen, so one gap counts once: 0, 1, 3, 4 adds one, not two.
      run.expected = seq + 1;
      run.handled.fetch_add(1, std::memory_order_relaxed);
      const ULONG p = Percent(seq, run.count);
      WinSetDlgItemShort(hwnd, kNumberId, USHORT(p), FALSE);
      DrawBar(hwnd, p);
      if (run.handled.load(std::memory_order_relaxed) == run.count) {
        run.end = Clock::now();
        WinDismissDlg(hwnd, DID_OK);
      }
      return MRESULT(0);
    }
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void RunThroughWindowServices(Run& run) {
  g_run = &run;
  os2pmq::ResetPeakPendingCount();
  WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ProgressDlgProc, NULLHANDLE, kDialogId, nullptr);
  // The dialog can close while the worker is still in its last NoteBacklog. A std::thread
  // destroyed without a join would terminate the process.
  run.worker.join();
}

// ---- through Qt's own event queue ----

class ProgressEvent final : public QEvent {
 public:
  // QObject::event hands types from QEvent::User upwards to customEvent, where the dialog picks
  // this one out.
  static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 1);
  explicit ProgressEvent(ULONG seq) : QEvent(kType), seq(seq) {}
  ULONG seq;
};

class Bar final : public QWidget {
 public:
  explicit Bar(QWidget* parent) : QWidget(parent) {}
  void Draw(ULONG p) {
    // The image is made on the first draw and again only after a size change; each draw repaints
    // the whole background, so no old pixels remain.
    if (image_.size() != size()) image_ = QImage(size(), QImage::Format_RGB32);
    QPainter painter(&image_);
    const QRect r = rect();
    painter.fillRect(r, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    const int edge = int(double(p) * ((width() - 1) / 100.0));
    // The fill starts at column 1, inside the frame: at width 308, 50 percent gives edge 153 and
    // 152 filled columns. At 0 percent the width would be -1, hence the clamp.
    painter.fillRect(QRect(1, 1, std::max(0, edge - 1), height() - 2), palette().color(QPalette::Highlight));
    // Only schedules a repaint; Qt may merge several into one paintEvent, which copies the latest
    // image.
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

 private:
  QImage image_;
};

class QtProgressDialog final : public QDialog {
 public:
  explicit QtProgressDialog(Run& run) : run_(run) {
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(360, 130);
    // Fixed geometry as the PM controls have, so a text change posts no layout request.
    number_ = new QLabel(this);
    number_->setAlignment(Qt::AlignRight);
    number_->setGeometry(22, 40, 40, 16);
    number_->setFixedSize(40, 16);
    auto* percent = new QLabel(QStringLiteral("%"), this);
    percent->setGeometry(64, 40, 20, 16);
    percent->setFixedSize(20, 16);
    bar_ = new Bar(this);
    bar_->setGeometry(22, 70, 308, 20);
    bar_->setFixedSize(308, 20);
  }

 protected:
  void customEvent(QEvent* event) override {
    if (event->type() != ProgressEvent::kType) return;
    const ULONG seq = static_cast<ProgressEvent*>(event)->seq;
    if (seq != run_.expected) ++run_.outOfOrder;
    run_.expected = seq + 1;
    run_.handled.fetch_add(1, std::memory_order_relaxed);
    const ULONG p = Percent(seq, run_.count);
    number_->setText(QString::number(p));
    bar_->Draw(p);
    if (run_.handled.load(std::memory_order_relaxed) == run_.count) {
      run_.end = Clock::now();
      // Emits finished, which RunThroughQt has connected to the loop's quit.
      done(QDialog::Accepted);
    }
  }

 private:
  Run& run_;
  QLabel* number_;
  Bar* bar_;
};

void RunThroughQt(Run& run) {
  QtProgressDialog dialog(run);
  dialog.show();
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  run.start = Clock::now();
  // Events posted before exec() starts wait in the queue, as the dialog lives on this thread.
  // postEvent takes ownership of each event and deletes it after delivery, so this load costs a
  // heap allocation per message.
  run.worker = std::thread([&run, &dialog] {
    for (ULONG i = 0; i < run.count; ++i) {
      run.posted.fetch_add(1, std::memory_order_relaxed);
      QCoreApplication::postEvent(&dialog, new ProgressEvent(i));
      NoteBacklog(run);
    }
  });
  loop.exec();
  run.worker.join();
}

// Crosses the pipe from child to parent as raw bytes, so it must stay trivially copyable: no
// strings, vectors or pointers.
struct Figures {
  double perSecond = 0;
  ULONG peakBacklog = 0;
  long peakRssKiB = 0;
  long rssGrowthKiB = 0;
  ULONG delivered = 0;
  ULONG outOfOrder = 0;
  ULONG channelPeak = 0;  // the window services' own count of queued messages
};

long RssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// One measurement in a fresh process, so that neither load inherits the other's heap.
Figures Measure(bool windowServices, ULONG count) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(2);
  // The parent never initialises the window services or Qt itself, so each child sets them up from
  // the start.
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    HAB hab = WinInitialize(0);
    if (!hab) _exit(3);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    LxRegisterResources(NULLHANDLE, kResources, ULONG(std::size(kResources)));
    Run run;
    run.count = count;
    // Comes after the set-up and before the base reading, so that the peak and the growth cover
    // the run and not the initialisation, which is the same for both loads.
    ResetPeakRss();
    const long base = RssKiB();
    if (windowServices)
      RunThroughWindowServices(run);
    else
      RunThroughQt(run);
    Figures f;
    f.perSecond = count / std::chrono::duration<double>(run.end - run.start).count();
    f.peakBacklog = run.peakBacklog.load();
    f.peakRssKiB = PeakRssKiB();
    f.rssGrowthKiB = f.peakRssKiB - base;
    f.delivered = run.handled.load();
    f.outOfOrder = run.outOfOrder;
    if (windowServices) f.channelPeak = ULONG(os2pmq::PeakPendingCount());
    if (write(fds[1], &f, sizeof f) != ssize_t(sizeof f)) _exit(4);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // Skips the exit handlers and the stdio flush; otherwise heading text still buffered at the
    // fork would be printed again by each child.
    _exit(0);
  }
  // With the parent's copy of the write end closed, read returns 0 when a child dies without
  // writing, instead of blocking.
  close(fds[1]);
  Figures f;
  const bool ok = child > 0 && read(fds[0], &f, sizeof f) == ssize_t(sizeof f);
  close(fds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  if (!ok) {
    std::fprintf(stderr, "measurement process failed (status %d)\n", status);
    std::exit(2);
  }
  return f;
}

template <class T>
T Median(std::vector<T> v) {
  // With an even number of values this takes the upper of the middle two: 1, 2, 3, 4 gives 3. The
  // vector must not be empty, which main ensures by refusing repeats below 1.
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Print(const char* name, const std::vector<Figures>& runs) {
  for (const Figures& f : runs) {
    std::printf("  %-16s %10.0f msg/s  peak queue %8lu  peak RSS %7ld KiB (+%ld during the run)  delivered %lu, "
                "out of order %lu",
                name, f.perSecond, (unsigned long)f.peakBacklog, f.peakRssKiB, f.rssGrowthKiB,
                (unsigned long)f.delivered, (unsigned long)f.outOfOrder);
    // Stays 0 for Qt runs, which leaves the note out.
    if (f.channelPeak) std::printf("  (queue's own peak %lu)", (unsigned long)f.channelPeak);
    std::printf("\n");
  }
}

}  // namespace

// Exits with 0 when every run was complete and in order, 1 when one was not, and 2 for bad
// arguments or a failed measurement.
int main(int argc, char** argv) {
  const ULONG count = argc > 1 ? ULONG(std::strtoul(argv[1], nullptr, 10)) : 1000000UL;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
  // Text that is no number converts to 0, so it ends here too.
  if (count == 0 || repeats <= 0) {
    std::fprintf(stderr, "usage: %s [messages [repeats]]\n", argv[0]);
    return 2;
  }
  // Must precede the first Measure, as the children inherit the environment at the fork.
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::printf("%lu progress messages posted by a worker thread as fast as it can, %d runs each\n",
              (unsigned long)count, repeats);

  std::vector<Figures> pm, qt;
  // The two loads alternate, so a slow change in the machine's load falls on both.
  for (int i = 0; i < repeats; ++i) {
    pm.push_back(Measure(true, count));
    qt.push_back(Measure(false, count));
  }
  Print("window services", pm);
  Print("Qt postEvent", qt);

  // Each field has its own median, so the figures on one line may come from different runs.
  const auto median = [](const std::vector<Figures>& runs, auto field) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(double(field(f)));
    return Median(v);
  };
  const auto rate = [](const Figures& f) { return f.perSecond; };
  const auto backlog = [](const Figures& f) { return f.peakBacklog; };
  const auto peak = [](const Figures& f) { return f.peakRssKiB; };
  const auto growth = [](const Figures& f) { return f.rssGrowthKiB; };
  std::printf("median  window services: %.0f msg/s, peak queue %.0f, peak RSS %.0f KiB (+%.0f)\n", median(pm, rate),
              median(pm, backlog), median(pm, peak), median(pm, growth));
  std::printf("median  Qt postEvent:     %.0f msg/s, peak queue %.0f, peak RSS %.0f KiB (+%.0f)\n", median(qt, rate),
              median(qt, backlog), median(qt, peak), median(qt, growth));
  std::printf("ratio window services / Qt postEvent (medians): throughput %.2f, peak RSS %.2f, RSS growth %.2f\n",
              median(pm, rate) / median(qt, rate), median(pm, peak) / median(qt, peak),
              median(pm, growth) / std::max(1.0, median(qt, growth)));

  bool lossless = true;
  for (const auto* runs : {&pm, &qt})
    for (const Figures& f : *runs) lossless = lossless && f.delivered == count && f.outOfOrder == 0;
  std::printf(lossless ? "every message delivered, in order\n" : "MESSAGES LOST OR REORDERED\n");
  return lossless ? 0 : 1;
}
