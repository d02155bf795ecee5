// The entry field of a secret text (ES_UNREADABLE, ES_LXSECRET). It holds no text of its own:
// it draws the core's buffer character by character and edits it through the core, so no
// string of Qt's (undo history, layout caches, accessibility, clipboard) ever holds the text.
#ifndef OS2PM_SECRETEDIT_H
#define OS2PM_SECRETEDIT_H

#include <QWidget>

#include <os2def.h>

namespace os2pm::qt {

class SecretEdit : public QWidget {
 public:
  SecretEdit(HWND hwnd, bool framed, QWidget* parent);

  // EM_SETSEL and EM_QUERYSEL in bytes; the selection is all or nothing.
  void Select(size_t first, size_t last);
  ULONG Selection() const;
  void TextReplaced();  // the core set a new text: the cursor goes to its end

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  QSize sizeHint() const override;

 private:
  HWND hwnd_;
  bool framed_;
  size_t cursor_ = 0;    // in bytes, on a character boundary
  bool allSelected_ = false;
};

}  // namespace os2pm::qt

#endif
