// What assistive technology is told about the layer's windows, through Qt's accessibility API
// (no desktop bridge): roles, names and relations from the core, and the events it hears.
#include <gtest/gtest.h>

#include <cstring>

#include <QAccessible>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include "crypt_abt.h"
#include "crypt_dec.h"
#include "crypt_enc.h"
#include "crypt_settings.h"
#include "pmtest_support.h"

using namespace pmtest;

namespace {

// Every event delivered, with the texts it carried or made readable.
struct Heard {
  QObject* object;
  QAccessible::Event type;
  QString text;
};
std::vector<Heard>& Events() {
  static std::vector<Heard> events;
  return events;
}

void Record(QAccessibleEvent* event) {
  Heard h{event->object(), event->type(), {}};
  switch (event->type()) {
    case QAccessible::TextInserted:
      h.text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
      break;
    case QAccessible::TextRemoved:
      h.text = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
      break;
    case QAccessible::TextUpdated: {
      auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
      h.text = e->textRemoved() + "|" + e->textInserted();
      break;
    }
    case QAccessible::ValueChanged:
      h.text = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
      break;
    default:
      break;
  }
  // What a reader would read from the object on hearing the event.
  if (QAccessibleInterface* iface = event->accessibleInterface()) {
    h.text += "|" + iface->text(QAccessible::Name) + "|" + iface->text(QAccessible::Value);
    if (QAccessibleTextInterface* text = iface->textInterface()) h.text += "|" + text->text(0, -1);
  }
  Events().push_back(h);
}

class Accessibility : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Anchor(), NULLHANDLE);
    QAccessible::installUpdateHandler(Record);
    // As with a screen reader listening (Qt's own tests switch it on so).
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, Module(), kDlgControls, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(dlg)));
    Events().clear();
  }
  void TearDown() override {
    WinDestroyWindow(dlg);
    QAccessible::installUpdateHandler(nullptr);
  }
  QAccessibleInterface* Iface(ULONG id) { return QAccessible::queryAccessibleInterface(id ? Item(dlg, id) : Widget(dlg)); }
  HWND dlg = NULLHANDLE;
};

TEST_F(Accessibility, RolesNamesAndStatesComeFromTheCore) {
  struct Row {
    ULONG id;
    QAccessible::Role role;
    const char* name;
  } rows[] = {
      {0, QAccessible::Dialog, "Layer test dialog"},
      {ID_LABEL, QAccessible::StaticText, "Name"},
      {ID_ENTRY, QAccessible::EditableText, "Name"},  // its label, before it in template order
      {ID_GROUP, QAccessible::Grouping, "Choice"},
      {ID_RADIO1, QAccessible::RadioButton, "One"},
      {ID_CHECK, QAccessible::CheckBox, "Check me"},
      {ID_COMBO, QAccessible::ComboBox, ""},
      {ID_OK, QAccessible::Button, "OK"},
      {ID_BIGTEXT, QAccessible::StaticText, "Wide"},
      {ID_SECRET, QAccessible::EditableText, ""},
      {ID_ICON, QAccessible::Graphic, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    QAccessibleInterface* iface = Iface(row.id);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), row.role);
    EXPECT_EQ(iface->text(QAccessible::Name), row.name);
  }
  EXPECT_TRUE(Iface(0)->state().modal);
  EXPECT_TRUE(Iface(ID_OK)->state().defaultButton);
  EXPECT_FALSE(Iface(ID_HELP)->state().defaultButton);
  EXPECT_TRUE(Iface(ID_ENTRY)->state().editable);
  EXPECT_FALSE(Iface(ID_ENTRY)->state().passwordEdit);
  EXPECT_TRUE(Iface(ID_DISABLED)->state().disabled);
  EXPECT_EQ(Iface(ID_OK)->text(QAccessible::Accelerator), QKeySequence(Qt::ALT).toString(QKeySequence::NativeText) + "O");

  // Checking goes through the core's state.
  WinCheckButton(dlg, ID_RADIO1, 1);
  EXPECT_TRUE(Iface(ID_RADIO1)->state().checked);
  EXPECT_FALSE(Iface(ID_RADIO2)->state().checked);
  Iface(ID_CHECK)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 1);
  EXPECT_TRUE(Iface(ID_CHECK)->state().checked);

  // The label and its field point at each other.
  auto relations = Iface(ID_ENTRY)->relations(QAccessible::Label);
  ASSERT_EQ(relations.size(), 1);
  EXPECT_EQ(relations[0].first->object(), Item(dlg, ID_LABEL));
  relations = Iface(ID_LABEL)->relations(QAccessible::Labelled);
  ASSERT_EQ(relations.size(), 1);
  EXPECT_EQ(relations[0].first->object(), Item(dlg, ID_ENTRY));
  EXPECT_TRUE(Iface(ID_OK)->relations().isEmpty());

  // A text field's text interface reads the field.
  WinSetDlgItemText(dlg, ID_ENTRY, "Grüße");
  ASSERT_NE(Iface(ID_ENTRY)->textInterface(), nullptr);
  EXPECT_EQ(Iface(ID_ENTRY)->textInterface()->text(0, -1), "Grüße");
  EXPECT_EQ(Iface(ID_ENTRY)->text(QAccessible::Value), "Grüße");
}

TEST_F(Accessibility, AProgramsNewStaticTextIsAnnounced) {
  QAccessibleInterface* iface = Iface(ID_BIGTEXT);
  ASSERT_NE(iface, nullptr);
  WinSetDlgItemText(dlg, ID_BIGTEXT, "Commencing");
  WinSetDlgItemShort(dlg, ID_BIGTEXT, 42, FALSE);
  WinSetDlgItemShort(dlg, ID_BIGTEXT, 42, FALSE);  // the same again: nothing to say
  std::vector<QString> names, texts;
  for (const Heard& h : Events()) {
    if (h.object != Item(dlg, ID_BIGTEXT)) continue;
    if (h.type == QAccessible::NameChanged) names.push_back(h.text.section('|', 1, 1));
    if (h.type == QAccessible::TextUpdated || h.type == QAccessible::TextInserted)
      texts.push_back(h.text.section('|', 0, h.type == QAccessible::TextUpdated ? 1 : 0));
  }
  EXPECT_EQ(names, (std::vector<QString>{"Commencing", "42"}));
  EXPECT_EQ(texts, (std::vector<QString>{"Wide|Commencing", "Commencing|42"}));
  EXPECT_EQ(iface->textInterface()->text(0, -1), "42");
}

// The program's own templates place most labels above their fields, after them in template
// order; a status line is named by the label above it.
TEST_F(Accessibility, TheProgramsDialogsReadWithTheirLabels) {
  struct Row {
    ULONG id;
    QAccessible::Role role;
    const char* name;
    const char* label;  // the labelled-by relation's name, "" for none
  };
  struct Dialog {
    ULONG id;
    std::vector<Row> rows;
  } dialogs[] = {
      {ENC_DIALOG,
       {{ENC_SOURCE, QAccessible::EditableText, "File to encrypt", "File to encrypt"},
        {ENC_TARGET, QAccessible::EditableText, "Encrypted file", "Encrypted file"},
        {ENC_STATUS, QAccessible::StaticText, "Inactive", "Status"},
        {ENC_PERCENT, QAccessible::StaticText, "", ""},
        {ENC_KEYS_GROUP, QAccessible::Grouping, "Keys", ""},
        {ENC_SELECTED_KEYS, QAccessible::RadioButton, "Use selected keys", "Keys"},  // its group
        {ENC_START, QAccessible::Button, "Encrypt", ""}}},
      {DLG_SETTINGS,
       {{DID_SET_PATH, QAccessible::EditableText, "Default drive, path & extension", "Default drive, path & extension"},
        {DID_SET_DRIVE, QAccessible::ComboBox, "Default drive, path & extension", ""},
        {DID_SET_EXTENSION, QAccessible::EditableText, "File details", ""},  // its group's title
        {DID_SET_INFORM, QAccessible::CheckBox, "Inform on completion", "Miscellaneous"}}},
  };
  for (const Dialog& d : dialogs) {
    HWND hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, d.id, nullptr);
    ASSERT_NE(hwnd, NULLHANDLE) << d.id;
    for (const Row& row : d.rows) {
      SCOPED_TRACE(row.id);
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Item(hwnd, row.id));
      ASSERT_NE(iface, nullptr);
      EXPECT_EQ(iface->role(), row.role);
      EXPECT_EQ(iface->text(QAccessible::Name), row.name);
      auto labels = iface->relations(QAccessible::Label);
      EXPECT_EQ(labels.isEmpty() ? QString() : labels[0].first->text(QAccessible::Name), row.label);
    }
    WinDestroyWindow(hwnd);
  }
}

// Every character of every static's line lies inside its control, by the driver's own
// layout, with the desktop's font at three scales: "100%", the percentage, the Product
// information title.
TEST_F(Accessibility, StaticTextsFitTheirControlsAtEveryScale) {
  const QFont base = QApplication::font();
  for (double scale : {1.0, 1.5, 2.0}) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * scale);
    QApplication::setFont(font);
    for (ULONG id : {ENC_DIALOG, DEC_DIALOG, DLG_SETTINGS, DLG_PRODUCTINFO}) {
      HWND hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, id, nullptr);
      ASSERT_NE(hwnd, NULLHANDLE) << id;
      WinSetDlgItemShort(hwnd, id == ENC_DIALOG ? ENC_PERCENT : DEC_PERCENT, 100, FALSE);
      int checked = 0;
      for (QWidget* w : Widget(hwnd)->findChildren<QWidget*>()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (!os2pm::HwndFromWidget(w) || !iface || iface->role() != QAccessible::StaticText) continue;
        QAccessibleTextInterface* text = iface->textInterface();
        ASSERT_NE(text, nullptr);
        const QRect box(w->mapToGlobal(QPoint(0, 0)), w->size());
        for (int i = 0; i < text->characterCount(); ++i) {
          EXPECT_TRUE(box.contains(text->characterRect(i)))
              << "scale " << scale << ", dialog " << id << ": \"" << text->text(0, -1).toStdString() << "\" cut at "
              << i;
        }
        ++checked;
      }
      EXPECT_GT(checked, 0) << id;
      WinDestroyWindow(hwnd);
    }
  }
  QApplication::setFont(base);
}

const char* clientLines[2] = {"Tarnvel V1.01.00", "Tarnvel team"};
MRESULT EXPENTRY LinesProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  RECTL rcl;
  WinQueryWindowRect(hwnd, &rcl);
  WinFillRect(hps, &rcl, CLR_BACKGROUND);
  for (int i = 0; i < 2; ++i) {
    POINTL at{5, 25 - 20 * i};
    GpiCharStringAt(hps, &at, LONG(strlen(clientLines[i])), clientLines[i]);
  }
  WinEndPaint(hps);
  return 0;
}

// A client window a program draws its lines into reads as those lines, top first.
TEST_F(Accessibility, AClientReadsAsTheTextDrawnIntoIt) {
  ASSERT_TRUE(WinRegisterClass(Anchor(), "PMLINESCLIENT", LinesProc, 0, 0));
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU, 0, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Lines", 0, 0, 0, 0, 0, HWND_DESKTOP, HWND_TOP, 1, &fcd, nullptr);
  HWND client = WinCreateWindow(frame, "PMLINESCLIENT", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 40, 60, 300, 120, SWP_SIZE | SWP_MOVE | SWP_SHOW));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(frame)));
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Widget(client));
  ASSERT_TRUE(PumpUntil([&] { return iface->role() == QAccessible::StaticText; }));
  EXPECT_EQ(iface->textInterface()->text(0, -1), "Tarnvel V1.01.00\nTarnvel team");
  EXPECT_EQ(iface->text(QAccessible::Name), "Tarnvel V1.01.00 Tarnvel team");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Widget(frame))->role(), QAccessible::Window);
  clientLines[1] = "Another line";
  WinInvalidateRect(client, nullptr, FALSE);
  WinUpdateWindow(client);
  EXPECT_EQ(iface->textInterface()->text(0, -1), "Tarnvel V1.01.00\nAnother line") << "drawn anew, not added";
  WinDestroyWindow(frame);
}

// Typed keys, input-method commits and a program's text: the reader is told bullets only.
TEST_F(Accessibility, AHiddenSecretIsPasswordTextAndNoEventCarriesItsCharacters) {
  QWidget* secret = Item(dlg, ID_SECRET);
  QAccessibleInterface* iface = Iface(ID_SECRET);
  ASSERT_NE(iface, nullptr);
  QAccessible::State state = iface->state();
  EXPECT_TRUE(state.passwordEdit);
  EXPECT_TRUE(state.editable);
  EXPECT_TRUE(state.focusable);
  ASSERT_NE(iface->textInterface(), nullptr);
  EXPECT_EQ(iface->textInterface()->text(0, -1), QString(6, QChar(0x25CF))) << "\"secret\" as bullets";
  EXPECT_EQ(iface->text(QAccessible::Value), QString(6, QChar(0x25CF)));

  secret->setFocus();
  QTest::keyClicks(secret, "Qz");
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("é✓"));
  QApplication::sendEvent(secret, &commit);
  WinSetDlgItemText(dlg, ID_SECRET, "xyzzy");
  char text[32];
  WinQueryDlgItemText(dlg, ID_SECRET, sizeof text, text);
  EXPECT_STREQ(text, "xyzzy");

  int heard = 0;
  for (const Heard& h : Events()) {
    for (const char* typed : {"secret", "Qz", "é", "✓", "xyzzy"})
      EXPECT_FALSE(h.text.contains(QString::fromUtf8(typed))) << "event " << h.type << ": " << h.text.toStdString();
    if (h.object != secret) continue;
    ++heard;
    for (const char* c : {"s", "e", "c", "r", "t", "Q", "z", "x", "y"})
      EXPECT_FALSE(h.text.contains(QString::fromUtf8(c))) << "event " << h.type << ": " << h.text.toStdString();
  }
  EXPECT_GE(heard, 5) << "focus, two keys, the commit and the program's text";
  WinSetDlgItemText(dlg, ID_SECRET, "secret");
}

}  // namespace
