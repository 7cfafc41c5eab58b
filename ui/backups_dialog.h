#pragma once
#include "settings/listing.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace ui {

// The automatic copies as a table: time, model, serial number, versions, file. Rows are only
// ever added at the end: the copies arrive in their final order.
class BackupsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { Time, Model, SerialNumber, Hardware, Software, File, ColumnCount };

    explicit BackupsModel(QObject* parent = nullptr);

    // Room for the rows to come, so adding them never moves those already there.
    void reserve(std::size_t rows) { m_files.reserve(rows); }
    void append(std::vector<settings::ListedFile> files);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const settings::ListedFile& file(int row) const { return m_files[std::size_t(row)]; }

  private:
    std::vector<settings::ListedFile> m_files;
};

// The rows of a BackupsModel whose serial number contains a text, ignoring case, in the
// model's order. Rows added to the model are filtered as they come; a new text rebuilds the
// table at once, however many rows it hides or shows.
class SerialNumberFilter : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit SerialNumberFilter(BackupsModel* model, QObject* parent = nullptr);
    void setText(const QString& text);

    QModelIndex mapToSource(const QModelIndex& index) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    bool accepts(int sourceRow) const;
    void added(int first, int last);

    BackupsModel* m_model;
    QString m_text;
    std::vector<int> m_rows; // the model's rows shown
};

// Lists the copies of a folder, newest first, filtered by serial number; the chosen one is
// opened as Read from file opens a file, or written back to the controller. The folder is read in
// the background: the newest copies show at once, the rest fill in while the user can already
// filter and choose.
class BackupsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit BackupsDialog(const QString& folder, QWidget* parent = nullptr);
    ~BackupsDialog() override;

    // The file of the selected row as the bytes of its name, so a name that is not UTF-8
    // opens; empty when none is selected.
    std::string chosenPath() const;
    // Whether copies are still being read.
    bool loading() const { return m_loading; }
    // The dialog's result when the chosen copy is to be written to the controller.
    static constexpr int kWriteToController = 2;

    QLineEdit* filter = nullptr;
    QTableView* view = nullptr;
    QPushButton* writeButton = nullptr;
    SerialNumberFilter* shown = nullptr;

  signals:
    // Every copy of the folder is in the table.
    void loaded();

  private:
    void load(std::string folder);
    void take(std::vector<settings::ListedFile> files, bool last, std::size_t errors);
    void showCount();

    BackupsModel* m_model = nullptr;
    QLabel* m_count = nullptr;
    QString m_folder;
    std::size_t m_errors = 0;
    bool m_loading = true;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

} // namespace ui
