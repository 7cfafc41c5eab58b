#include "ui/differences_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString Shown(const settings::Difference& d, const std::string& value) {
    return d.textBlock != nullptr ? QString::fromLatin1(value) : QString::fromStdString(value);
}

} // namespace

DifferencesDialog::DifferencesDialog(const settings::ImageDifference& difference,
                                     const QString& oldTitle, const QString& newTitle,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Differences"));
    setWindowTitle(QStringLiteral("Compare with file"));
    auto* layout = new QVBoxLayout(this);
    auto* summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));
    layout->addWidget(summary);

    table = new QTableWidget(int(difference.values.size()), 3, this);
    table->setHorizontalHeaderLabels({QStringLiteral("field"), oldTitle, newTitle});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < table->rowCount(); ++row) {
        const settings::Difference& d = difference.values[std::size_t(row)];
        table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(d.name)));
        table->setItem(row, 1, new QTableWidgetItem(Shown(d, d.oldText)));
        table->setItem(row, 2, new QTableWidgetItem(Shown(d, d.newText)));
    }
    table->resizeColumnsToContents();
    layout->addWidget(table);

    QString text = difference.equal()
                       ? QStringLiteral("The settings are equal.")
                       : QStringLiteral("%1 settings differ.").arg(difference.values.size());
    if (!difference.carriedOffsets.empty()) {
        QStringList offsets;
        for (const std::size_t at : difference.carriedOffsets) {
            offsets << QString::number(at);
        }
        text += QStringLiteral(" Bytes no field shows differ at offsets %1.")
                    .arg(offsets.join(QStringLiteral(", ")));
    }
    summary->setText(text);
    summary->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 480);
}
