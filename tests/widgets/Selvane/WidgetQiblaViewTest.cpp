// The Qibla mini-dial: caption and spoken label rounding, and its fixed direction.

#include "widgets/Selvane/WidgetQiblaView.hpp"

#include "tests/widgets/WidgetTestSupport.hpp"

#include <QAccessible>

#include <gtest/gtest.h>

using PrayerCore::AppLanguage;
using Selvane::WidgetQiblaView;

// Cases pin the rounding: 12.44 gives 12.4 and 12, and 294.96 gives 295.0 and 295. 359.5 keeps one
// decimal in the caption but its spoken label rounds up to 360 rather than wrapping to 0.
TEST(WidgetQiblaViewTest, CaptionHasOneDecimalAndTheLabelWholeDegrees)
{
    // Builds the one offscreen QApplication on first call; widgets cannot be constructed without
    // it.
    widget_test::application();
    const struct {
        double bearing;
        const char* caption;
        const char* label;
    } cases[] = {
        {12.44, "Qibla 12.4°", "Qibla: 12 degrees clockwise from true north"},
        {359.5, "Qibla 359.5°", "Qibla: 360 degrees clockwise from true north"},
        {0.0, "Qibla 0.0°", "Qibla: 0 degrees clockwise from true north"},
        {294.96, "Qibla 295.0°", "Qibla: 295 degrees clockwise from true north"},
    };
    for (const auto& c : cases) {
        // Adds the bearing to any failure message, so the failing case is identifiable.
        SCOPED_TRACE(c.bearing);
        const WidgetQiblaView view(c.bearing, AppLanguage::english());
        EXPECT_EQ(view.caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(view.accessibleName(), QString::fromUtf8(c.label));
        // The hint is the same for every bearing.
        EXPECT_EQ(view.accessibleDescription(), QStringLiteral("Clockwise from true north · north is up"));
    }
}

TEST(WidgetQiblaViewTest, TextsFollowTheLanguage)
{
    widget_test::application();
    // Same bearing as the first English case, so only the language differs.
    const WidgetQiblaView view(12.44, AppLanguage::indonesian());
    EXPECT_EQ(view.caption(), QStringLiteral("Kiblat 12.4°"));
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Kiblat: 12 derajat searah jarum jam dari utara sejati"));
}

TEST(WidgetQiblaViewTest, StaysLeftToRightInsideARightToLeftWidget)
{
    widget_test::application();
    QWidget parent;
    parent.setLayoutDirection(Qt::RightToLeft);
    // Owned by the parent through Qt's parent-child deletion. A child normally inherits its
    // parent's layout direction, so LeftToRight here shows the view sets its own.
    auto* view = new WidgetQiblaView(45.0, AppLanguage::english(), &parent);
    // The view must not have changed the parent's direction.
    EXPECT_EQ(parent.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(view->layoutDirection(), Qt::LeftToRight);
}

TEST(WidgetQiblaViewTest, ScreenReadersMeetOneElementWithTheLabelAndTheHint)
{
    widget_test::application();
    const struct {
        AppLanguage language;
        const char* label;
        const char* hint;
    } cases[] = {
        {AppLanguage::english(), "Qibla: 295 degrees clockwise from true north", "Clockwise from true north · north is up"},
        {AppLanguage::indonesian(), "Kiblat: 295 derajat searah jarum jam dari utara sejati", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QWidget parent;
        auto* view = new WidgetQiblaView(294.96, c.language, &parent);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Graphic);
        EXPECT_EQ(node->text(QAccessible::Name), QString::fromUtf8(c.label));
        // The Indonesian hint has no literal here, so both languages are checked against the
        // language's own lookup.
        const QString hint = QString::fromStdString(c.language.text("Clockwise from true north · north is up"));
        if (c.hint) {
            EXPECT_EQ(hint, QString::fromUtf8(c.hint));
        }
        EXPECT_EQ(node->text(QAccessible::Description), hint);
        // The hint is exposed as both Description and Help.
        EXPECT_EQ(node->text(QAccessible::Help), hint);
        // The ring, the arrow and the caption are not elements of their own.
        EXPECT_EQ(node->childCount(), 0);
        // Indexing past an empty child list must give null, not a hidden element.
        EXPECT_EQ(node->child(0), nullptr);
        QAccessibleInterface* outer = QAccessible::queryAccessibleInterface(&parent);
        // The parent sees exactly one accessible child, so the caption is not a sibling either.
        ASSERT_EQ(outer->childCount(), 1);
        EXPECT_EQ(outer->child(0), node);
    }
}
