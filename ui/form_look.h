#pragma once
#include <QRect>
#include <QStringList>

class QMainWindow;
class QToolButton;
namespace Ui {
class TForm1;
} // namespace Ui

namespace ui {

// Where a window of the given size goes on a screen's available area: no larger than the area,
// centred in it, never partly off it.
QRect PlaceWindow(QSize wanted, const QRect& available);

// The width at which the button fits each of the captions beside its picture.
int WidthForCaptions(const QToolButton& button, const QStringList& captions);

// Makes the window's font the program's, hints excepted, before the window is made. Widgets made
// before they have a parent (the columns) then start with it, instead of being laid out again.
void UseWindowFont();

// The font the window is made with, before its widgets exist: they are made with it instead of
// each being changed afterwards.
void SetWindowFont(QMainWindow& window);

// The designed form's look beyond the designer: pictures, fonts, the fields' backgrounds.
void SetUpLook(QMainWindow& window, Ui::TForm1& form);
// Captions as the fields' buddies, so a screen reader names each field by its caption.
void SetUpAccessibility(QMainWindow& window, Ui::TForm1& form);
// The texts added to the designed ones, and the fields' accessible names, in the language now
// installed.
void RetranslateForm(QMainWindow& window, Ui::TForm1& form);
// Puts the columns in a scroll area, for a window too small for them.
void ScrollColumns(Ui::TForm1& form);

} // namespace ui
