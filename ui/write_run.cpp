#include "ui/write_run.h"

#include "platform/write_records.h"

#include <utility>

namespace ui {

WriteRun::WriteRun(proto::Session& session, platform::UserFiles files)
    : m_sequence(session), m_files(std::move(files)) {}

QString WriteRun::saveCopy(const settings::SettingsImage& image) {
    m_lastCopy = platform::SaveAutomaticCopy(m_files.tempDir, image);
    m_lastCopyImage = image;
    return m_lastCopy;
}

QString WriteRun::keepBeforeCopy(const settings::SettingsImage& controller) {
    if (m_lastCopy.isEmpty() || m_lastCopyImage != controller) {
        saveCopy(controller);
    }
    return m_lastCopy;
}

void WriteRun::start(const settings::SettingsImage& before, const settings::SettingsImage& toWrite,
                     bool verify) {
    m_changes = settings::CompareImages(before, settings::WithWrittenBlocks(before, toWrite));
    m_open = true;
    m_sequence.start(toWrite, verify, proto::WriteSequence::Clock::now());
}

void WriteRun::advance() {
    if (m_sequence.running()) {
        m_sequence.advance(proto::WriteSequence::Clock::now());
    }
}

void WriteRun::portLost(const std::string& why) {
    m_sequence.portLost(why);
}

bool WriteRun::takeFinished() {
    if (!m_open || !m_sequence.finished()) {
        return false;
    }
    m_open = false;
    return true;
}

QString WriteRun::record(const QString& device, const settings::SettingsImage& identity) {
    return platform::AppendWriteHistory(
        platform::WriteHistoryPath(m_files),
        platform::WriteHistoryEntry(QStringLiteral("ebikeset"), device, identity, m_lastCopy,
                                    m_changes, m_sequence.outcome()));
}

} // namespace ui
