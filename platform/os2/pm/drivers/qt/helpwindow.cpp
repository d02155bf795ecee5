#include "helpwindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace os2help {
namespace {

const char kUsingHelpHtml[] =
    "<h2>Using help</h2>"
    "<p>The help window shows one topic at a time. Underlined words are links: select one to "
    "read the topic it names.</p>"
    "<ul><li><b>Back</b> returns to the topic you read before.</li>"
    "<li><b>Index</b> lists every topic by its title, in alphabetical order.</li>"
    "<li><b>Contents</b> lists the topics in the order of the library.</li></ul>"
    "<p>Press F1 in a window, on a field or on a highlighted menu item to see its help. The help "
    "window stays open beside the program until you close it (Esc closes it).</p>";

// The window the help is for: the active one, else the first visible window of the program.
QWidget* AnchorWindow(const QWidget* help)
{
  QWidget* active = QApplication::activeWindow();
  if (active && active != help) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != help && w->isVisible() && w->property("os2.hwnd").isValid()) return w;
  return nullptr;
}

}  // namespace

std::unique_ptr<HelpView> HelpView::Create(const HelpLibrary& library, const std::string& title,
                                           PanelWindows windowOfPanel)
{
  return std::make_unique<HelpWindow>(library, QString::fromStdString(title), std::move(windowOfPanel));
}

HelpWindow::HelpWindow(const HelpLibrary& library, const QString& title, PanelWindows windowOfPanel)
    : QWidget(nullptr, Qt::Window), library_(library), windowOfPanel_(std::move(windowOfPanel))
{
  setObjectName("os2.helpwindow");
  setWindowTitle(title);
  setAttribute(Qt::WA_DeleteOnClose, false);

  browser_ = new QTextBrowser(this);
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.scheme() == "panel") ShowPanel(url.path().toInt());
  });

  back_ = new QPushButton(tr("&Back"), this);
  auto* index = new QPushButton(tr("&Index"), this);
  auto* contents = new QPushButton(tr("&Contents"), this);
  back_->setObjectName("help.back");
  index->setObjectName("help.index");
  contents->setObjectName("help.contents");
  connect(back_, &QPushButton::clicked, this, [this] { Back(); });
  connect(index, &QPushButton::clicked, this, [this] { ShowPanel(kIndex); });
  connect(contents, &QPushButton::clicked, this, [this] { ShowPanel(kContents); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back_);
  buttons->addWidget(index);
  buttons->addWidget(contents);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser_);
  layout->addLayout(buttons);
  resize(520, 420);
}

bool HelpWindow::ShowPanel(int res)
{
  if (res > 0 && !library_.Find(res)) return false;
  if (!isVisible()) PlaceOnScreen();
  if (current_ != 0 && current_ != res) history_.push_back(current_);
  Display(res);
  show();
  raise();
  activateWindow();
  return true;
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Closed (not minimized): the next help starts a new history.
void HelpWindow::hideEvent(QHideEvent* event)
{
  if (!event->spontaneous()) {
    history_.clear();
    current_ = 0;
    back_->setEnabled(false);
  }
  QWidget::hideEvent(event);
}

// To the right of the window the help is for, else to its left, else over it; always whole on
// the available part of that window's screen.
void HelpWindow::PlaceOnScreen()
{
  QWidget* anchor = AnchorWindow(this);
  QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins frame = anchor ? QMargins(anchor->geometry().left() - anchor->frameGeometry().left(),
                                           anchor->geometry().top() - anchor->frameGeometry().top(),
                                           anchor->frameGeometry().right() - anchor->geometry().right(),
                                           anchor->frameGeometry().bottom() - anchor->geometry().bottom())
                                : QMargins();
  const QSize inner = size().boundedTo(area.size().shrunkBy(frame));
  resize(inner);
  const QSize outer = inner.grownBy(frame);
  QPoint at = area.topLeft();
  if (anchor) {
    const QRect owner = anchor->frameGeometry();
    if (owner.right() + 1 + outer.width() <= area.right() + 1)
      at = QPoint(owner.right() + 1, owner.top());
    else if (owner.left() - outer.width() >= area.left())
      at = QPoint(owner.left() - outer.width(), owner.top());
    else
      at = owner.topLeft() + QPoint(24, 24);
  }
  at.setX(std::clamp(at.x(), area.left(), area.right() + 1 - outer.width()));
  at.setY(std::clamp(at.y(), area.top(), area.bottom() + 1 - outer.height()));
  move(at);
}

void HelpWindow::Back()
{
  if (history_.empty()) return;
  int res = history_.back();
  history_.pop_back();
  Display(res);
}

void HelpWindow::Display(int res)
{
  current_ = res;
  setProperty("os2.panel", res);
  browser_->setHtml(PanelHtml(res));
  back_->setEnabled(!history_.empty());
}

QString HelpWindow::PanelHtml(int res) const
{
  auto link = [](const HelpPanel& p, const QString& text) {
    return QString("<a href=\"panel:%1\">%2</a>").arg(p.res).arg(text.toHtmlEscaped());
  };
  if (res == kUsingHelp) return kUsingHelpHtml;
  if (res == kIndex || res == kContents) {
    std::vector<const HelpPanel*> panels;
    for (const HelpPanel& p : library_.Panels()) panels.push_back(&p);
    if (res == kIndex) {
      std::stable_sort(panels.begin(), panels.end(), [this](const HelpPanel* a, const HelpPanel* b) {
        return IndexEntry(*a).compare(IndexEntry(*b), Qt::CaseInsensitive) < 0;
      });
      QString html = "<h2>Index</h2><ul>";
      for (const HelpPanel* p : panels) html += "<li>" + link(*p, IndexEntry(*p)) + "</li>";
      return html + "</ul>";
    }
    QString html = "<h2>Contents</h2><ul>";
    for (const HelpPanel* p : panels) html += "<li>" + link(*p, QString::fromStdString(p->title)) + "</li>";
    return html + "</ul>";
  }
  const HelpPanel* panel = library_.Find(res);
  return "<h2>" + QString::fromStdString(panel->title).toHtmlEscaped() + "</h2>" +
         QString::fromStdString(panel->html);
}

QString HelpWindow::IndexEntry(const HelpPanel& panel) const
{
  const QString title = QString::fromStdString(panel.title);
  auto it = windowOfPanel_.find(panel.res);
  if (it == windowOfPanel_.end()) return title;
  return title + " (" + QString::fromStdString(it->second) + ")";
}

}  // namespace os2help
