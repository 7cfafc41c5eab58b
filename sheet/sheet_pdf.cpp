/*
 * Paints the rows of a settings sheet as an A4 PDF in memory. SettingsSheetPdf sets up the writer
 * and painter, then passes texts and rows in reading order to a PageWriter, whose running y
 * position moves down with each item and returns to the top on a new page. Captions, values and
 * units go through the same helpers in the list of changes and in the main rows, so both read
 * alike. The bytes are taken only after painting has ended.
 */
#include "sheet/sheet_pdf.h"

#include "rules/captions.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <array>
#include <vector>

namespace sheet {

namespace {

// Units that read differently in another language; the rest (km/h, mm, V, %) read the same.
[[maybe_unused]] constexpr std::array kTranslatedUnits{
    QT_TRANSLATE_NOOP("SettingsSheet", "inch"), QT_TRANSLATE_NOOP("SettingsSheet", "degrees")};

QString Latin1(std::string_view text) {
    // A string_view need not end in a zero byte, so the size is passed along.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// A value as the window's field shows it: a speed limit in whole km/h ("25", not "25.00"),
// unless the controller holds a fraction the field cannot show. A controller text as it is.
QString ShownValue(const settings::SheetRow& row) {
    QString value = Latin1(row.value);
    // The null test comes first because controller texts have no field to ask for a format.
    // "25.00" becomes "25", while "25.50" keeps its fraction.
    if (row.field.field != nullptr && row.field.field->format == settings::Format::SpeedLimit &&
        value.endsWith(QLatin1String(".00"))) {
        value.chop(3);
    }
    return value;
}

QString Unit(const settings::SheetRow& row) {
    // The unit itself is the lookup key; Qt returns it unchanged when no translation is installed,
    // which is how "km/h" passes through.
    return row.unit.empty() ? QString()
                            : QCoreApplication::translate("SettingsSheet", row.unit.c_str());
}

// Draws the page top to bottom in columns given as shares of the width; what does not fit on the
// page starts a new one.
class PageWriter {
  public:
    // The writer and painter are kept by reference and must outlive this object.
    PageWriter(QPdfWriter& writer, QPainter& painter, const QRect& area)
        : m_writer(writer), m_p(painter), m_area(area), m_y(area.top()) {}

    void text(const QString& text, const QFont& font, int gapAfter = 0) {
        m_p.setFont(font);
        const QRect column(m_area.left(), 0, m_area.width(), 0);
        // Measured at y 0 and moved to m_y only afterwards, because makeRoom may start a new page
        // and reset m_y.
        makeRoom(measure(column, text).height());
        m_y = draw(column.translated(0, m_y), text).bottom() + gapAfter;
    }

    // No page check here: the next text or row makes its own room.
    void gap(int height) { m_y += height; }

    // One row of cells; a long cell wraps within its column and the row grows with it.
    void row(const QStringList& cells, const std::vector<double>& shares, const QFont& font,
             bool ruled = true) {
        // Set before measuring, since boundingRect works with the painter's current font.
        m_p.setFont(font);
        const int pad = QFontMetrics(font).height() / 4;
        std::vector<QRect> columns;
        // The least height of a row, so that one with only empty cells does not collapse.
        int height = QFontMetrics(font).height();
        int x = m_area.left();
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // Needs a share for each cell. With an area 2000 wide, a share of 0.35 gives a column
            // of 700, of which the text may use 700 - pad.
            const int width = int(m_area.width() * shares[std::size_t(i)]);
            columns.emplace_back(x, 0, width - pad, 0);
            height = std::max(height, measure(columns.back(), cells[i]).height());
            x += width;
        }
        // Room is made for the whole row before any cell is drawn, so its cells stay together on
        // one page.
        makeRoom(height + 2 * pad);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            draw(columns[std::size_t(i)].translated(0, m_y + pad), cells[i]);
        }
        m_y += height + 2 * pad;
        if (ruled) {
            m_p.setPen(QPen(QColor(200, 200, 200), 2));
            m_p.drawLine(m_area.left(), m_y, m_area.right(), m_y);
            // Text is drawn with the pen too; left grey, the next row would come out grey.
            m_p.setPen(Qt::black);
        }
    }

  private:
    void makeRoom(int height) {
        // An item already at the top stays there even if it is taller than the page, as a new page
        // would give it no more room and leave an empty one behind.
        if (m_y + height > m_area.bottom() && m_y > m_area.top()) {
            m_writer.newPage();
            m_y = m_area.top();
        }
    }
    // Wrapped at words, or anywhere when a word is wider than the column.
    int wrapIn(const QRect& column, const QString& text) {
        // Word wrap cannot break a single long word, so the box comes out wider than the column;
        // that is the sign to break anywhere.
        return m_p.boundingRect(column, Qt::TextWordWrap, text).width() > column.width()
                   ? Qt::TextWrapAnywhere
                   : Qt::TextWordWrap;
    }
    QRect measure(const QRect& column, const QString& text) {
        return m_p.boundingRect(column, wrapIn(column, text), text);
    }
    // Draws the text from the top of `column`; returns where it went.
    QRect draw(const QRect& column, const QString& text) {
        const int wrap = wrapIn(column, text);
        const QRect box = m_p.boundingRect(column, wrap, text);
        // Drawn into the measured box, not the column, whose height is 0 and would leave the text
        // no room.
        m_p.drawText(box, wrap, text);
        return box;
    }

    QPdfWriter& m_writer;
    QPainter& m_p;
    QRect m_area;
    int m_y;
};

QFont SheetFont(double points, bool bold = false) {
    // The window's faces: Chinese captions need one that has them.
    QFont font;
    font.setFamilies({QString::fromUtf8("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A value and its unit as the sheet's rows show them.
QString ValueWithUnit(const settings::SheetRow& row) {
    const QString unit = Unit(row);
    return unit.isEmpty() ? ShownValue(row) : ShownValue(row) + QLatin1Char(' ') + unit;
}

// Each setting the confirmed write changed, old and new, as the rows below show them.
void ChangedTodaySection(PageWriter& out, const settings::Sheet& sheet, const ChangedToday& changed,
                         qint32 flag, const QFont& heading, const QFont& body, int gap) {
    out.text(QCoreApplication::translate("SettingsSheet", "Changed today"), heading, gap / 3);
    out.text(QCoreApplication::translate("SettingsSheet", "Written at %1")
                 .arg(changed.written.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
             body, gap / 3);
    // Both sheets have the same rows in the same order: MakeSheet's.
    bool any = false;
    // Generic because the controller rows are an array and the settings a vector. Rows are paired
    // by index, so the old sheet needs at least as many rows as the new one.
    const auto compare = [&](const auto& oldRows, const auto& newRows) {
        for (std::size_t i = 0; i < newRows.size(); ++i) {
            const settings::SheetRow& old = oldRows[i];
            const settings::SheetRow& now = newRows[i];
            // Compares what the sheet shows, not the stored bytes: a difference behind the zero
            // byte that ends a text is not listed. The unit counts as well, since a wheel size can
            // go from inch to mm.
            if (old.value != now.value || old.unit != now.unit) {
                out.row({SheetCaptionText(now, flag),
                         ValueWithUnit(old) + QString::fromUtf8(" → ") + ValueWithUnit(now)},
                        {0.5, 0.5}, body);
                any = true;
            }
        }
    };
    compare(changed.before.controller, sheet.controller);
    compare(changed.before.settings, sheet.settings);
    if (!any) {
        out.text(QCoreApplication::translate("SettingsSheet",
                                             "The write changed no setting: the controller "
                                             "already held these values."),
                 body);
    }
}

} // namespace

QString SheetCaptionText(const settings::SheetRow& row, qint32 languageFlag) {
    QString caption = Latin1(row.caption);
    for (const rules::Caption& c : rules::CaptionTable()) {
        // Matched by the label's designer name, not by the caption text. Without a match the row's
        // own English caption stays; any flag other than 0 picks Chinese.
        if (row.label == c.widget) {
            caption = QString::fromUtf8(languageFlag != 0 ? c.chinese : c.english);
        }
    }
    return row.number == 0 ? caption : caption + QLatin1Char(' ') + QString::number(row.number);
}

QByteArray SettingsSheetPdf(const settings::Sheet& sheet, const SheetPage& page) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The buffer is declared outside this block so that it outlives the writer, which holds a
        // pointer to it.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter));
        // Must come before the page rectangle is computed in pixels below. At 300 dpi the 174 x
        // 267 mm inside the margins are about 2055 x 3153 pixels.
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("eBikeSet"));
        writer.setTitle(QCoreApplication::translate("SettingsSheet", "Settings sheet"));
        QPainter painter;
        // The caller sees a failed start as an empty array.
        if (!painter.begin(&writer)) {
            return {};
        }
        // The painter's origin is the corner of the margins.
        PageWriter out(
            writer, painter,
            QRect(QPoint(), writer.pageLayout().paintRectPixels(writer.resolution()).size()));
        const QFont body = SheetFont(11);
        const QFont heading = SheetFont(13, true);
        const int gap = QFontMetrics(body).height();

        if (!page.shop.isEmpty()) {
            out.text(page.shop, SheetFont(20, true), gap / 2);
        }
        out.text(QCoreApplication::translate("SettingsSheet", "Settings sheet"),
                 SheetFont(17, true), gap / 2);
        out.text(QCoreApplication::translate("SettingsSheet", "Date: %1")
                     .arg(page.date.toString(Qt::ISODate)),
                 body);
        const std::pair<const char*, QString> people[] = {
            {QT_TRANSLATE_NOOP("SettingsSheet", "Technician: %1"), page.technician},
            {QT_TRANSLATE_NOOP("SettingsSheet", "Customer: %1"), page.customer},
            {QT_TRANSLATE_NOOP("SettingsSheet", "Frame number: %1"), page.frameNumber}};
        // The table only marks its lines for translation; the lookup happens here, and the name is
        // filled in after it, so it is never part of the key.
        for (const auto& [line, text] : people) {
            if (!text.isEmpty()) {
                out.text(QCoreApplication::translate("SettingsSheet", line).arg(text), body);
            }
        }
        if (!page.note.isEmpty()) {
            out.text(page.note, body);
        }
        out.gap(gap);
        if (page.changed) {
            ChangedTodaySection(out, sheet, *page.changed, page.languageFlag, heading, body, gap);
            out.gap(gap);
        }

        const std::vector<double> two{0.35, 0.65};
        for (const settings::SheetRow& row : sheet.controller) {
            // Controller texts are bytes; one character each.
            out.row({SheetCaptionText(row, page.languageFlag), Latin1(row.value)}, two, body);
        }
        out.gap(gap);

        out.text(QCoreApplication::translate("SettingsSheet", "Settings"), heading, gap / 3);
        const std::vector<double> three{0.5, 0.3, 0.2};
        std::vector<const settings::Field*> columns;
        for (const settings::SheetRow& row : sheet.settings) {
            const settings::Field* field = row.field.field;
            // Settings rows always carry a field, set by MakeSheet, so there is no null test. A
            // single value gets its row at once; a field with several is noted at its index 0 and
            // drawn in the grid below.
            if (field->count == 1) {
                out.row({SheetCaptionText(row, page.languageFlag), ShownValue(row), Unit(row)},
                        three, body);
            } else if (row.field.index == 0) {
                columns.push_back(field);
            }
        }
        out.gap(gap);

        // The level columns as a grid: a line per setting, a column per level.
        out.text(QCoreApplication::translate("SettingsSheet", "Assist levels"), heading, gap / 3);
        // Eleven shares for caption, nine levels and unit: 0.34 + 9 x 0.06 + 0.12 = 1.
        std::vector<double> grid{0.34};
        for (int level = 0; level < 9; ++level) {
            grid.push_back(0.06);
        }
        grid.push_back(0.12);
        QStringList head{QCoreApplication::translate("SettingsSheet", "Level")};
        for (int level = 1; level <= 9; ++level) {
            head << QString::number(level);
        }
        // The empty last cell stands above the units, which have no heading.
        out.row(head << QString(), grid, SheetFont(11, true));
        for (const settings::Field* field : columns) {
            QStringList cells;
            QString unit;
            // Goes through all rows again for each field and takes its values in sheet order; the
            // first one found also supplies the caption and unit.
            for (const settings::SheetRow& row : sheet.settings) {
                if (row.field.field == field) {
                    if (cells.isEmpty()) {
                        settings::SheetRow caption = row;
                        // Changed on a copy: 0 drops the level, so the line reads "Speed Limit(%)"
                        // and not "Speed Limit(%) 1".
                        caption.number = 0;
                        cells << SheetCaptionText(caption, page.languageFlag);
                        unit = Unit(row);
                    }
                    cells << ShownValue(row);
                }
            }
            out.row(cells << unit, grid, body);
        }
        // Ending the painter completes the PDF; the buffer read before this would lack its closing
        // part.
        painter.end();
    }
    return buffer.data();
}

} // namespace sheet
