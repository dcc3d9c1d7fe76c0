// Tooltips that carry a user's text (a place's name above all) read exactly as it is written, however much
// the text looks like markup; other texts go through unchanged.
#include "platform/text/ToolTip.hpp"
#include "tests/platform/text/ShownToolTip.hpp"
#include "tests/platform/text/TextTesting.hpp"

#include <gtest/gtest.h>

// Laying out rich text sets up fontconfig, which keeps a pattern until a clean-up nobody calls at exit; the
// leak checker of the sanitizer build would report those few bytes. Only fontconfig's own allocations are
// excused.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using text_test::application;

TEST(PlainToolTip, ReadsAsWritten)
{
    application();
    const struct {
        const char* text;
        bool looksLikeMarkup; // shown as rich text when put into a tooltip as it is
    } cases[] = {
        {"<b>Bold</b> & Co", true},
        {"<i>Köln</i> am Rhein", true},
        {"Tom &amp; Jerry <u>Town</u>", true},
        {"<p>first line\nsecond line", true},
        {"Jakarta", false},
        {"Ho Chi Minh City, Vietnam", false},
        {"A < B & C", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Qt::mightBeRichText(text), c.looksLikeMarkup) << "the case no longer shows what it is for";
        const QString tip = platform::text::plainToolTip(text);
        EXPECT_EQ(text_test::shownToolTip(tip), text);
        if (!c.looksLikeMarkup) {
            // Nothing to protect: the tooltip is the text itself, and an empty text leaves no tooltip.
            EXPECT_EQ(tip, text);
        }
    }
}

} // namespace
