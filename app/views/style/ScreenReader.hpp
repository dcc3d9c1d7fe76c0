#pragma once

#include <QString>

class QAbstractItemView;
class QLabel;
class QWidget;

// What screen readers are told beyond what Qt tells them by itself: which widgets only decorate, and
// which labels are status lines whose news is to be spoken when it comes.
namespace Orvessa::ScreenReader {

// Leaves a widget that carries no information of its own (a divider, a symbol beside a text that says the
// same, a drag handle) out of what a screen reader reads: it is reported as not shown, without a name.
// What it decorates still reads as before.
void decoration(QWidget& widget);

// Has a container that only lays out its children (the splitter between the sidebar and the screen) read as
// a plain group: its children read as before, the container adds no role of its own to what is heard.
void grouping(QWidget& widget);

// Makes `label` a status line: the line that tells how something the user did went ("Test queued…",
// "Location services are disabled…"). It still reads as a text in its place. Besides, when it appears on
// a screen already shown (made visible by itself) or its text changes while it shows, a screen reader
// hears the new text of its own accord: a notification, the child "statusAnnouncement" named by the
// text, shows, and hides again at once, so that reviewing the window meets the text once, in the line.
// Lines that show because their screen opens are read with the screen, not announced.
// Changes made in one pass of the event loop, and by the news already queued behind it, are heard once,
// with the last text.
void statusLine(QLabel& label);

// Has `view` heard at its current entry whenever it takes the focus (the section "Today", not only the list
// "Prayer Times"), as it is heard when the arrow keys move between its entries. Qt names only the view.
void currentItemTakesFocus(QAbstractItemView& view);

// Has a screen reader hear `text` now, of its own accord, as it hears a status line's news: for news that
// no line on the screen shows (how many places a search found). `place` is where the news comes from; a
// place not on screen says nothing.
void announce(QWidget& place, const QString& text);

// Shows `text` in a status line. The same text again announces nothing (the screens refresh their lines
// on every clock tick).
void setStatus(QLabel& label, const QString& text);

} // namespace Orvessa::ScreenReader
