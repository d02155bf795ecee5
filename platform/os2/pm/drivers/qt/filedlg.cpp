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
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QThread>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <cstring>
#include <string>

#include <bseerr.h>
#include <os2lx.h>
#include "pmcore.h"
#include "qtdriver.h"
#include "pmqueue.h"
#include <pmstddlg.h>
#include <pmwin.h>

namespace {

bool ToNative(const std::string& os2Name, QString* native) {
  char buffer[4096];
  if (LxPathToNative(os2Name.c_str(), buffer, sizeof buffer) != NO_ERROR) return false;
  *native = QFile::decodeName(buffer);
  return true;
}

QList<QUrl> DriveRoots() {
  QList<QUrl> roots;
  for (ULONG drive = 1; drive <= 26; ++drive) {
    char root[4096];
    if (LxQueryDriveRoot(drive, root, sizeof root) == NO_ERROR) roots.append(QUrl::fromLocalFile(QFile::decodeName(root)));
  }
  return roots;
}

// The directory itself, or for one that is gone the nearest one above it; empty for none.
QString NearestDirectory(const QString& native) {
  QString path = QDir::cleanPath(QDir(native).absolutePath());
  while (!QFileInfo(path).isDir()) {
    const QString up = QFileInfo(path).path();
    if (up == path) return {};
    path = up;
  }
  return path;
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
  QString native;
  if (ToNative(dir.empty() ? std::string(".") : dir, &native)) initial.directory = NearestDirectory(native);
  if (initial.directory.isEmpty()) initial.directory = QDir::currentPath();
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
      const APIRET rc =
          files.isEmpty() ? ERROR_FILE_NOT_FOUND
                          : os2pm::qt::DriveLetterName(QFileInfo(files.first()).absoluteFilePath(), os2Name, sizeof os2Name);
      if (rc != NO_ERROR) {
        WinMessageBox(HWND_DESKTOP, NULLHANDLE, os2pm::qt::RefusedNameText(rc), windowTitle().toUtf8().constData(), 0,
                      MB_OK | MB_ERROR);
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

// Wide enough to read a long name with its size, type and date, and no wider than the screen:
// size, type and date are as wide as what they show once the folder is read, and the name
// takes the rest.
void SizeForReading(QFileDialog* dialog, const QScreen* screen) {
  dialog->setViewMode(QFileDialog::Detail);
  const QFontMetrics fm = dialog->fontMetrics();
  QSize size = QSize(900, 540).expandedTo(QSize(fm.averageCharWidth() * 110, fm.height() * 30));
  if (screen) size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  dialog->resize(size.expandedTo(dialog->minimumSizeHint()));
  if (auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter")))
    splitter->setSizes({size.width() / 6, size.width() - size.width() / 6});
  auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* model = qobject_cast<QFileSystemModel*>(view ? view->model() : nullptr);
  if (!model || view->header()->count() < 4) return;
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  auto fitColumns = [view] {
    for (int i = 1; i < 4; ++i) view->resizeColumnToContents(i);
  };
  fitColumns();
  QObject::connect(model, &QFileSystemModel::directoryLoaded, view, fitColumns);
}

void Place(QWidget* dialog, QWidget* owner, const FILEDLG& fild) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (fild.fl & FDS_CENTER) {
    const QRect area = owner && owner->isVisible() ? owner->window()->frameGeometry()
                       : screen                    ? screen->availableGeometry()
                                                   : QRect();
    if (area.isValid()) dialog->move(area.center() - dialog->rect().center());
  } else if (screen) {
    const RECTL at{fild.x, fild.y, fild.x + dialog->width(), fild.y + dialog->height()};
    dialog->move(os2pm::qt::QtRect(at, screen->geometry().height()).topLeft());
  }
}

}  // namespace

namespace os2pm::qt {

APIRET DriveLetterName(const QString& native, char* out, ULONG cbOut) {
  char os2Name[4096];
  const APIRET rc = LxPathFromNative(QFile::encodeName(native).constData(), os2Name, sizeof os2Name);
  if (rc == ERROR_BUFFER_OVERFLOW) return ERROR_FILENAME_EXCED_RANGE;
  if (rc != NO_ERROR) return rc;
  const size_t length = std::strlen(os2Name);
  if (length >= cbOut) return ERROR_FILENAME_EXCED_RANGE;
  std::memcpy(out, os2Name, length + 1);
  return NO_ERROR;
}

const char* RefusedNameText(APIRET rc) {
  return rc == ERROR_FILENAME_EXCED_RANGE ? "The full name of this file is too long. Choose a file with a shorter name."
                                          : "This file is not on any drive. Choose a file on a drive.";
}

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
  dialog->setHistory({});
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

  SizeForReading(dialog, owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen());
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
