#pragma once
// A programming station: one profile applied to every bike that comes to any of several
// adapters. Each adapter is served on its own by a small state machine on the one event loop:
// wait for a controller to come on line, read it, apply and write, check, report, wait for it
// to go off line.
#include "cli/connection.h"
#include "platform/app_paths.h"
#include "settings/profile.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace cli {

// One line of the station's report: a bike, or an adapter lost or back.
struct BikeReport {
    enum class Result { Ok, Failed, Skipped, Lost, Back };
    QDateTime time;
    QString adapter;
    QString serialNumber; // the controller's (escaped for the terminal); empty before a read
    QString model;
    Result result = Result::Ok;
    QString why; // why it failed or was skipped; for a bike done, what was done
    int exitCode = ExitOk;
    QStringList notTaken; // a failed check: the fields the controller holds otherwise
    QString profile;
    QString profileSha256;
    // A bike done: what its controller holds now and, when this run wrote it, what it held before.
    std::optional<settings::SettingsImage> holds;
    std::optional<settings::SettingsImage> before;
};

struct StationSetup {
    settings::Profile profile;
    QString profileSha256; // of the profile's file
    QStringList devices;
    bool force = false; // apply to other models and hardware versions too
    bool again = false; // write a serial number done in this run again
    Timeout timeout{5000};
    platform::UserFiles files; // where the copies before a write and the history go
    bool history = true;       // no record in the history, no write
};

class Station : public QObject {
  public:
    using Reporter = std::function<void(const BikeReport&)>;

    Station(StationSetup setup, Reporter reporter, QObject* parent = nullptr);
    ~Station() override;

    // Opens every adapter; one that cannot be opened is reported lost and looked for again.
    void start();
    // Ends the bikes in progress, each reported as failed with what was sent.
    void stop();

  private:
    class Adapter;

    StationSetup m_setup;
    Reporter m_reporter;
    std::set<QString> m_done;    // serial numbers written in this run
    std::set<QString> m_serving; // serial numbers an adapter is reading or writing now
    std::vector<std::unique_ptr<Adapter>> m_adapters;
};

} // namespace cli
