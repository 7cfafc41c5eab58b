#pragma once
// Small helpers shared by the protocol tests.
#include "link/block_writer.h"
#include "link/frame.h"
#include "link/receiver.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

inline QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

inline QByteArray Frame(std::uint8_t control, std::uint16_t objectId, const QByteArray& payload) {
    QByteArray out(payload.size() + 10, '\0');
    proto::BuildFrame(control, objectId, reinterpret_cast<const std::uint8_t*>(payload.constData()),
                      static_cast<std::size_t>(payload.size()),
                      reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

// Records every dispatched frame as the bytes the receiver held at that moment.
struct RecordingSink : proto::FrameSink {
    QList<QByteArray> frames;
    void DispatchFrame(const proto::FrameReceiver& rx) override {
        frames.append(
            QByteArray(reinterpret_cast<const char*>(rx.rxBuffer.data()), rx.expectedLength));
    }
};

inline void Feed(proto::FrameReceiver& rx, const QByteArray& bytes, proto::FrameSink& sink) {
    proto::AVS1ReceiveData(rx, reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()), sink);
}

// A port that keeps every block written while it is open.
struct FakePort : proto::BlockWriter {
    bool open = true;
    QList<QByteArray> written;
    bool writeBlock(const std::uint8_t* data, std::uint16_t count) override {
        if (!open || count == 0) {
            return false;
        }
        written.append(QByteArray(reinterpret_cast<const char*>(data), count));
        return true;
    }
};
