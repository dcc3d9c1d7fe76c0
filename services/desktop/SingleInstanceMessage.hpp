#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The message a later copy of the application hands to the running one: four bytes of length
// (big-endian), then that many bytes: the link in UTF-8, followed, when there is an activation token, by
// a zero byte and the token. A link taken from a command line never holds a zero byte.
namespace platform::SingleInstanceMessage {

// The longest link that is passed on, in bytes of UTF-8. A longer one arrives as an empty link.
inline constexpr int maximumBytes = 4096;
// The longest activation token that is passed on; a longer one, or one that is not printable ASCII,
// arrives as an empty token.
inline constexpr int maximumTokenBytes = 512;
inline constexpr int headerBytes = 4;
// The most a packet after its header can hold.
inline constexpr int maximumPacketBytes = maximumBytes + 1 + maximumTokenBytes;

struct Message {
    QString text;  // the link; empty when it was too long or not UTF-8
    QString token; // the launcher's activation token; empty when there was none or it was unusable
    bool operator==(const Message&) const = default;
};

// Whether `token` may be passed on: printable ASCII without spaces, at most maximumTokenBytes.
bool isUsableToken(const QByteArray& token);

// The bytes that carry `text` and `token`: an empty text when it is too long or holds a zero byte, no token
// when it is not usable. The token goes along even when the text cannot: it still lets the window come
// forward.
QByteArray encode(const QString& text, const QString& token = QString());

// The message in the bytes received so far: none while it is incomplete; an empty message as soon as
// the header announces more than a packet can hold. Bytes after the packet are ignored.
std::optional<Message> decode(const QByteArray& received);

} // namespace platform::SingleInstanceMessage
