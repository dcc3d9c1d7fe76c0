// The message a later copy of the application sends to the running one: any bytes, as they arrive on the
// socket, either wait for more or give a message. A message that is complete is read the same whatever
// follows it, and any link and token a copy sends arrive unchanged (or empty when they cannot be sent).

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
        if (message->text.toUtf8().size() > Message::maximumBytes
            || message->token.toUtf8().size() > Message::maximumTokenBytes || Message::decode(bytes + "more") != message) {
            std::abort();
        }
    } else if (bytes.size() >= Message::headerBytes + Message::maximumPacketBytes) {
        std::abort(); // a reader that waits for more than a packet can hold would wait for ever
    }

    // The bytes as a sender's link, split at the first '|' into link and token: what arrives is that link
    // (empty when it cannot be sent) and that token (empty when it is not usable).
    const qsizetype bar = bytes.indexOf('|');
    const QString text = QString::fromUtf8(bar < 0 ? bytes : bytes.left(bar));
    const QByteArray tokenBytes = bar < 0 ? QByteArray() : bytes.mid(bar + 1);
    const QString token = QString::fromUtf8(tokenBytes);
    const QByteArray packet = Message::encode(text, token);
    const auto received = Message::decode(packet);
    const QByteArray textBytes = text.toUtf8();
    const QString expectedText =
        textBytes.size() > Message::maximumBytes || textBytes.contains('\0') ? QString() : text;
    const QString expectedToken = Message::isUsableToken(token.toUtf8()) ? token : QString();
    if (!received || received->text != expectedText || received->token != expectedToken
        || Message::decode(packet.left(packet.size() - 1)) == received) {
        std::abort();
    }
    return 0;
}
