#include "platform/text/ToolTip.hpp"

#include <QTextDocument>

namespace platform::text {

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    // Kept on its lines as written, as a plain tooltip is: Qt would otherwise wrap rich text at a width of
    // its own choosing, even a short name.
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace platform::text
