#include "platform/text/ToolTip.hpp"

#include <QTextDocument>

namespace platform::text {

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    // Line breaks stay line breaks; runs of spaces fold into one, as anywhere in a tooltip that wraps.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace platform::text
