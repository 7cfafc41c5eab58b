#pragma once
#include "link/write_sequence.h"
#include "platform/app_paths.h"
#include "platform/write_records.h"
#include "settings/settings_image.h"

#include <QString>

namespace ui {

// Write All from its start to its record: the before-copy, the intent in the write history, the
// write sequence with its verification, and the outcome in the history. Also keeps the newest
// automatic copy, so a write right after a read reuses the read's copy.
class WriteRun {
  public:
    WriteRun(proto::Session& session, platform::UserFiles files);

    // Saves the image as a new automatic copy and returns its path.
    QString saveCopy(const settings::SettingsImage& image);
    // The newest automatic copy when it holds `controller`, else a new one. Throws
    // settings::SettingsFileError when none can be saved.
    QString keepBeforeCopy(const settings::SettingsImage& controller);

    // Records the write's intent in the history, then starts sending `toWrite`. The intent's
    // controller is what the controller holds (or, when not known, the image the window shows);
    // its changes are filled in here. Returns why the intent could not be recorded, and then
    // sends nothing.
    QString start(platform::WriteIntent intent, const settings::SettingsImage& toWrite,
                  bool verify);
    void advance();
    void portLost(const std::string& why);
    bool running() const { return m_sequence.running(); }
    bool readingBack() const {
        return m_sequence.phase() == proto::WriteSequence::Phase::ReadingBack;
    }
    bool sending() const { return m_sequence.phase() == proto::WriteSequence::Phase::Sending; }
    void objectStored(const settings::Block& block) { m_sequence.objectStored(block); }

    // True once, when a started write has ended and its report is due.
    bool takeFinished();
    const proto::WriteOutcome& outcome() const { return m_sequence.outcome(); }
    const settings::SettingsImage& written() const { return m_sequence.image(); }
    // Records how the finished write ended; an empty result, or why it could not.
    QString record();

  private:
    proto::WriteSequence m_sequence;
    const platform::UserFiles m_files;
    bool m_open = false; // started and not yet reported
    platform::WriteJournal m_journal;
    QString m_lastCopy; // the newest automatic copy and what it holds
    settings::SettingsImage m_lastCopyImage;
};

} // namespace ui
