// The message a later copy of the application sends to the running one: any bytes, as they arrive on the
// socket, either wait for more, give a text, or give an empty text. A message that is complete is read the
// same whatever follows it, and any text a copy sends arrives unchanged (or empty when too long).

#include "services/desktop/SingleInstanceMessage.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace Message = platform::SingleInstanceMessage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto message = Message::decode(bytes);
    if (message) {
        if (message->toUtf8().size() > Message::maximumBytes || Message::decode(bytes + "more") != message) {
            std::abort();
        }
    } else if (bytes.size() >= Message::headerBytes + Message::maximumBytes) {
        std::abort();  // a reader that waits for more than a message can hold would wait for ever
    }

    // The bytes as a sender's text: what arrives is that text, or empty when it is too long.
    const QString text = QString::fromUtf8(bytes);
    const QByteArray packet = Message::encode(text);
    const auto received = Message::decode(packet);
    const QString expected = text.toUtf8().size() > Message::maximumBytes ? QString() : text;
    if (!received || *received != expected || Message::decode(packet.left(packet.size() - 1)) == received) {
        std::abort();
    }
    return 0;
}
