#pragma once
#include "settings/compare.h"

#include <QDialog>
#include <QString>

class QLabel;
class QTableWidget;

namespace ui {

// The settings that differ between two images, one row each, in the units the command-line
// tool's diff uses; its texts follow the language switch while it is open.
class DifferencesDialog : public QDialog {
    Q_OBJECT

  public:
    DifferencesDialog(const settings::ImageDifference& difference, const QString& oldTitle,
                      const QString& newTitle, QWidget* parent = nullptr);

    QTableWidget* table = nullptr;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();

    settings::ImageDifference m_difference;
    QString m_oldTitle;
    QString m_newTitle;
    QLabel* m_summary = nullptr;
};

} // namespace ui
