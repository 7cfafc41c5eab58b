#pragma once
#include <QLabel>

namespace platform {

// A one-line label that fits a text too long for it by eliding its middle, so both ends of a
// path stay readable, and then shows the whole text as its tooltip. text(), copying and screen
// readers keep the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;

    // What the label draws at its present width.
    QString shownText() const;
    // As narrow as a few characters: the text gives way to its neighbours, not they to it.
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace platform
