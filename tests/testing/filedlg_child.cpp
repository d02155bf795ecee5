// A process of its own for one file dialog, so that it starts with the HOME and XDG_CONFIG_HOME
// its test gives it: opens WinFileDlg on argv[1] (a drive-letter pattern), browses to the native
// folder argv[3] and back, picks the native file argv[2], and prints the view it opened with.
// Exit code 0 when the file came back.
#include <QApplication>
#include <QFileDialog>

#include <cstdio>
#include <cstring>
#include <string>

#include <os2test.h>
#include "testdlg.h"

namespace {

QFileDialog* OpenDialog()
{
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 4) return 2;
  testdlg::Session();
  FILEDLG fild;
  std::memset(&fild, 0, sizeof fild);
  fild.cbSize = sizeof fild;
  fild.fl = FDS_CENTER | FDS_OPEN_DIALOG;
  std::snprintf(fild.szFullFile, sizeof fild.szFullFile, "%s", argv[1]);
  bool picked = false;
  os2test::RunScript(
      [&] {
        if (!os2test::WaitForFileDialog()) return;
        os2test::OnGui([&] {
          QFileDialog* dialog = OpenDialog();
          std::printf("view=%s history=%s\n", dialog->viewMode() == QFileDialog::Detail ? "detail" : "list",
                      dialog->history().join(QLatin1Char(' ')).toLocal8Bit().constData());
          const QString start = dialog->directory().absolutePath();
          dialog->setDirectory(QString::fromLocal8Bit(argv[3]));
          dialog->setDirectory(start);
        });
        picked = os2test::AnswerFileDialog(argv[2]);
      },
      [&] { WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fild); });
  std::printf("chosen=%s\n", fild.szFullFile);
  return picked && fild.lReturn == DID_OK ? 0 : 1;
}
