// What the PM windows mean, told to assistive technology: an accessibility interface for every
// window of the core's record (role from class and style, names from labels, text and states
// from the core), and the events a screen reader speaks when a program changes a text.
#ifndef OS2PM_ACCESSIBLE_H
#define OS2PM_ACCESSIBLE_H

#include <QString>

#include "window.h"

class QObject;
class QWidget;

namespace os2pm::qt {

// Once, when the application exists.
void InstallAccessibility();

// A widget became a PM window's.
void AttachAccessible(QWidget* widget);

// The program gave a window a new text (title, static text, entry field).
void AnnounceText(Window* win);

// The text an object showed changed from before to after: the removal and insertion events a
// reader needs, for the part that changed. Texts given here are what may be read aloud.
void AnnounceTextChange(QObject* object, const QString& before, const QString& after);

// The label the PM way: the static text whose mnemonic moves the focus to win, else the label
// before it in template order, else the label right above or left of it. nullptr if none.
Window* LabelOf(Window* win);

}  // namespace os2pm::qt

#endif
