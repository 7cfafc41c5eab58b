/*
 * Lists the settings files found in a folder, narrows the list by serial number and lets the user
 * open one or write it to the controller. BackupsDialog starts a thread running load(), which
 * reads the files and queues them in batches to take() on the window's thread; take() appends them
 * to BackupsModel. SerialNumberFilter stands between that model and the view and keeps the numbers
 * of the matching rows. The reading thread itself never touches models or widgets, it only queues
 * calls that do. The caller learns the outcome from the dialog's result code and chosenPath().
 */
#include "ui/backups_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// The first rows go to the table as soon as they are read, so the newest copies show at once;
// later batches grow, so a large folder takes few updates of the table.
constexpr std::size_t kFirstBatch = 64;
// Batches double from 64 up to this size, so 4032 rows have been handed over in six batches before
// the first one of 4096.
constexpr std::size_t kLargestBatch = 4096;

} // namespace

BackupsModel::BackupsModel(QObject* parent) : QAbstractTableModel(parent) {}

void BackupsModel::append(std::vector<settings::ListedFile> files) {
    // The closing batch may be empty, for example when exactly 64 files were readable. Without
    // this return the range announced below would end before it starts.
    if (files.empty()) {
        return;
    }
    const int first = int(m_files.size());
    // Both ends are inclusive: 3 files added to 10 rows are rows 10 to 12. The views must hear of
    // the range before the vector changes.
    beginInsertRows({}, first, first + int(files.size()) - 1);
    m_files.insert(m_files.end(), std::make_move_iterator(files.begin()),
                   std::make_move_iterator(files.end()));
    endInsertRows();
}

int BackupsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_files.size());
}

int BackupsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BackupsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    const settings::ListedFile& f = m_files[std::size_t(index.row())];
    switch (index.column()) {
    case Time:
        return QString::fromStdString(f.time);
    case Model:
        // Latin-1 turns each byte into one character, so bytes that are not valid UTF-8 still show
        // as something.
        return QString::fromLatin1(f.modelName);
    case SerialNumber:
        return QString::fromLatin1(f.serialNumber);
    case Hardware:
        return QString::fromLatin1(f.hardwareVersion);
    case Software:
        return QString::fromLatin1(f.softwareVersion);
    case File:
        // The path is kept as the file system's bytes and decoded only for display; chosenPath()
        // returns the bytes unchanged.
        return QFile::decodeName(QByteArray::fromStdString(f.path));
    default:
        return {};
    }
}

QVariant BackupsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return {};
    }
    // The macro only marks the names for translation; tr() below looks them up at each call. Their
    // order has to follow the column numbers used in data().
    static const char* const kNames[ColumnCount] = {
        QT_TR_NOOP("Time"),     QT_TR_NOOP("Model"),    QT_TR_NOOP("Serial number"),
        QT_TR_NOOP("Hardware"), QT_TR_NOOP("Software"), QT_TR_NOOP("File")};
    return section >= 0 && section < ColumnCount ? tr(kNames[section]) : QVariant();
}

SerialNumberFilter::SerialNumberFilter(BackupsModel* model, QObject* parent)
    : QAbstractTableModel(parent), m_model(model) {
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { added(first, last); });
    // Takes in the rows that the model holds already, as the signal reports later ones only. For
    // an empty model the last row is -1 and the loop in added() does not run.
    added(0, model->rowCount() - 1);
}

// Tests all source rows again, because a changed text can bring rows back as well as drop them.
// The view gets one reset instead of many single changes, and the rows keep the order of the
// source.
void SerialNumberFilter::setText(const QString& text) {
    beginResetModel();
    m_text = text;
    m_rows.clear();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (accepts(row)) {
            m_rows.push_back(row);
        }
    }
    endResetModel();
}

bool SerialNumberFilter::accepts(int sourceRow) const {
    if (m_text.isEmpty()) {
        return true;
    }
    const std::string& serial = m_model->file(sourceRow).serialNumber;
    // As QString::fromLatin1(serial).contains(m_text, Qt::CaseInsensitive), without the copy.
    return QLatin1String(serial.data(), qsizetype(serial.size()))
        .contains(m_text, Qt::CaseInsensitive);
}

// Rows are only ever added at the model's end.
void SerialNumberFilter::added(int first, int last) {
    // The matches are collected first, since the view must be told their number before m_rows
    // grows. If 3 of the new source rows match and 5 rows are shown, they become rows 5 to 7.
    std::vector<int> rows;
    for (int row = first; row <= last; ++row) {
        if (accepts(row)) {
            rows.push_back(row);
        }
    }
    if (rows.empty()) {
        return;
    }
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    endInsertRows();
}

// With m_rows holding 4, 9 and 15, row 2 of the filter is row 15 of the model; the column stays
// the same. An invalid index stays invalid, and data() then returns an empty value.
QModelIndex SerialNumberFilter::mapToSource(const QModelIndex& index) const {
    return index.isValid() ? m_model->index(m_rows[std::size_t(index.row())], index.column())
                           : QModelIndex();
}

int SerialNumberFilter::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SerialNumberFilter::columnCount(const QModelIndex& parent) const {
    return m_model->columnCount(parent);
}

QVariant SerialNumberFilter::data(const QModelIndex& index, int role) const {
    return m_model->data(mapToSource(index), role);
}

// Sections need no mapping: the columns are the same in both models, and the source gives no names
// for rows.
QVariant SerialNumberFilter::headerData(int section, Qt::Orientation orientation, int role) const {
    return m_model->headerData(section, orientation, role);
}

BackupsDialog::BackupsDialog(const QString& folder, QWidget* parent)
    : QDialog(parent), m_folder(folder) {
    setObjectName(QStringLiteral("Backups"));
    setWindowTitle(tr("Backups"));
    m_model = new BackupsModel(this);
    shown = new SerialNumberFilter(m_model, this);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Serial number contains:"), this);
    filter = new QLineEdit(this);
    filter->setClearButtonEnabled(true);
    label->setBuddy(filter);
    connect(filter, &QLineEdit::textChanged, shown, &SerialNumberFilter::setText);
    layout->addWidget(label);
    layout->addWidget(filter);

    view = new QTableView(this);
    view->setModel(shown);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // Every row as high as the first: the table never measures the rows of a large archive.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setStretchLastSection(true);
    // At most 50 rows are measured when the columns are fitted to their contents.
    view->horizontalHeader()->setResizeContentsPrecision(50);
    layout->addWidget(view);

    m_count = new QLabel(this);
    m_count->setWordWrap(true);
    layout->addWidget(m_count);
    showCount();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Close, this);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    open->setEnabled(false);
    // A button with the action role does not close the dialog by itself, so its click is connected
    // to done() with a result code that the caller can tell from accept and reject.
    writeButton = buttons->addButton(tr("Write to controller..."), QDialogButtonBox::ActionRole);
    writeButton->setEnabled(false);
    connect(writeButton, &QPushButton::clicked, this, [this] { done(kWriteToController); });
    // setModel() creates the selection model, so this connection has to come after it. Both
    // buttons act on the chosen row and stay disabled while there is none.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, open] {
        open->setEnabled(!chosenPath().empty());
        writeButton->setEnabled(!chosenPath().empty());
    });
    // Activating a row, by a double click for instance, does the same as the Open button.
    connect(view, &QAbstractItemView::activated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 520);

    // The thread gets its own copy of the folder name as file system bytes. The calls it queues
    // run only when the window's thread is back in its event loop, thus after this constructor.
    m_reader = std::thread(&BackupsDialog::load, this, QFile::encodeName(folder).toStdString());
}

// The thread uses this object, so it must have ended before the members go. It looks at the flag
// before each file, so the wait lasts until the search for files or the current read is over.
// Queued calls not yet run are dropped with the dialog, which is their context object.
BackupsDialog::~BackupsDialog() {
    m_stop = true;
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

// On the reading thread: the copies in their final order, handed to the window in batches.
void BackupsDialog::load(std::string folder) {
    settings::FoundFiles found = settings::FindSettingsFiles({std::move(folder)});
    // Errors of the search are the starting count, and each file that cannot be read adds one.
    std::size_t errors = found.errors.size();
    // Moving the rows of a large table at once would stall the window.
    QMetaObject::invokeMethod(
        this, [this, rows = found.files.size()] { m_model->reserve(rows); }, Qt::QueuedConnection);
    std::vector<settings::ListedFile> batch;
    std::size_t batchSize = kFirstBatch;
    settings::ListedFile file;
    settings::ListingError error;
    for (settings::FoundFile& one : found.files) {
        // Leaves without the closing batch, so take() is not told that the list is complete and
        // loaded() is not emitted.
        if (m_stop) {
            return;
        }
        if (settings::ReadListedFile(std::move(one), file, error)) {
            batch.push_back(std::move(file));
        } else {
            ++errors;
        }
        if (batch.size() == batchSize) {
            // The lambda owns the batch until the window's thread runs it, so both threads never
            // work on the same vector. It is mutable because take() receives the rows by a move.
            QMetaObject::invokeMethod(
                this,
                [this, rows = std::move(batch)]() mutable { take(std::move(rows), false, 0); },
                Qt::QueuedConnection);
            batch = {};
            batchSize = std::min(batchSize * 2, kLargestBatch);
        }
    }
    // Queued even when no rows are left, since only this call ends the loading state and brings
    // the error count. With 70 readable files the first batch takes 64 and this one 6.
    QMetaObject::invokeMethod(
        this,
        [this, rows = std::move(batch), errors]() mutable { take(std::move(rows), true, errors); },
        Qt::QueuedConnection);
}

void BackupsDialog::take(std::vector<settings::ListedFile> files, bool last, std::size_t errors) {
    // Asked before the rows are appended, so the columns are fitted once, by the first batch that
    // has rows, and later batches do not change the widths.
    const bool first = m_model->rowCount() == 0;
    m_model->append(std::move(files));
    // Widths from the header and the first rows: measuring every row of a large archive is slow.
    if (first && m_model->rowCount() > 0) {
        view->resizeColumnsToContents();
    }
    if (last) {
        m_loading = false;
        m_errors = errors;
        // Queuing this last batch was the thread's final step, so the wait is short, and the
        // destructor then finds nothing to join.
        if (m_reader.joinable()) {
            m_reader.join();
        }
    }
    showCount();
    // Comes after showCount(), so whoever receives the signal finds the final summary in place.
    if (last) {
        emit loaded();
    }
}

void BackupsDialog::showCount() {
    // The count is that of all copies read so far, not of those the filter lets through. tr()
    // replaces %n and picks the plural form, and arg() then fills in the folder.
    QString summary = tr("%n copies in %1", nullptr, m_model->rowCount()).arg(m_folder);
    if (m_loading) {
        summary += tr(" so far; reading the folder");
    } else if (m_errors > 0) {
        summary += tr("; %n files could not be read", nullptr, int(m_errors));
    }
    m_count->setText(summary);
}

std::string BackupsDialog::chosenPath() const {
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return {};
    }
    // The selected row is numbered within the filter and has to be mapped back before the model is
    // asked, or a narrowed list would give the path of another copy.
    return m_model->file(shown->mapToSource(rows.first()).row()).path;
}

} // namespace ui
