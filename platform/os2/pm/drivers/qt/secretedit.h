// The entry field of a secret text (ES_UNREADABLE, ES_LXSECRET). It holds no text of its own:
// it draws the core's buffer character by character and edits it through the core, so no
// string of Qt's (undo history, layout caches, accessibility, clipboard) ever holds the text.
// Assistive technology sees bullets for a hidden text; input methods commit into it.
#ifndef OS2PM_SECRETEDIT_H
#define OS2PM_SECRETEDIT_H

#include <QFont>
#include <QRect>
#include <QWidget>
#include <vector>

#include <os2def.h>

namespace os2pm::qt {

class SecretEdit : public QWidget {
 public:
  SecretEdit(HWND hwnd, bool framed, QWidget* parent);

  // EM_SETSEL and EM_QUERYSEL in bytes; the selection is all or nothing.
  void Select(size_t first, size_t last);
  ULONG Selection() const;
  void TextReplaced();  // the core set a new text: the cursor goes to its end

  // What a reader may be told: one bullet a character when hidden, else the text.
  QString ShownText() const;
  int CursorIndex() const;  // in characters
  void SetCursorIndex(int index);
  bool AllSelected() const { return allSelected_; }
  void Announce();  // tells assistive technology what changed since it was last told
  QRect CharacterRect(int index) const;  // where a character is drawn, in the widget

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  QSize sizeHint() const override;

 private:
  // Where the characters go: the font that shows them and the x of every boundary.
  struct Geometry {
    QFont font;
    QRect area;
    std::vector<int> xs{0};
    int shift = 0;
    size_t cursorIndex = 0;
  };
  // cps, when given, receives the characters (the caller wipes them).
  Geometry Measure(std::vector<char32_t>* cps) const;
  bool Hidden() const;
  // Inserts typed or committed characters at the cursor, replacing a selection; refuses
  // control characters (with the alarm). The characters' buffer is wiped by the caller.
  void Insert(const char32_t* cps, size_t count);
  QRect CursorRect() const;

  HWND hwnd_;
  bool framed_;
  size_t cursor_ = 0;    // in bytes, on a character boundary
  bool allSelected_ = false;
  QString announced_;  // what a reader was last told the field shows
};

}  // namespace os2pm::qt

#endif
