#pragma once

// The X server's screens as a test sets them: RandR's monitors, of which Qt and window managers make their
// screens. The few requests it takes are made by hand (a few bytes each), without the RandR library.

#include <QRect>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace randr_monitors {

inline xcb_extension_t randr {"RANDR", 0};
inline constexpr std::uint8_t getScreenResourcesCurrent = 25;
inline constexpr std::uint8_t setMonitor = 43;
inline constexpr std::uint8_t deleteMonitor = 44;

inline xcb_window_t rootOf(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

inline xcb_atom_t atom(xcb_connection_t* connection, const std::string& name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Sends `request` (its header's length is filled in) and waits for its answer; false on an error.
inline bool call(xcb_connection_t* connection, std::uint8_t opcode, std::vector<std::uint8_t> request,
                 std::vector<std::uint8_t>* reply = nullptr)
{
    iovec parts[3];
    parts[2].iov_base = request.data();
    parts[2].iov_len = request.size();
    xcb_protocol_request_t protocol {1, &randr, opcode, reply == nullptr};
    const unsigned int sequence = xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    xcb_generic_error_t* error = nullptr;
    if (reply == nullptr) {
        error = xcb_request_check(connection, {sequence});
    } else if (void* answer = xcb_wait_for_reply(connection, sequence, &error)) {
        const auto* bytes = static_cast<const std::uint8_t*>(answer);
        const std::uint32_t length = reinterpret_cast<const xcb_generic_reply_t*>(answer)->length;
        reply->assign(bytes, bytes + 32 + 4 * std::size_t(length));
        std::free(answer);
    }
    const bool failed = error != nullptr || xcb_connection_has_error(connection) != 0;
    std::free(error);
    return !failed;
}

template <typename Value>
inline void append(std::vector<std::uint8_t>& bytes, Value value)
{
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
}

// The request's header (opcodes and length, which XCB fills in) and the root window.
inline std::vector<std::uint8_t> onRoot(xcb_connection_t* connection)
{
    std::vector<std::uint8_t> bytes(4, 0);
    append<std::uint32_t>(bytes, rootOf(connection));
    return bytes;
}

// The server's first output (Xvfb has one, "screen"), or 0.
inline std::uint32_t firstOutput(xcb_connection_t* connection)
{
    std::vector<std::uint8_t> reply;
    if (!call(connection, getScreenResourcesCurrent, onRoot(connection), &reply) || reply.size() < 32) {
        return 0;
    }
    std::uint16_t crtcs = 0;
    std::uint16_t outputs = 0;
    std::memcpy(&crtcs, reply.data() + 16, 2);
    std::memcpy(&outputs, reply.data() + 18, 2);
    const std::size_t at = 32 + 4 * std::size_t(crtcs);
    std::uint32_t output = 0;
    if (outputs > 0 && reply.size() >= at + 4) {
        std::memcpy(&output, reply.data() + at, 4);
    }
    return output;
}

// Makes (or changes) the monitor `name` at `area` (device pixels), showing `output` (0: none). Qt makes a
// screen of each monitor. A monitor lasts as long as the connection that made it.
inline bool setMonitorArea(xcb_connection_t* connection, const std::string& name, QRect area,
                           std::uint32_t output = 0)
{
    std::vector<std::uint8_t> bytes = onRoot(connection);
    append<std::uint32_t>(bytes, atom(connection, name));
    append<std::uint8_t>(bytes, 0);                        // not primary
    append<std::uint8_t>(bytes, 0);                        // not automatic
    append<std::uint16_t>(bytes, output != 0 ? 1 : 0);     // outputs
    append<std::int16_t>(bytes, std::int16_t(area.x()));
    append<std::int16_t>(bytes, std::int16_t(area.y()));
    append<std::uint16_t>(bytes, std::uint16_t(area.width()));
    append<std::uint16_t>(bytes, std::uint16_t(area.height()));
    append<std::uint32_t>(bytes, 370);                     // millimetres
    append<std::uint32_t>(bytes, 264);
    if (output != 0) {
        append<std::uint32_t>(bytes, output);
    }
    return call(connection, setMonitor, bytes);
}

inline bool removeMonitor(xcb_connection_t* connection, const std::string& name)
{
    std::vector<std::uint8_t> bytes = onRoot(connection);
    append<std::uint32_t>(bytes, atom(connection, name));
    return call(connection, deleteMonitor, bytes);
}

} // namespace randr_monitors
