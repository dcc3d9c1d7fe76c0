/*
 * Builds the gallery window. At the top are a problems label and a note on window placement. Below
 * them is one section per widget configuration: its name, its description, and, for each supported
 * family, a fixed-size preview made from the configuration's snapshot with an Add button under it.
 * Everything under the two labels lives in one list widget, which rebuild deletes and recreates so
 * that the sections follow the current configurations and language. Add buttons ask the host for a
 * new widget at a position worked out here from the primary screen and the current window count.
 */
#include "widgets/host/WidgetGallery.hpp"

#include "widgets/widgetkit/TimelineProviderContext.hpp"
#include "widgets/host/WidgetHost.hpp"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace WidgetHost {

namespace {

// Where a new widget goes: the top-right corner of the primary screen, a little lower for each one.
QPoint newWidgetPosition(const Host& host, WidgetKit::WidgetFamily family)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, positions are worked out from a 1280 by 800 area at the origin.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QSize size = WidgetKit::widgetSize(family);
    // The open-window count modulo 4 picks one of four rows, so the fifth widget starts over at
    // the top row; with a height of 100 and two windows open, the offset is 2 × 116 = 232.
    const int offset = static_cast<int>(host.windows().size() % 4) * (size.height() + 16);
    // Puts the widget's right side about 24 pixels in from the right edge, and its top 24 pixels
    // below the area's top plus the row offset.
    return {area.right() - size.width() - 24, area.top() + 24 + offset};
}

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The size's name in a sentence ("Add …, small").
std::string familyName(WidgetKit::WidgetFamily family, const PrayerCore::AppLanguage& language)
{
    switch (family) {
    case WidgetKit::WidgetFamily::systemSmall:
        return language.text("small");
    case WidgetKit::WidgetFamily::systemMedium:
        return language.text("medium");
    }
    // Any family without a translated name falls back to its raw value.
    return std::string(WidgetKit::rawValue(family));
}

} // namespace

WidgetGallery::WidgetGallery(Host& host, std::shared_ptr<const platform::Clock> clock, QWidget* parent)
    : QWidget(parent), host_(host), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("WidgetGallery"));
    layout_ = new QVBoxLayout(this);
    problems_ = new QLabel(this);
    problems_->setObjectName(QStringLiteral("gallery.problems"));
    problems_->setWordWrap(true);
    problems_->setTextFormat(Qt::PlainText);
    problems_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    problems_->setFrameShape(QFrame::StyledPanel);
    problems_->setMargin(8);
    layout_->addWidget(problems_);
    unplaced_ = new QLabel(this);
    unplaced_->setObjectName(QStringLiteral("gallery.unplaced"));
    unplaced_->setWordWrap(true);
    unplaced_->setTextFormat(Qt::PlainText);
    layout_->addWidget(unplaced_);
    // The list is built once here; later changes show only after another call to rebuild.
    rebuild();
}

void WidgetGallery::updateProblems()
{
    const QStringList problems = host_.problems();
    problems_->setText(problems.join(QStringLiteral("\n\n")));
    problems_->setAccessibleName(problems_->text());
    // The label is hidden when there are no problems, so no empty frame is shown.
    problems_->setVisible(!problems.isEmpty());
    unplaced_->setText(host_.placesWidgets()
                           ? QString()
                           : qt(host_.language().text(
                                 "This desktop does not let programs place their windows. Your widgets show where it "
                                 "puts them, and the places you gave them are kept for a desktop that does.")));
    unplaced_->setVisible(!host_.placesWidgets());
    // A message that comes while the gallery is open (a save failed, a copy was kept) takes room of its
    // own rather than squeezing the previews under their buttons.
    if (isVisible()) {
        // Layouts with a height-for-width, as word-wrapped labels make, give the height needed at
        // the current width; otherwise the size hint's height is used. The window only grows here
        // and never shrinks.
        const int needed = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
        if (needed > height()) {
            resize(width(), needed);
        }
    }
}

void WidgetGallery::rebuild()
{
    const PrayerCore::AppLanguage language = host_.language();
    setWindowTitle(qt(language.text("Widgets")));
    // Right-to-left languages mirror the layout of the whole gallery.
    setLayoutDirection(language.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    updateProblems();
    // Deleting the old list also removes its child widgets and the connections of their buttons;
    // on the first call the pointer is null and the delete does nothing.
    delete list_;
    list_ = new QWidget(this);
    auto* list = new QVBoxLayout(list_);
    list->setSpacing(18);
    // Sections appear in the order in which the host returns the configurations.
    for (const auto& configuration : host_.configurations()) {
        const QString kind = QString::fromStdString(configuration->kind());
        auto* section = new QWidget;
        section->setObjectName(QStringLiteral("gallery.") + kind);
        auto* sectionLayout = new QVBoxLayout(section);
        sectionLayout->setContentsMargins(0, 0, 0, 0);

        auto* name = new QLabel(QString::fromStdString(configuration->displayName()));
        name->setObjectName(QStringLiteral("displayName"));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        sectionLayout->addWidget(name);
        auto* description = new QLabel(QString::fromStdString(configuration->description()));
        description->setObjectName(QStringLiteral("description"));
        description->setWordWrap(true);
        sectionLayout->addWidget(description);

        auto* previews = new QHBoxLayout;
        for (const WidgetKit::WidgetFamily family : configuration->supportedFamilies()) {
            auto* column = new QVBoxLayout;
            auto* frame = new QFrame;
            frame->setObjectName(QStringLiteral("preview.") + QString::fromLatin1(WidgetKit::rawValue(family).data()));
            frame->setFixedSize(WidgetKit::widgetSize(family));
            frame->setFrameShape(QFrame::StyledPanel);
            auto* frameLayout = new QVBoxLayout(frame);
            frameLayout->setContentsMargins(0, 0, 0, 0);
            // The view is added inside the callback, so a snapshot that never calls back leaves
            // the frame empty.
            configuration->getSnapshot(WidgetKit::TimelineProviderContext::forFamily(family, true),
                                       [&](WidgetKit::AnyTimelineEntry entry) {
                                           frameLayout->addWidget(configuration->makeView(
                                               entry, WidgetKit::WidgetEnvironment {family, clock_}, frame));
                                       });
            column->addWidget(frame);
            auto* add = new QPushButton(qt(language.text("Add")));
            add->setObjectName(QStringLiteral("add.") + QString::fromLatin1(WidgetKit::rawValue(family).data()));
            // Every section has one of these per size: the spoken name says which widget, which size.
            const QString addWhat = qt(language.text(
                "Add {widget}, {size}", {{"widget", configuration->displayName()}, {"size", familyName(family, language)}}));
            add->setAccessibleName(addWhat);
            add->setToolTip(addWhat);
            // Kind and family are copied into the slot, but the position is worked out at click
            // time, so it uses the window count at that moment.
            connect(add, &QPushButton::clicked, this, [this, kind, family] {
                host_.addWidget(kind, family, newWidgetPosition(host_, family));
            });
            column->addWidget(add, 0, Qt::AlignHCenter);
            previews->addLayout(column);
        }
        // The stretch keeps the previews packed toward the starting edge instead of spreading them
        // across the width.
        previews->addStretch(1);
        sectionLayout->addLayout(previews);
        list->addWidget(section);
    }
    // The list is added last, so it always sits below the two message labels.
    layout_->addWidget(list_);
}

} // namespace WidgetHost
