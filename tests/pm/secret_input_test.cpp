// The Generate keys window as assistive technology and input methods meet it: its secret
// fields are password text named by their labels, and characters composed with dead keys or
// committed by an input method make the keys tarnvel-cli makes from the same UTF-8 text.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include "cli_support.h"
#include "genkeys.h"
#include "tarnvel.h"
#include "key_dialog_fixture.h"
#include "keys.h"
#include <os2test.h>
#include "pmqt.h"

using namespace clitest;

namespace {

QWidget* Field(HWND dlg, ULONG id) { return os2pm::WidgetFromHwnd(WinWindowFromID(dlg, id)); }
QAccessibleInterface* Iface(HWND dlg, ULONG id) { return QAccessible::queryAccessibleInterface(Field(dlg, id)); }

void Key(QWidget* w, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

// A dead key as the field sees it under a compose input method: the key itself brings no
// text, the method shows a preedit and then commits the composed character.
void DeadKey(QWidget* w, int deadKey, const QString& accent, const QString& composed) {
  Key(w, deadKey, QString());
  QInputMethodEvent preedit(accent, {});
  QApplication::sendEvent(w, &preedit);
  QInputMethodEvent commit;
  commit.setCommitString(composed);
  QApplication::sendEvent(w, &commit);
}

class SecretInput : public KeyDialog {
 protected:
  TempDir dir_;
};

TEST_F(SecretInput, DeadKeysAndAnInputMethodMakeTheCliKeys) {
  // "Schlüssel´e^a" on a German keyboard, the ü committed by an input method.
  const std::string phrase = "Schl\xC3\xBCssel\xC3\xA9\xC3\xA2";
  KeySet set;
  clrKeys(&set);
  Show(
      &set,
      [&](HWND dlg) {
        os2test::OnGui([&] {
          QWidget* w = Field(dlg, DID_KEY_PASSPHRASE);
          w->setFocus();
          EXPECT_TRUE(w->testAttribute(Qt::WA_InputMethodEnabled));
          Qt::InputMethodHints hints = w->inputMethodHints();
          EXPECT_TRUE(hints & Qt::ImhHiddenText);
          EXPECT_TRUE(hints & Qt::ImhSensitiveData);
          EXPECT_TRUE(hints & Qt::ImhNoPredictiveText);
          EXPECT_EQ(w->inputMethodQuery(Qt::ImSurroundingText).toString(), QString()) << "nothing of the secret";
          for (QChar c : QString("Schl")) Key(w, c.toUpper().unicode(), c);
          QInputMethodEvent commit;
          commit.setCommitString(QString::fromUtf8("\xC3\xBC"));
          QApplication::sendEvent(w, &commit);
          for (QChar c : QString("ssel")) Key(w, c.toUpper().unicode(), c);
          DeadKey(w, Qt::Key_Dead_Acute, QString::fromUtf8("\xC2\xB4"), QString::fromUtf8("\xC3\xA9"));
          DeadKey(w, Qt::Key_Dead_Circumflex, "^", QString::fromUtf8("\xC3\xA2"));
        });
        EXPECT_EQ(os2test::Text(dlg, DID_KEY_PASSPHRASE), phrase);
        EXPECT_TRUE(os2test::PressKey(dlg, Qt::Key_Return));
      },
      10000);
  ASSERT_EQ(set.valid, 1u);
  char shown[9];
  keylib::FormatKeyCheckValue(set.libraryWord10, shown);
  WriteFile(dir_ / "phrase", phrase + "\n");
  Result kcv = RunCli({"kcv", "--passphrase-file", dir_ / "phrase"});
  EXPECT_EQ(kcv.exit, 0) << kcv.err;
  EXPECT_EQ(kcv.out, std::string(shown) + "\n");
  clrKeys(&set);
}

TEST_F(SecretInput, ScreenReadersHearLabelledPasswordTextAndShownWordsAsText) {
  os2test::OnGui([] { QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true); });
  KeySet set;
  clrKeys(&set);
  Show(&set, [&](HWND dlg) {
    EXPECT_TRUE(os2test::Type(dlg, DID_KEY_PASSPHRASE, "tiger"));
    os2test::OnGui([&] {
      QAccessibleInterface* phrase = Iface(dlg, DID_KEY_PASSPHRASE);
      ASSERT_NE(phrase, nullptr);
      EXPECT_EQ(phrase->role(), QAccessible::EditableText);
      EXPECT_TRUE(phrase->state().passwordEdit);
      EXPECT_EQ(phrase->text(QAccessible::Name), "Pass phrase");
      EXPECT_EQ(phrase->textInterface()->text(0, -1), QString(5, QChar(0x25CF)));
      for (ULONG id = DID_KEY_WORD1; id <= DID_KEY_WORD8; ++id) {
        EXPECT_EQ(Iface(dlg, id)->text(QAccessible::Name), "Key words") << id;
        EXPECT_TRUE(Iface(dlg, id)->state().passwordEdit) << id;
      }
      QAccessibleInterface* check = Iface(dlg, DID_KEY_CHECKVALUE);
      auto labels = check->relations(QAccessible::Label);
      ASSERT_EQ(labels.size(), 1);
      EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Key check value");
    });
    EXPECT_TRUE(os2test::Click(dlg, DID_KEY_RANDOM));
    EXPECT_TRUE(os2test::Click(dlg, DID_KEY_SHOWKEY));
    os2test::OnGui([&] {
      QAccessibleInterface* word = Iface(dlg, DID_KEY_WORD1);
      EXPECT_FALSE(word->state().passwordEdit) << "shown key words are ordinary text";
      QString text = word->textInterface()->text(0, -1);
      EXPECT_EQ(text.toStdString(), os2test::Text(dlg, DID_KEY_WORD1));
      EXPECT_EQ(text.size(), 8);
    });
    os2test::OnGui([&] { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); });
  });
  os2test::OnGui([] { QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false); });
}

// Eight hex digits show whole in every key word, hidden or shown, at three scales of the
// desktop's font, by the driver's own layout of the characters.
TEST_F(SecretInput, KeyWordsShowWholeAtEveryScale) {
  const QFont base = os2test::OnGuiValue<QFont>([] { return QApplication::font(); });
  for (double scale : {1.0, 1.5, 2.0}) {
    os2test::OnGui([&] {
      QFont font = base;
      font.setPointSizeF(base.pointSizeF() * scale);
      QApplication::setFont(font);
    });
    KeySet set;
    clrKeys(&set);
    auto expectWhole = [&](HWND dlg, const char* how) {
      os2test::OnGui([&] {
        for (ULONG id = DID_KEY_WORD1; id <= DID_KEY_WORD8; ++id) {
          QWidget* w = Field(dlg, id);
          QAccessibleTextInterface* text = Iface(dlg, id)->textInterface();
          ASSERT_EQ(text->characterCount(), 8) << id;
          const QRect box(w->mapToGlobal(QPoint(0, 0)), w->size());
          for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(box.contains(text->characterRect(i))) << how << ", scale " << scale << ", word " << id
                                                              << " cut at " << i;
        }
      });
    };
    Show(&set, [&](HWND dlg) {
      for (ULONG id = DID_KEY_WORD1; id <= DID_KEY_WORD8; ++id) EXPECT_TRUE(os2test::Type(dlg, id, "D348FD26"));
      expectWhole(dlg, "hidden");
      EXPECT_TRUE(os2test::Click(dlg, DID_KEY_SHOWKEY));
      expectWhole(dlg, "shown");
      os2test::OnGui([&] { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); });
    });
  }
  os2test::OnGui([&] { QApplication::setFont(base); });
}

}  // namespace
