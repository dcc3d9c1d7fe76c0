/*
 * Lays out a widget view's root around its content and gives the root the attributes both views
 * share.
 */
#include "widgets/Selvane/WidgetBody.hpp"

#include "widgets/widgetkit/WidgetModifiers.hpp"

#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

namespace Selvane {

void widgetBody(QWidget* root, QWidget* content, const PrayerCore::AppLanguage& language, const QString& url)
{
    // The layout is installed on root, which owns it; content is added to it and so placed inside
    // root.
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(0);
    // Equal stretches above and below split any extra height evenly, keeping content centred.
    layout->addStretch(1);
    layout->addWidget(content);
    layout->addStretch(1);

    WidgetKit::containerBackground(root);
    root->setLocale(QLocale(QString::fromStdString(language.locale())));
    // Children inherit this direction unless they set their own, as the Qibla dial does.
    root->setLayoutDirection(language.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    WidgetKit::widgetURL(root, url);
}

} // namespace Selvane
