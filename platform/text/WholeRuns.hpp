#pragma once

#include <QString>

// Wrapping a line where people read it: a pair of coordinates ("18.62, -99.22") and a time zone identifier
// ("America/Mexico_City", "America/Port-au-Prince") are read as one thing, yet the usual line-breaking
// rules allow a break after the comma's space, the slash or the hyphen.
namespace platform::text {

// `text` with no place left to break a line inside a pair of coordinates or a zone identifier: the spaces
// in such a run become no-break spaces, and a word joiner (U+2060) stands at every other place where a
// line could break inside it. Elsewhere the text is unchanged. Only for what is drawn: stored names,
// identifiers and what a screen reader reads keep the text as it was.
QString withWholeRuns(const QString& text);

} // namespace platform::text
