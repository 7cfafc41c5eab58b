#include "ui/write_run.h"

#include "settings/compare.h"

#include <utility>

namespace ui {

WriteRun::WriteRun(proto::Session& session, platform::UserFiles files)
    : m_sequence(session), m_files(std::move(files)),
      m_journal(platform::WriteHistoryPath(m_files)) {}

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

QString WriteRun::start(platform::WriteIntent intent, const settings::SettingsImage& toWrite,
                        bool verify) {
    intent.program = QStringLiteral("ebikeset");
    intent.changes = settings::CompareImages(
        intent.controller, settings::WithWrittenBlocks(intent.controller, toWrite));
    const QString error = m_journal.begin(intent);
    if (!error.isEmpty()) {
        return error;
    }
    m_open = true;
    m_sequence.start(toWrite, verify, proto::WriteSequence::Clock::now());
    return {};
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

QString WriteRun::record() {
    return m_journal.finish(m_sequence.outcome(), m_sequence.image());
}

} // namespace ui
