#include "services/desktop/SingleInstanceMessage.hpp"

#include <QtEndian>

namespace platform::SingleInstanceMessage {

QByteArray encode(const QString& message)
{
    QByteArray bytes = message.toUtf8();
    if (bytes.size() > maximumBytes) {
        bytes.clear();
    }
    QByteArray packet(headerBytes, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(bytes.size()), packet.data());
    return packet + bytes;
}

std::optional<QString> decode(const QByteArray& received)
{
    if (received.size() < headerBytes) {
        return std::nullopt;
    }
    const quint32 length = qFromBigEndian<quint32>(received.constData());
    if (length > static_cast<quint32>(maximumBytes)) {
        return QString();
    }
    if (received.size() < headerBytes + static_cast<qsizetype>(length)) {
        return std::nullopt;
    }
    const QByteArray bytes = received.mid(headerBytes, length);
    QString text = QString::fromUtf8(bytes);
    // Bytes that are not UTF-8 are not a link; the message still brings the window forward.
    if (text.toUtf8() != bytes) {
        text.clear();
    }
    return text;
}

} // namespace platform::SingleInstanceMessage
