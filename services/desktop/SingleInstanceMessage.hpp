#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The message a later copy of the application hands to the running one: four bytes of length
// (big-endian), then that many bytes of UTF-8.
namespace platform::SingleInstanceMessage {

// The longest message that is passed on, in bytes of UTF-8. A longer one arrives as an empty message.
inline constexpr int maximumBytes = 4096;
inline constexpr int headerBytes = 4;

// The bytes that carry `message`; an empty message when it is longer than maximumBytes.
QByteArray encode(const QString& message);

// The message in the bytes received so far: none while it is incomplete; an empty text as soon as the
// header announces more than maximumBytes, and when the bytes are not UTF-8. Bytes after the message
// are ignored.
std::optional<QString> decode(const QByteArray& received);

} // namespace platform::SingleInstanceMessage
