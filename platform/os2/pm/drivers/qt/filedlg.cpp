// The file dialog: Qt's own (non-native) file dialog, answering in drive-letter form.
//
// The initial name in szFullFile may carry a directory and a pattern ("C:\dir\*.txt", "*") or a
// file name. The chosen file comes back through LxPathFromNative; a file whose drive-letter form
// does not fit szFullFile cannot be chosen (the dialog says so and stays open), so the caller's
// buffer is never overrun and never holds a cut name.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QWindow>

#include <cstring>
#include <string>

#include "bseerr.h"
#include "os2lx.h"
#include "pmcore.h"
#include "qtdriver.h"
#include "pmqueue.h"
#include "pmstddlg.h"
#include "pmwin.h"

namespace {

bool ToNative(const std::string& os2Name, QString* native) {
  char buffer[4096];
  if (LxPathToNative(os2Name.c_str(), buffer, sizeof buffer) != NO_ERROR) return false;
  *native = QFile::decodeName(buffer);
  return true;
}

APIRET FromNative(const QString& native, char* out, ULONG cbOut) {
  char os2Name[4096];
  const APIRET rc = LxPathFromNative(QFile::encodeName(native).constData(), os2Name, sizeof os2Name);
  if (rc == ERROR_BUFFER_OVERFLOW) return ERROR_FILENAME_EXCED_RANGE;
  if (rc != NO_ERROR) return rc;
  const size_t length = std::strlen(os2Name);
  if (length >= cbOut) return ERROR_FILENAME_EXCED_RANGE;
  std::memcpy(out, os2Name, length + 1);
  return NO_ERROR;
}

QList<QUrl> DriveRoots() {
  QList<QUrl> roots;
  for (ULONG drive = 1; drive <= 26; ++drive) {
    char root[4096];
    if (LxQueryDriveRoot(drive, root, sizeof root) == NO_ERROR) roots.append(QUrl::fromLocalFile(QFile::decodeName(root)));
  }
  return roots;
}

struct InitialName {
  QString directory;  // native
  QString pattern;    // "*.txt"; empty for all files
  QString file;       // a name to preselect
};

InitialName SplitInitialName(const char* fullFile) {
  const std::string full(fullFile, strnlen(fullFile, CCHMAXPATH));
  std::string dir, last;
  const size_t cut = full.find_last_of("\\/");
  if (cut != std::string::npos) {
    dir = full.substr(0, cut + 1);
    last = full.substr(cut + 1);
  } else if (full.size() >= 2 && full[1] == ':') {
    dir = full.substr(0, 2);
    last = full.substr(2);
  } else {
    last = full;
  }
  // "X:\dir\" names the directory; keep the separator only for a root ("\" or "X:\").
  const bool isRoot = dir == "\\" || dir == "/" || (dir.size() == 3 && dir[1] == ':');
  if (dir.size() > 1 && !isRoot) dir.pop_back();

  InitialName initial;
  if (!ToNative(dir.empty() ? std::string(".") : dir, &initial.directory) || !QFileInfo(initial.directory).isDir())
    initial.directory = QDir::currentPath();
  const QString name = QString::fromUtf8(last.c_str());
  if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))
    initial.pattern = name == QLatin1String("*") || name == QLatin1String("*.*") ? QString() : name;
  else
    initial.file = name;
  return initial;
}

QString MnemonicFromPm(const char* text) { return QString::fromUtf8(text).replace(QLatin1Char('~'), QLatin1Char('&')); }

class PickerDialog final : public QFileDialog {
 public:
  PickerDialog() : QFileDialog(nullptr) {}

  // The drive-letter form of the chosen file, set when the dialog was accepted.
  const std::string& chosen() const { return chosen_; }
  bool answered() const { return answered_; }
  bool accepted() const { return accepted_; }

  void done(int r) override {
    if (r == QDialog::Accepted) {
      const QStringList files = selectedFiles();
      char os2Name[CCHMAXPATH];
      const APIRET rc = files.isEmpty() ? ERROR_FILE_NOT_FOUND
                                        : FromNative(QFileInfo(files.first()).absoluteFilePath(), os2Name, sizeof os2Name);
      if (rc != NO_ERROR) {
        const char* text = rc == ERROR_FILENAME_EXCED_RANGE
                               ? "The full name of this file is too long. Choose a file with a shorter name."
                               : "This file is not on any drive. Choose a file on a drive.";
        WinMessageBox(HWND_DESKTOP, NULLHANDLE, text, windowTitle().toUtf8().constData(), 0, MB_OK | MB_ERROR);
        return;
      }
      chosen_ = os2Name;
      accepted_ = true;
    }
    answered_ = true;
    QFileDialog::done(r);
  }

 private:
  std::string chosen_;
  bool answered_ = false;
  bool accepted_ = false;
};

void Place(QWidget* dialog, QWidget* owner, const FILEDLG& fild) {
  dialog->adjustSize();
  QScreen* screen = QGuiApplication::primaryScreen();
  // Wide and tall enough to read the names, sizes and dates of the detail view.
  if (screen) {
    const QSize room = screen->availableGeometry().size() * 9 / 10;
    const QFontMetrics fm = dialog->fontMetrics();
    dialog->resize(dialog->size().expandedTo(QSize(fm.averageCharWidth() * 110, fm.height() * 30)).boundedTo(room));
  }
  if (fild.fl & FDS_CENTER) {
    const QRect area = owner && owner->isVisible() ? owner->window()->frameGeometry()
                       : screen                    ? screen->availableGeometry()
                                                   : QRect();
    if (area.isValid()) dialog->move(area.center() - dialog->rect().center());
  } else if (screen) {
    // PM coordinates: origin at the lower left of the screen.
    dialog->move(fild.x, screen->geometry().height() - fild.y - dialog->height());
  }
}

}  // namespace

namespace os2pm::qt {

// Qt's file dialog keeps what was browsed in the user's "QtProject" settings and starts where it
// was last time. While this one lives, the settings go to a directory that cannot be made, so
// nothing is read and nothing is recorded on disk.
class NoRecordedSettings {
 public:
  NoRecordedSettings() {
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/tarnvel-no-settings"));
  }
  ~NoRecordedSettings() {
    const QString usual = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, usual);
  }
  NoRecordedSettings(const NoRecordedSettings&) = delete;
  NoRecordedSettings& operator=(const NoRecordedSettings&) = delete;
};

HWND FileDialog(HWND hwndOwner, PFILEDLG pfild) {
  const NoRecordedSettings noSettings;
  if (pfild->fl & FDS_MULTIPLESEL) pfild->ulFQFCount = 0;

  const bool saveAs = pfild->fl & FDS_SAVEAS_DIALOG;
  const InitialName initial = SplitInitialName(pfild->szFullFile);
  QWidget* owner = hwndOwner ? os2pm::WidgetFromHwnd(hwndOwner) : nullptr;

  // No Qt parent: the owner is disabled while the dialog is open (see the message box).
  QPointer<PickerDialog> dialog = new PickerDialog;
  dialog->setObjectName(QStringLiteral("os2.filedlg"));
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setOption(QFileDialog::DontConfirmOverwrite, true);  // the caller decides about existing files
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setAcceptMode(saveAs ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(saveAs ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setWindowTitle(pfild->pszTitle ? QString::fromUtf8(pfild->pszTitle)
                                         : saveAs ? QStringLiteral("Save As") : QStringLiteral("Open"));
  if (pfild->pszOKButton) dialog->setLabelText(QFileDialog::Accept, MnemonicFromPm(pfild->pszOKButton));
  dialog->setSidebarUrls(DriveRoots());
  dialog->setDirectory(initial.directory);
  if (!initial.pattern.isEmpty()) dialog->setNameFilters({initial.pattern, QStringLiteral("*")});
  if (!initial.file.isEmpty()) dialog->selectFile(initial.file);

  if (pfild->fl & FDS_HELPBUTTON) {
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
      QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
      help->setText(QStringLiteral("&Help"));
      help->setObjectName(QStringLiteral("os2.filedlg.help"));
      QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog, [hwndOwner] {
        if (hwndOwner) WinSendMsg(hwndOwner, WM_HELP, MPARAM(0), MPARAM(uintptr_t(CMDSRC_FILEDLG)));
      });
    }
  }

  // A handle of its own while it is open, so that it can be told apart and looked at.
  const HWND hwnd = os2pmq::RegisterWindow();
  dialog->setProperty("os2.hwnd", uint(hwnd));
  dialog->setProperty("os2.owner", uint(hwndOwner));

  Place(dialog, owner, *pfild);
  os2pm::ModalOwnerLock ownerLock(hwndOwner);
  dialog->winId();
  if (owner && owner->window()->windowHandle())
    dialog->windowHandle()->setTransientParent(owner->window()->windowHandle());
  dialog->show();
  dialog->activateWindow();

  os2pm::RunModalLoop([&dialog] { return !dialog || dialog->answered() || !dialog->isVisible(); });

  const bool accepted = dialog && dialog->accepted();
  if (accepted) {
    const std::string& chosen = dialog->chosen();
    std::memcpy(pfild->szFullFile, chosen.c_str(), chosen.size() + 1);  // fits: checked in done()
  }
  pfild->lReturn = accepted ? DID_OK : DID_CANCEL;
  pfild->lSRC = FDS_SUCCESSFUL;
  delete dialog.data();
  os2pmq::UnregisterWindow(hwnd);
  return hwnd;
}

}  // namespace os2pm::qt
