#include "ui/differences_dialog.h"

#include "ui/language.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

QString Shown(const settings::Difference& d, const std::string& value) {
    return d.textBlock != nullptr ? QString::fromLatin1(value) : QString::fromStdString(value);
}

} // namespace

DifferencesDialog::DifferencesDialog(const settings::ImageDifference& difference,
                                     const QString& oldTitle, const QString& newTitle,
                                     QWidget* parent)
    : QDialog(parent), m_difference(difference), m_oldTitle(oldTitle), m_newTitle(newTitle) {
    setObjectName(QStringLiteral("Differences"));
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    table = new QTableWidget(int(difference.values.size()), 3, this);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < table->rowCount(); ++row) {
        const settings::Difference& d = difference.values[std::size_t(row)];
        table->setItem(row, 0, new QTableWidgetItem);
        table->setItem(row, 1, new QTableWidgetItem(Shown(d, d.oldText)));
        table->setItem(row, 2, new QTableWidgetItem(Shown(d, d.newText)));
    }
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    retranslate();
    table->resizeColumnsToContents();
    resize(640, 480);
}

void DifferencesDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDialog::changeEvent(event);
}

void DifferencesDialog::retranslate() {
    setWindowTitle(tr("Compare with file"));
    table->setHorizontalHeaderLabels({tr("Setting"), m_oldTitle, m_newTitle});
    for (int row = 0; row < table->rowCount(); ++row) {
        table->item(row, 0)->setText(DifferenceCaption(m_difference.values[std::size_t(row)]));
    }
    QString text = m_difference.equal()
                       ? tr("The settings are equal.")
                       : tr("%n settings differ.", nullptr, int(m_difference.values.size()));
    if (!m_difference.carriedOffsets.empty()) {
        QStringList offsets;
        for (const std::size_t at : m_difference.carriedOffsets) {
            offsets << QString::number(at);
        }
        text += QLatin1Char(' ') + tr("Bytes no field shows differ at offsets %1.")
                                       .arg(offsets.join(QStringLiteral(", ")));
    }
    m_summary->setText(text);
}

} // namespace ui
