#include "helpwindow.h"

#include <QHBoxLayout>
#include <QPushButton>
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
    "window stays open beside the program until you close it.</p>";

}  // namespace

std::unique_ptr<HelpView> HelpView::Create(const HelpLibrary& library, const std::string& title)
{
  return std::make_unique<HelpWindow>(library, QString::fromStdString(title));
}

HelpWindow::HelpWindow(const HelpLibrary& library, const QString& title)
    : QWidget(nullptr, Qt::Window), library_(library)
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
  if (current_ != 0 && current_ != res) history_.push_back(current_);
  Display(res);
  show();
  raise();
  activateWindow();
  return true;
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
  auto link = [](const HelpPanel& p) {
    return QString("<a href=\"panel:%1\">%2</a>").arg(p.res).arg(QString::fromStdString(p.title).toHtmlEscaped());
  };
  if (res == kUsingHelp) return kUsingHelpHtml;
  if (res == kIndex || res == kContents) {
    std::vector<const HelpPanel*> panels;
    for (const HelpPanel& p : library_.Panels()) panels.push_back(&p);
    if (res == kIndex)
      std::stable_sort(panels.begin(), panels.end(), [](const HelpPanel* a, const HelpPanel* b) {
        return QString::fromStdString(a->title).compare(QString::fromStdString(b->title), Qt::CaseInsensitive) < 0;
      });
    QString html = res == kIndex ? "<h2>Index</h2><ul>" : "<h2>Contents</h2><ul>";
    for (const HelpPanel* p : panels) html += "<li>" + link(*p) + "</li>";
    return html + "</ul>";
  }
  const HelpPanel* panel = library_.Find(res);
  return "<h2>" + QString::fromStdString(panel->title).toHtmlEscaped() + "</h2>" +
         QString::fromStdString(panel->html);
}

}  // namespace os2help
