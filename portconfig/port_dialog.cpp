#include "portconfig/port_dialog.h"

#include "platform/file_attributes.h"
#include "platform/widgets/prompts.h"
#include "portconfig/port_settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <memory>

namespace portconfig {

namespace {

QFont PixelFont(QFont font, const QStringList& families, int pixels) {
    font.setFamilies(families);
    font.setPixelSize(pixels);
    return font;
}

QString PortToolTip(const platform::PortInfo& port) {
    return port.description.isEmpty() ? port.device : port.device + '\n' + port.description;
}

} // namespace

TF_UartSet::TF_UartSet(Prompts& prompts, const QString& exeDir, PortListProvider ports,
                       QWidget* parent)
    : QDialog(parent), m_prompts(prompts), m_exeDir(exeDir), m_ports(std::move(ports)) {
    ui.setupUi(this);
    if (!m_ports) {
        m_ports = [exeDir] { return platform::ListSerialPorts(PortSettingsPath(exeDir)); };
    }

    // The designed fonts, with a fallback where they are not installed. Sizes are in pixels,
    // which the form file cannot express.
    setFont(
        PixelFont(font(), {QStringLiteral("MS Sans Serif"), QApplication::font().family()}, 11));
    const QFont captions = PixelFont(
        font(), {QString::fromUtf8("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")}, 16);
    ui.GroupBox2->setFont(captions);
    ui.Button1->setFont(captions);
    ui.Button2->setFont(captions);
    resize(219, 211);
    // What is typed is what is stored: no completion from the listed ports.
    ui.ComboBox1->setCompleter(nullptr);

    const auto guarded = [this](void (TF_UartSet::*handler)()) {
        return [this, handler] { RunGuarded(m_prompts, this, [&] { (this->*handler)(); }); };
    };
    connect(ui.Button1, &QPushButton::clicked, this, guarded(&TF_UartSet::Button1Click));
    connect(ui.Button2, &QPushButton::clicked, this, guarded(&TF_UartSet::Button2Click));
}

void TF_UartSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        RunGuarded(m_prompts, this, [this] { FormShow(); });
    }
}

// There is no cancel button, so Escape does not close the dialog.
void TF_UartSet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_UartSet::FormShow() {
    QComboBox& combo = *ui.ComboBox1;
    combo.clear();
    const QList<platform::PortInfo> ports = m_ports();
    const QString current = QStringLiteral("COM%1").arg(ReadPortNumber(m_exeDir));
    for (const platform::PortInfo& port : ports) {
        combo.addItem(port.name);
        combo.setItemData(combo.count() - 1, PortToolTip(port), Qt::ToolTipRole);
    }
    int found = -1;
    for (int i = 0; i < ports.size() && found < 0; ++i) {
        if (ports[i].name.compare(current, Qt::CaseInsensitive) == 0) {
            found = i;
        }
    }
    if (found >= 0) {
        // The item is selected so the list opens on it; the text keeps the upper-case prefix.
        combo.setCurrentIndex(found);
        combo.setEditText(current);
    } else {
        combo.setCurrentIndex(ports.isEmpty() ? -1 : 0);
    }
}

void TF_UartSet::Button1Click() {
    const QString text = ui.ComboBox1->currentText();
    if (text.size() < 4) {
        m_prompts.warning(this, QStringLiteral("Input UART COM Number "),
                          QStringLiteral("Warring"));
        return;
    }
    // Whatever the first three characters are, the rest is the number.
    bool ok = false;
    qint32 number = text.mid(3).toInt(&ok, 10);
    if (!ok) {
        number = 1;
    }
    WritePortNumber(m_exeDir, number);
    accept();
}

void TF_UartSet::Button2Click() {
    reject();
}

void RunPortSettingsDialog(Prompts& prompts, const QString& exeDir, QWidget* centreOn,
                           PortListProvider ports) {
    {
        const auto F_UartSet = std::make_unique<TF_UartSet>(prompts, exeDir, std::move(ports));
        if (centreOn) {
            const QRect area = centreOn->window()->frameGeometry();
            F_UartSet->move(area.center() - F_UartSet->rect().center());
        }
        F_UartSet->exec();
    }
    platform::MarkHidden(PortSettingsPath(exeDir));
}

} // namespace portconfig
