#pragma once
#include "settings/compare.h"

#include <QDialog>
#include <QString>

class QTableWidget;

// The settings that differ between two images, one row each, with the names and units the
// command-line tool's diff uses.
class DifferencesDialog : public QDialog {
    Q_OBJECT

  public:
    DifferencesDialog(const settings::ImageDifference& difference, const QString& oldTitle,
                      const QString& newTitle, QWidget* parent = nullptr);

    QTableWidget* table = nullptr;
};
