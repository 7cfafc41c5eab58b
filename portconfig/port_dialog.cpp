#include "portconfig/port_dialog.h"

#include "platform/file_attributes.h"
#include "platform/port_map.h"
#include "platform/widgets/prompts.h"
#include "portconfig/port_settings.h"
#include "ui_TF_UartSet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <memory>

namespace portconfig {

using platform::Prompts;
using platform::RunGuarded;

namespace {

QFont PixelFont(QFont font, const QStringList& families, int pixels) {
    font.setFamilies(families);
    font.setPixelSize(pixels);
    return font;
}

QString PortToolTip(const platform::PortInfo& port) {
    return port.description.isEmpty() ? port.device : port.device + '\n' + port.description;
}

QString PortDetail(const platform::PortInfo& port) {
    return port.description.isEmpty()
               ? port.device
               : QStringLiteral("%1 (%2)").arg(port.device, port.description);
}

constexpr int kDetailRole = Qt::UserRole + 1;

// The list shows each port's device and description after its name; the item's own text, which
// the edit field takes and Save parses, stays "COM<n>".
class PortItemDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString detail = index.data(kDetailRole).toString();
        if (!detail.isEmpty()) {
            option->text += QStringLiteral("   ") + detail;
        }
    }
};

// The number Save stores for a text: whatever the first three characters are, the rest is the
// number; 1 when it is none.
qint32 PortNumberOf(const QString& text) {
    bool ok = false;
    const qint32 number = text.mid(3).toInt(&ok, 10);
    return ok ? number : 1;
}

// A typed device path (/dev/ttyUSB0, /dev/serial/by-id/..., a pseudo-terminal) rather than a
// port name; empty when the text is none.
QString TypedDevice(const QString& text) {
    const QString path = text.trimmed();
    return path.startsWith(QLatin1Char('/')) ? path : QString();
}

} // namespace

TF_UartSet::TF_UartSet(Prompts& prompts, const QString& exeDir, PortListProvider ports,
                       QWidget* parent)
    : QDialog(parent), m_form(std::make_unique<Ui::TF_UartSet>()), m_ui(*m_form),
      m_prompts(prompts), m_exeDir(exeDir), m_ports(std::move(ports)) {
    m_ui.setupUi(this);
    if (!m_ports) {
        m_ports = [exeDir] { return platform::ListSerialPorts(PortSettingsPath(exeDir)); };
    }

    // The designed fonts, with a fallback where they are not installed. Sizes are in pixels,
    // which the form file cannot express.
    setFont(
        PixelFont(font(), {QStringLiteral("MS Sans Serif"), QApplication::font().family()}, 11));
    const QFont captions = PixelFont(
        font(), {QString::fromUtf8("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")}, 16);
    m_ui.GroupBox2->setFont(captions);
    m_ui.Button1->setFont(captions);
    m_ui.Button2->setFont(captions);
    m_ui.DeviceLabel->setFont(font());
    m_ui.ComboBox1->setItemDelegate(new PortItemDelegate(m_ui.ComboBox1));
    m_ui.ComboBox1->view()->setTextElideMode(Qt::ElideNone);
    connect(m_ui.ComboBox1, &QComboBox::editTextChanged, this, &TF_UartSet::showDevice);
    // Wide enough for a device path under /dev/serial/by-id/.
    resize(420, 230);
    // What is typed is what is stored: no completion from the listed ports.
    m_ui.ComboBox1->setCompleter(nullptr);

    const auto guarded = [this](void (TF_UartSet::*handler)()) {
        return [this, handler] { RunGuarded(m_prompts, this, [&] { (this->*handler)(); }); };
    };
    connect(m_ui.Button1, &QPushButton::clicked, this, guarded(&TF_UartSet::Button1Click));
    connect(m_ui.Button2, &QPushButton::clicked, this, guarded(&TF_UartSet::Button2Click));
}

TF_UartSet::~TF_UartSet() = default;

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
    QComboBox& combo = *m_ui.ComboBox1;
    combo.clear();
    const QList<platform::PortInfo> ports = m_ports();
    const QString current = platform::PortName(ReadPortNumber(m_exeDir));
    m_listed = ports;
    for (const platform::PortInfo& port : ports) {
        combo.addItem(port.name);
        combo.setItemData(combo.count() - 1, PortToolTip(port), Qt::ToolTipRole);
        combo.setItemData(combo.count() - 1, PortDetail(port), kDetailRole);
    }
    combo.view()->setMinimumWidth(combo.view()->sizeHintForColumn(0) + 8);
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
    const QString text = m_ui.ComboBox1->currentText();
    if (const QString device = TypedDevice(text); !device.isEmpty()) {
        saveDevice(device);
        return;
    }
    if (text.size() < 4) {
        m_prompts.warning(this, QStringLiteral("Input UART COM Number "), Prompts::warringTitle());
        return;
    }
    const qint32 number = PortNumberOf(text);
    WritePortNumber(m_exeDir, number);
    // A USB adapter is kept by its stable name, so it is found again in another socket.
    const QString name = platform::PortName(number);
    for (const platform::PortInfo& port : m_listed) {
        if (port.name.compare(name, Qt::CaseInsensitive) == 0 && !port.stableName.isEmpty() &&
            port.stableName != port.device) {
            WritePortDevice(m_exeDir, number, port.stableName);
            break;
        }
    }
    accept();
}

// A device path is kept under [Ports] with a number of its own, which becomes the port.
void TF_UartSet::saveDevice(const QString& device) {
    if (!QFileInfo::exists(device)) {
        m_prompts.warning(this,
                          tr("%1 does not exist. Plug the adapter in, or type its path as "
                             "ls -l /dev/serial/by-id/ shows it.")
                              .arg(device),
                          Prompts::warringTitle());
        return;
    }
    const qint32 number = PortNumberForDevice(m_exeDir, device);
    WritePortDevice(m_exeDir, number, device);
    WritePortNumber(m_exeDir, number);
    accept();
}

// Under the field: the device the text names, as listed, or as the number would open it.
void TF_UartSet::showDevice(const QString& text) {
    for (const platform::PortInfo& port : m_listed) {
        if (port.name.compare(text, Qt::CaseInsensitive) == 0) {
            m_ui.DeviceLabel->setText(PortDetail(port));
            return;
        }
    }
    if (const QString typed = TypedDevice(text); !typed.isEmpty()) {
        m_ui.DeviceLabel->setText(
            QFileInfo::exists(typed)
                ? tr("kept as %1").arg(platform::PortName(PortNumberForDevice(m_exeDir, typed)))
                : tr("%1 (not present)").arg(typed));
        return;
    }
    if (text.size() < 4) {
        m_ui.DeviceLabel->clear();
        return;
    }
    const QString device = platform::PortDevicePath(PortNumberOf(text), PortSettingsPath(m_exeDir));
    m_ui.DeviceLabel->setText(device.isEmpty()            ? tr("no device has this number")
                              : QFileInfo::exists(device) ? device
                                                          : tr("%1 (not present)").arg(device));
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
