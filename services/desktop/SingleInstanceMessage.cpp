/*
 * Packs a link and an optional activation token into one length-prefixed packet, and reads such a
 * packet back from bytes that may arrive in pieces. A text or token that cannot be passed on is
 * dropped on its own, never the whole message.
 */
#include "services/desktop/SingleInstanceMessage.hpp"

#include <QtEndian>

#include <algorithm>

namespace platform::SingleInstanceMessage {

bool isUsableToken(const QByteArray& token)
{
    if (token.isEmpty() || token.size() > maximumTokenBytes) {
        return false;
    }
    // Bytes up to 0x20 (controls and space) fail the lower bound, and 0x7f and above fail the
    // upper one, whether char is signed or not.
    return std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

QByteArray encode(const QString& text, const QString& token)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > maximumBytes || bytes.contains('\0')) {
        bytes.clear();
    }
    if (const QByteArray tokenBytes = token.toUtf8(); isUsableToken(tokenBytes)) {
        // A text "x" with the token "T1" gives "x", a zero byte, then "T1": the header holds the
        // length 4.
        bytes += '\0' + tokenBytes;
    }
    QByteArray packet(headerBytes, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(bytes.size()), packet.data());
    return packet + bytes;
}

std::optional<Message> decode(const QByteArray& received)
{
    if (received.size() < headerBytes) {
        return std::nullopt;
    }
    const quint32 length = qFromBigEndian<quint32>(received.constData());
    // An impossible length gives an empty message at once, so the reader does not wait for up to 4
    // GiB of bytes that could never be valid.
    if (length > static_cast<quint32>(maximumPacketBytes)) {
        return Message{};
    }
    if (received.size() < headerBytes + static_cast<qsizetype>(length)) {
        return std::nullopt;
    }
    const QByteArray packet = received.mid(headerBytes, length);
    const qsizetype zero = packet.indexOf('\0');
    const QByteArray bytes = zero < 0 ? packet : packet.left(zero);
    const QByteArray token = zero < 0 ? QByteArray() : packet.mid(zero + 1);
    Message message;
    message.text = QString::fromUtf8(bytes);
    // Bytes that are not UTF-8 are not a link; the message still brings the window forward.
    if (bytes.size() > maximumBytes || message.text.toUtf8() != bytes) {
        message.text.clear();
    }
    if (isUsableToken(token)) {
        message.token = QString::fromLatin1(token);
    }
    return message;
}

} // namespace platform::SingleInstanceMessage
