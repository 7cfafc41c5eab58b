#include "ui/backups_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

BackupsModel::BackupsModel(std::vector<settings::ListedFile> files, QObject* parent)
    : QAbstractTableModel(parent), m_files(std::move(files)) {}

int BackupsModel::rowCount(const QModelIndex& parent) const {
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
        return QString::fromLatin1(f.modelName);
    case SerialNumber:
        return QString::fromLatin1(f.serialNumber);
    case Hardware:
        return QString::fromLatin1(f.hardwareVersion);
    case Software:
        return QString::fromLatin1(f.softwareVersion);
    case File:
        return QFile::decodeName(QByteArray::fromStdString(f.path));
    default:
        return {};
    }
}

QVariant BackupsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return {};
    }
    static const char* const names[ColumnCount] = {
        QT_TR_NOOP("Time"),     QT_TR_NOOP("Model"),    QT_TR_NOOP("Serial number"),
        QT_TR_NOOP("Hardware"), QT_TR_NOOP("Software"), QT_TR_NOOP("File")};
    return section >= 0 && section < ColumnCount ? tr(names[section]) : QVariant();
}

BackupsDialog::BackupsDialog(const QString& folder, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Backups"));
    setWindowTitle(tr("Backups"));
    const settings::Listing listing =
        settings::ListSettingsFiles({QFile::encodeName(folder).toStdString()});
    m_model = new BackupsModel(listing.files, this);
    shown = new QSortFilterProxyModel(this);
    shown->setSourceModel(m_model);
    shown->setFilterKeyColumn(BackupsModel::SerialNumber);
    shown->setFilterCaseSensitivity(Qt::CaseInsensitive);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Serial number contains:"), this);
    filter = new QLineEdit(this);
    filter->setClearButtonEnabled(true);
    label->setBuddy(filter);
    connect(filter, &QLineEdit::textChanged, shown, &QSortFilterProxyModel::setFilterFixedString);
    layout->addWidget(label);
    layout->addWidget(filter);

    view = new QTableView(this);
    view->setModel(shown);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    // Widths from the header and the first rows: measuring every row of a large archive is slow.
    view->horizontalHeader()->setResizeContentsPrecision(50);
    view->resizeColumnsToContents();
    layout->addWidget(view);

    QString summary = tr("%n copies in %1", nullptr, m_model->rowCount()).arg(folder);
    if (!listing.errors.empty()) {
        summary += tr("; %n files could not be read", nullptr, int(listing.errors.size()));
    }
    auto* count = new QLabel(summary, this);
    count->setWordWrap(true);
    layout->addWidget(count);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Close, this);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    open->setEnabled(false);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, open] { open->setEnabled(!chosenPath().empty()); });
    connect(view, &QAbstractItemView::activated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 520);
}

std::string BackupsDialog::chosenPath() const {
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return {};
    }
    return m_model->file(shown->mapToSource(rows.first()).row()).path;
}
