#pragma once

namespace WidgetHost {

class Host;

// For the tests that run the host program: when the environment variable ORVESSA_WIDGET_HOST_PROBE is
// set, the host prints "widgets-shown <count> on <Qt platform>" on standard output once every widget it has
// restored so far has painted for the first time (at once when there are none): the shared record has then
// been read, every timeline built and shown; and "widgets-placed <count>" each time that, after a change of
// the screens, every widget is shown where the host put it anew. Does nothing otherwise.
void installShownProbe(Host& host);

} // namespace WidgetHost
