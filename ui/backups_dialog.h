#pragma once
#include "settings/listing.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

// The automatic copies as a table: time, model, serial number, versions, file.
class BackupsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { Time, Model, SerialNumber, Hardware, Software, File, ColumnCount };

    explicit BackupsModel(std::vector<settings::ListedFile> files, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const settings::ListedFile& file(int row) const { return m_files[std::size_t(row)]; }

  private:
    std::vector<settings::ListedFile> m_files;
};

// Lists the copies of a folder, newest first, filtered by serial number; the chosen one is
// opened as Read from file opens a file.
class BackupsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit BackupsDialog(const QString& folder, QWidget* parent = nullptr);

    // The file of the selected row as the bytes of its name, so a name that is not UTF-8
    // opens; empty when none is selected.
    std::string chosenPath() const;

    QLineEdit* filter = nullptr;
    QTableView* view = nullptr;
    QSortFilterProxyModel* shown = nullptr;

  private:
    BackupsModel* m_model = nullptr;
};
