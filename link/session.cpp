#include "link/session.h"

#include "link/frame.h"

namespace proto {

Session::Session(BlockWriter& port, SessionHooks hooks)
    : dispatcher_(status_, readCounter_, image_, std::move(hooks.blockStored)),
      transmit_(tx_, port, std::move(hooks.pumpEvents)),
      statusChanged_(std::move(hooks.statusChanged)) {}

void Session::receive(const std::uint8_t* bytes, std::size_t n) {
    AVS1ReceiveData(receiver_, bytes, n, *this);
}

void Session::DispatchFrame(const FrameReceiver& rx) {
    dispatcher_.DispatchFrame(rx);
    if (statusChanged_ && ObjectIdOf(rx.rxBuffer.data()) == statusObjectId) {
        statusChanged_();
    }
}

void Session::sendReadAll() {
    readCounter_ = 0;
    transmit_.SendReadAllRequest();
}

void Session::sendWrite(const settings::Block& block) {
    sendWrite(block, image_);
}

void Session::sendWrite(const settings::Block& block, const settings::SettingsImage& from) {
    transmit_.SendWriteFrame(block.objectHigh(), block.objectLow(),
                             static_cast<std::uint16_t>(block.capacity),
                             from.bytes.data() + block.offset);
}

void Session::sendCommit() {
    transmit_.SendCommitRequest();
}

} // namespace proto
