#pragma once

#include <QString>

namespace platform::text {

// A tooltip that shows `text` as it is written. Qt shows a tooltip as rich text whenever it looks like
// markup (Qt::mightBeRichText), so a place named "<b>Bold</b> & Co" would lose its tags and the user's
// text its meaning; such a text comes back escaped inside a paragraph that keeps its lines, which reads
// exactly as written.
// Any other text comes back unchanged, and an empty one stays empty (no tooltip).
QString plainToolTip(const QString& text);

} // namespace platform::text
