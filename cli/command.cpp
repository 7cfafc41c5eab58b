#include "cli/command.h"

#include "cli/escape.h"
#include "cli/output.h"
#include "platform/app_paths.h"
#include "platform/port_map.h"
#include "portconfig/port_settings.h"
#include "sim/simulated_debugger.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <cstdio>
#include <unistd.h>

namespace cli {

const QString kStdin = QStringLiteral("-");

void Print(const QString& text) {
    WriteOut(text.toLocal8Bit());
}

void PrintJson(const QJsonObject& json) {
    WriteOut(JsonBytes(QJsonDocument(json), QJsonDocument::Indented));
}

void PrintJsonLine(const QJsonObject& json) {
    WriteOut(JsonBytes(QJsonDocument(json), QJsonDocument::Compact) + '\n');
}

void WriteImage(const settings::SettingsImage& image) {
    WriteOut(
        std::string_view(reinterpret_cast<const char*>(image.bytes.data()), image.bytes.size()));
}

ProgressLine::ProgressLine() : m_enabled(isatty(STDERR_FILENO) == 1) {}

Connection::Progress ProgressLine::callback() {
    if (!m_enabled) {
        return {};
    }
    return [this](const QString& text) {
        std::fprintf(stderr, "\r%s\033[K", text.toLocal8Bit().constData());
        std::fflush(stderr);
        m_shown = true;
    };
}

void ProgressLine::clear() {
    if (m_shown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_shown = false;
    }
}

std::string Bytes(const QString& name) {
    return EncodeArgument(name).toStdString();
}

QString Shown(const QString& name) {
    return name == kStdin ? QStringLiteral("standard input") : PrintableName(name);
}

void FileFailure(const QString& name, const settings::SettingsFileError& error) {
    const auto wrongSize = [](const std::string& size) {
        return QString::fromStdString(settings::WrongSizeText(size));
    };
    if (error.cause() == settings::SettingsFileError::ReadBeyondEnd) {
        // How short: a copy cut off on the way, or no settings file at all.
        throw Failure(ExitUsage, QStringLiteral("%1: %2\n%1: %3")
                                     .arg(Shown(name), QString::fromStdString(error.what()),
                                          wrongSize(std::to_string(error.bytesRead()))));
    }
    if (error.cause() == settings::SettingsFileError::TooLong) {
        const std::string size = error.bytesRead() > 0
                                     ? std::to_string(error.bytesRead())
                                     : "more than " + std::to_string(settings::kImageSize);
        throw Failure(ExitUsage, QStringLiteral("%1: %2").arg(Shown(name), wrongSize(size)));
    }
    throw Failure(ExitUsage,
                  QStringLiteral("%1: %2").arg(Shown(name), QString::fromStdString(error.what())));
}

settings::SettingsImage Load(const QString& name) {
    settings::SettingsImage image;
    try {
        if (name == kStdin) {
            settings::LoadSettingsFd(STDIN_FILENO, image, settings::Extent::Exact);
        } else {
            settings::LoadSettingsFile(Bytes(name), image, settings::Extent::Exact);
        }
    } catch (const settings::SettingsFileError& error) {
        FileFailure(name, error);
    }
    return image;
}

void Save(const QString& name, const settings::SettingsImage& image) {
    try {
        settings::SaveSettingsFile(Bytes(name), image);
    } catch (const settings::SettingsFileError& error) {
        FileFailure(name, error);
    }
}

QString DevicePath(const Arguments& a, std::unique_ptr<sim::SimulatedDebugger>& demo) {
    if (!a.devices.isEmpty()) {
        return a.devices.first();
    }
    if (a.port) {
        const QString path = platform::PortDevicePath(
            *a.port,
            portconfig::PortSettingsPath(
                platform::UserFileLocations(QCoreApplication::applicationDirPath()).settingsDir));
        if (path.isEmpty()) {
            throw Failure(
                ExitLink,
                QStringLiteral("cannot open port %1: no device has that number").arg(*a.port));
        }
        return path;
    }
    try {
        demo = std::make_unique<sim::SimulatedDebugger>();
        demo->start();
    } catch (const std::exception& error) {
        throw Failure(ExitLink, QStringLiteral("cannot start the simulated debugger: %1")
                                    .arg(QString::fromStdString(error.what())));
    }
    return QString::fromStdString(demo->devicePath());
}

} // namespace cli

std::optional<QString> cli::GivenOptions::value(const char* name) const {
    const QStringList given = values(name);
    return given.isEmpty() ? std::nullopt : std::optional(given.last());
}

std::optional<QString> cli::FormatOption(const Arguments& a, const Command& command) {
    const std::optional<QString> format = a.options.value("format");
    if (!format) {
        return format;
    }
    if (!QStringList{QStringLiteral("csv"), QStringLiteral("html"), QStringLiteral("pdf")}.contains(
            *format)) {
        UsageError(QStringLiteral("--format takes csv, html or pdf, not '%1'").arg(*format),
                   &command);
    }
    if (a.options.has("json")) {
        UsageError(QStringLiteral("--json and --format cannot be given together"), &command);
    }
    return format;
}

QString cli::OneLineForms(const Command& command, const QString& separator) {
    return QString::fromUtf8(command.synopsis).split(QLatin1Char('\n')).join(separator);
}

void cli::UsageError(const QString& message, const Command* command) {
    const QString hint =
        command
            ? QStringLiteral("usage: ebikeset-cli %1 (ebikeset-cli %2 --help for more)")
                  .arg(OneLineForms(*command, QStringLiteral(" | ")), QLatin1String(command->name))
            : QStringLiteral("usage: ebikeset-cli COMMAND [ARGUMENTS] (ebikeset-cli --help "
                             "for more)");
    throw Failure(ExitUsage, PrintableName(message) + QLatin1Char('\n') + hint);
}
