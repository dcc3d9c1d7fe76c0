/*
 * Builds the flight widget's view from one entry. When the entry's record holds a flight, the view
 * shows the shared flight layout; otherwise, with no flight or no record, it shows an invitation
 * to activate one. The chosen content goes to widgetBody together with the language and the flight
 * planner's url.
 */
#include "widgets/Selvane/FlightPlannerWidgetView.hpp"

#include "widgets/widgetkit/SystemSymbol.hpp"
#include "widgets/Selvane/FlightWidgetContent.hpp"
#include "widgets/Selvane/ViewText.hpp"
#include "widgets/Selvane/WidgetBody.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Selvane {

using namespace ViewText;
using WidgetKit::TextColor;
using WidgetKit::TextStyle;

namespace {

// Builds the content for an entry without a flight: an airplane symbol beside the translated
// title, then a sentence of invitation below them. Both texts follow the language passed in, which
// is English when there is no record.
QWidget* emptyState(const PrayerCore::AppLanguage& language)
{
    auto* state = new QWidget;
    state->setObjectName(QStringLiteral("emptyState"));
    auto* stack = new QVBoxLayout(state);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* label = new QHBoxLayout;
    label->setSpacing(6);
    label->addWidget(new WidgetKit::SymbolView("airplane", 14));
    auto* title = line(QStringLiteral("emptyTitle"), language.text("Flight planner"), TextStyle::headline, TextColor::primary, false);
    // A longer translation takes a second line rather than losing its end.
    title->wrapLines();
    label->addWidget(title, 1);
    stack->addLayout(label);

    auto* message = new WidgetKit::WidgetText(
        qt(language.text("Activate a saved flight in Orvessa to see its departure, prayer times and Qibla here.")),
        TextStyle::caption, TextColor::secondary);
    message->setObjectName(QStringLiteral("emptyMessage"));
    // The invitation is a sentence, not a single line: it wraps rather than shrinks.
    message->wrapLines();
    stack->addWidget(message);
    return state;
}

} // namespace

FlightPlannerWidgetView::FlightPlannerWidgetView(const PrayerEntry& entry,
                                                 const WidgetKit::WidgetEnvironment& environment, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FlightPlannerWidgetView"));
    // Without a record the texts fall back to English. With a record they follow its language, in
    // the empty state as well.
    const PrayerCore::AppLanguage language =
        entry.context ? entry.context->preferences.language : PrayerCore::AppLanguage::english();
    QWidget* content = nullptr;
    // Unlike the prayer-times widget, which draws the flight only while it is airborne, this view
    // draws the flight in every phase, before departure and after arrival included.
    if (entry.context && entry.context->flight) {
        content = new FlightWidgetContent(entry, *entry.context->flight, entry.context->preferences, environment);
    } else {
        content = emptyState(language);
    }
    widgetBody(this, content, language, QString::fromLatin1(url));
}

} // namespace Selvane
