// The settings form on a store of test doubles: every control writes its field and saves, conditional rows
// follow the method, and the argument texts read as people expect in each language.
#include "app/views/settings/SettingsView.hpp"
#include "app/views/style/BusyButton.hpp"
#include "app/views/style/StepButton.hpp"
#include "app/views/style/ValueStepper.hpp"
#include "tests/app/views/ViewTesting.hpp"

#include "PrayerCore/Sharing/SharedData.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace AppStoreTesting;
using Orvessa::SettingsView;
using Orvessa::ValueStepper;

// Whether a stepper's button takes presses: at its end of the range it does not, though it stays enabled
// to keep the focus.
bool available(const QToolButton* button)
{
    // qobject_cast returns null for a plain QToolButton, which then falls back to isEnabled.
    const auto* step = qobject_cast<const Orvessa::StepButton*>(button);
    return step != nullptr ? step->isAvailable() : button->isEnabled();
}

class SettingsViewTest : public ::testing::Test {
protected:
    void SetUp() override { ViewTesting::application(); }

    void open(const AppPreferences& preferences = manualPreferences())
    {
        // The preferences are stored before the store is made, so the store loads them. settle
        // finishes the store's startup tasks before the view reads it.
        harness.storePreferences(preferences);
        store = harness.makeStore();
        harness.settle();
        view = std::make_unique<SettingsView>(*store);
        view->resize(640, 900);
        // Shown so that layout runs; visibility checks use isVisibleTo against the view, not the
        // screen.
        view->show();
    }

    template <class T>
    T& find(const char* name)
    {
        T* widget = ViewTesting::find<T>(*view, name);
        if (!widget) {
            ADD_FAILURE() << "no " << name;
            // Throwing stops the test at a missing widget, instead of letting it dereference null;
            // ADD_FAILURE records the reason.
            throw std::runtime_error(name);
        }
        return *widget;
    }
    bool shown(const char* name) { return find<QWidget>(name).isVisibleTo(view.get()); }
    ValueStepper& stepper(const char* name) { return find<ValueStepper>(name); }
    void stepUp(const char* name) { stepper(name).findChild<QToolButton*>("increment")->click(); }
    // Reads the record back through SharedData from the harness's storage, so it checks what was
    // saved and not only the store's memory. It assumes a record exists.
    AppPreferences stored() { return *SharedData::loadPreferences(harness.standard()); }
    void choose(const char* picker, std::string_view raw)
    {
        auto& box = find<QComboBox>(picker);
        // findData returns -1 for a raw value that is not in the box, and setCurrentIndex(-1) then
        // clears the selection rather than failing.
        box.setCurrentIndex(box.findData(QString::fromUtf8(raw.data(), qsizetype(raw.size()))));
    }

    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsViewTest, CustomAnglesStepByHalfADegreeWithinTheirRangeAndSaveEachClick)
{
    AppPreferences preferences = manualPreferences();
    preferences.profile = CalculationProfile::custom;
    // Each angle starts half a degree inside its end, so one click reaches it: 29.5 goes up to 30
    // and 1.5 goes down to 1.
    preferences.fajrAngle = 29.5;
    preferences.ishaAngle = 1.5;
    open(preferences);
    ASSERT_TRUE(shown("fajrAngle"));
    ASSERT_TRUE(shown("ishaAngle"));
    auto* fajrUp = stepper("fajrAngle").findChild<QToolButton*>("increment");
    auto* ishaDown = stepper("ishaAngle").findChild<QToolButton*>("decrement");

    // Widget reloads are counted from here and stand for saves, so only the two clicks below are
    // counted.
    const int reloads = harness.widgets.reloads;
    fajrUp->click();
    EXPECT_EQ(store->preferences().fajrAngle, 30);
    EXPECT_EQ(stored().fajrAngle, 30);
    EXPECT_FALSE(available(fajrUp)) << "30 degrees is the top of the range";
    EXPECT_EQ(stepper("fajrAngle").text(), "Fajr angle: 30.0°");

    ishaDown->click();
    EXPECT_EQ(stored().ishaAngle, 1);
    EXPECT_FALSE(available(ishaDown)) << "1 degree is the bottom of the range";
    EXPECT_EQ(harness.widgets.reloads, reloads + 2) << "one save per click";

    // Values of hidden rows stay: another method hides the steppers and keeps the angles.
    choose("profile", "muslimWorldLeague");
    EXPECT_FALSE(shown("fajrAngle"));
    EXPECT_EQ(stored().fajrAngle, 30);
    choose("profile", "custom");
    // Switching back to custom shows the kept 30, not a default.
    EXPECT_EQ(stepper("fajrAngle").value(), 30);
}

TEST_F(SettingsViewTest, TheMethodDecidesWhichRowsAreShown)
{
    open();
    struct Case {
        const char* profile;
        bool ramadanIsha;
        bool indonesianNote;
        bool angles;
    };
    // Each row is a method, then whether the Ramadan Isha row, the Indonesian note and the angle
    // steppers show.
    for (const Case& c : {Case {"kemenag", false, true, false}, Case {"muhammadiyah", false, true, false},
                          Case {"ummAlQura", true, false, false}, Case {"egyptian", false, false, false},
                          Case {"custom", false, false, true}}) {
        SCOPED_TRACE(c.profile);
        choose("profile", c.profile);
        // Both the store's memory and the saved record must hold the chosen method.
        EXPECT_EQ(rawValue(store->preferences().profile), c.profile);
        EXPECT_EQ(rawValue(stored().profile), c.profile);
        EXPECT_EQ(shown("ramadanIshaExtension"), c.ramadanIsha);
        EXPECT_EQ(shown("indonesianNote"), c.indonesianNote);
        EXPECT_EQ(shown("fajrAngle"), c.angles);
    }
}

TEST_F(SettingsViewTest, MinuteAdjustmentsReadWithTheirSignAndZeroIsStored)
{
    open();
    auto& disclosure = find<QToolButton>("adjustmentsDisclosure");
    EXPECT_FALSE(shown("adjustments")) << "closed when first shown";
    disclosure.click();
    EXPECT_TRUE(shown("adjustments"));

    struct Case {
        std::int64_t minutes;
        const char* text;
    };
    for (const Case& c : {Case {3, "Fajr: +3 min"}, Case {0, "Fajr: 0 min"}, Case {-5, "Fajr: -5 min"}}) {
        // The binding is fetched again on each pass, and setting it updates the visible stepper.
        SettingsView::Binding<std::int64_t> binding = view->minuteAdjustmentBinding(Prayer::fajr);
        binding.set(c.minutes);
        EXPECT_EQ(stepper("adjustment.fajr").text().toStdString(), c.text);
        EXPECT_EQ(binding.get(), c.minutes);
    }
    // Back to 0: the key stays, holding 0.
    EXPECT_EQ(stored().adjustments, (std::map<std::string, std::int64_t> {{"fajr", -5}}));
    // One click here and four in the loop make five increments, which take -5 to 0. The key stays
    // in the map, holding 0.
    stepper("adjustment.fajr").findChild<QToolButton*>("increment")->click();
    for (int i = 0; i < 4; ++i) {
        stepper("adjustment.fajr").findChild<QToolButton*>("increment")->click();
    }
    EXPECT_EQ(stored().adjustments, (std::map<std::string, std::int64_t> {{"fajr", 0}}));
    EXPECT_EQ(stepper("adjustment.sunrise").text(), "Sunrise: 0 min") << "Sunrise has its stepper too";
}

TEST_F(SettingsViewTest, APrayerSwitchedOffAndOnAgainMovesToTheEnd)
{
    open();
    auto& dhuhr = find<QCheckBox>("notified.dhuhr");
    EXPECT_TRUE(dhuhr.isChecked());
    dhuhr.click();
    EXPECT_FALSE(dhuhr.isChecked());
    // Unchecking removes Dhuhr from the ordered list of notified prayers.
    EXPECT_EQ(stored().notifiedPrayers, (std::vector<Prayer> {Prayer::fajr, Prayer::asr, Prayer::maghrib, Prayer::isha}));
    dhuhr.click();
    EXPECT_TRUE(dhuhr.isChecked());
    // Checking it again appends Dhuhr to the end, so the list keeps the order in which prayers
    // were enabled.
    EXPECT_EQ(stored().notifiedPrayers,
              (std::vector<Prayer> {Prayer::fajr, Prayer::asr, Prayer::maghrib, Prayer::isha, Prayer::dhuhr}));
    EXPECT_EQ(find<QCheckBox>("notified.fajr").text(), "Fajr") << "the name alone";
    // Called directly, because the fixture's find would record a failure for the missing Sunrise
    // box.
    EXPECT_EQ(ViewTesting::find<QCheckBox>(*view, "notified.sunrise"), nullptr);
}

TEST_F(SettingsViewTest, LeadTimesStopAtTheirLimits)
{
    AppPreferences preferences = manualPreferences();
    // Each lead time sits one step above its bottom, 0 for the advance and 1 for Imsak.
    preferences.advanceMinutes = 1;
    preferences.imsakMinutes = 2;
    open(preferences);
    auto* advanceDown = stepper("advanceMinutes").findChild<QToolButton*>("decrement");
    advanceDown->click();
    EXPECT_EQ(stored().advanceMinutes, 0);
    EXPECT_EQ(stepper("advanceMinutes").text(), "Advance reminder: 0 min (0 = off)");
    EXPECT_FALSE(available(advanceDown));

    // The Imsak lead is shown (and stepped) while the Imsak reminder is off.
    ASSERT_FALSE(store->preferences().imsakEnabled);
    auto* imsakDown = stepper("imsakMinutes").findChild<QToolButton*>("decrement");
    imsakDown->click();
    EXPECT_EQ(stored().imsakMinutes, 1);
    EXPECT_FALSE(available(imsakDown)) << "an Imsak reminder is at least a minute before Fajr";
    EXPECT_EQ(stepper("imsakMinutes").text(), "Imsak: 1 min before Fajr");
}

TEST_F(SettingsViewTest, ArgumentsFollowTheLanguage)
{
    AppPreferences preferences = manualPreferences();
    preferences.profile = CalculationProfile::custom;
    preferences.fajrAngle = 18.5;
    // Starting at -2, each pass checks one value and then steps up once, covering -2 to 2. The
    // final step at 2 is refused, so the record ends at 2 and the increment button is unavailable.
    preferences.hijriAdjustment = -2;
    open(preferences);
    EXPECT_EQ(stepper("fajrAngle").text(), "Fajr angle: 18.5°");

    struct Case {
        std::int64_t days;
        const char* english;
        const char* indonesian;
    };
    const Case cases[] = {{-2, "Display adjustment: -2 days", "Penyesuaian tampilan: -2 hari"},
                          {-1, "Display adjustment: -1 day", "Penyesuaian tampilan: -1 hari"},
                          {0, "Display adjustment: 0 days", "Penyesuaian tampilan: 0 hari"},
                          {1, "Display adjustment: 1 day", "Penyesuaian tampilan: 1 hari"},
                          {2, "Display adjustment: 2 days", "Penyesuaian tampilan: 2 hari"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(store->preferences().hijriAdjustment, c.days);
        EXPECT_EQ(stepper("hijriAdjustment").text().toStdString(), c.english);
        // The language is switched to Indonesian and back on every pass, so the stepper's text
        // must update in place for each value.
        choose("language", "id");
        EXPECT_EQ(stepper("hijriAdjustment").text().toStdString(), c.indonesian);
        choose("language", "en");
        stepUp("hijriAdjustment");
    }
    EXPECT_EQ(stored().hijriAdjustment, 2);
    EXPECT_FALSE(available(stepper("hijriAdjustment").findChild<QToolButton*>("increment")));

    choose("language", "id");
    EXPECT_EQ(stored().language, AppLanguage::indonesian());
    // The same angle, 18.5, is written with a comma in Indonesian.
    EXPECT_EQ(stepper("fajrAngle").text(), "Sudut Subuh: 18,5°") << "a decimal comma in Indonesian";
    EXPECT_EQ(find<QGroupBox>("section.general").title(), "Umum");
}

TEST_F(SettingsViewTest, TheTestResultAppearsOnlyAfterATestAndCanBeSelected)
{
    open();
    EXPECT_FALSE(shown("testResult"));
    auto& send = find<Orvessa::BusyButton>("sendTestNotification");
    // With late answers, runAll starts the test while the centre's reply stays pending, so the
    // button stays busy until settle delivers it.
    harness.notifications.center.answersLate = true;
    send.click();
    harness.executor.runAll();
    EXPECT_TRUE(store->testingNotification());
    EXPECT_TRUE(send.isBusy()) << "one test at a time";
    harness.settle();
    EXPECT_FALSE(send.isBusy());
    auto& result = find<QLabel>("testResult");
    EXPECT_TRUE(result.isVisibleTo(view.get()));
    EXPECT_EQ(result.text().toStdString(), store->notificationTestText());
    EXPECT_FALSE(result.text().isEmpty());
    // The result text can be selected with the mouse.
    EXPECT_TRUE(result.textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(SettingsViewTest, TheRemindersSwitchAsksTheStoreAndShowsItsAnswer)
{
    open();
    auto& reminders = find<QCheckBox>("notificationsEnabled");
    reminders.click();
    // The box does not flip on its own; it shows the stored choice until settle brings the
    // permission answer.
    EXPECT_FALSE(reminders.isChecked()) << "the stored choice until permission is granted";
    harness.settle();
    EXPECT_TRUE(store->preferences().notificationsEnabled);
    EXPECT_TRUE(reminders.isChecked());
    EXPECT_TRUE(stored().notificationsEnabled);
    EXPECT_EQ(find<QLabel>("notificationStatus").text().toStdString(), store->notificationText());
}

TEST_F(SettingsViewTest, LaunchAtLoginShowsWhatTheServiceAnswered)
{
    open();
    // The login service answers requiresApproval, so the box stays unchecked and the store reports
    // an error.
    harness.loginItem.afterRegister = platform::LoginItemStatus::requiresApproval;
    auto& login = find<QCheckBox>("launchAtLogin");
    login.click();
    EXPECT_FALSE(login.isChecked());
    EXPECT_TRUE(store->error().has_value());
    EXPECT_EQ(stored(), manualPreferences()) << "the preferences are not touched";
}

TEST_F(SettingsViewTest, ResetAsksFirstAndCancelChangesNothing)
{
    AppPreferences preferences = manualPreferences();
    preferences.savedPlaces = {Place::makkah()};
    preferences.use24Hour = false;
    open(preferences);

    find<QPushButton>("resetSettings").click();
    // showReset stays true while the confirmation dialog is open.
    EXPECT_TRUE(view->showReset());
    auto* dialog = ViewTesting::find<QMessageBox>(*view, "resetConfirmation");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), "Reset preferences and remove saved locations?");
    dialog->findChild<QPushButton*>("cancelReset")->click();
    EXPECT_FALSE(view->showReset());
    // Cancelling leaves both the store's memory and the saved record as they were, saved places
    // included.
    EXPECT_EQ(store->preferences(), preferences);
    EXPECT_EQ(stored(), preferences);

    find<QPushButton>("resetSettings").click();
    dialog = ViewTesting::find<QMessageBox>(*view, "resetConfirmation");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("confirmReset")->click();
    EXPECT_FALSE(view->showReset());
    EXPECT_EQ(store->preferences(), AppPreferences());
    EXPECT_EQ(stored(), AppPreferences()) << "saved places and the manual place are gone too";
    // After the reset, the box shows the default setting, which is checked, rather than the false
    // set before.
    EXPECT_TRUE(find<QCheckBox>("use24Hour").isChecked());
}

TEST_F(SettingsViewTest, WhileTheStoredRecordIsUnreadableTheFormChangesButNothingIsStored)
{
    // Unparseable bytes are put in the record before the store exists, so the store's load fails.
    harness.standard().set(SharedData::preferencesKey, platform::PropertyListValue::data(std::string_view("{nope")));
    store = harness.makeStore();
    harness.settle();
    view = std::make_unique<SettingsView>(*store);
    view->show();
    ASSERT_TRUE(store->loadFailed());
    auto& clock = find<QCheckBox>("use24Hour");
    clock.click();
    // The click is undone because the store refuses to change a record it could not read.
    EXPECT_FALSE(clock.isChecked());
    EXPECT_FALSE(store->preferences().use24Hour);
    const auto bytes = harness.standard().data(SharedData::preferencesKey);
    ASSERT_TRUE(bytes);
    // The unreadable bytes are left exactly as they were.
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "{nope");
}

TEST_F(SettingsViewTest, EverySaveHappensAlsoForAnUnchangedValue)
{
    open();
    const int reloads = harness.widgets.reloads;
    // Setting use24Hour to the value it already holds still saves.
    view->preferenceBinding(&AppPreferences::use24Hour).set(store->preferences().use24Hour);
    // Fajr is already notified; setting it again moves it to the end of the list and counts as a
    // second save.
    view->notifiedPrayerBinding(Prayer::fajr).set(true);
    EXPECT_EQ(harness.widgets.reloads, reloads + 2);
    EXPECT_EQ(store->preferences().notifiedPrayers.back(), Prayer::fajr);
}

} // namespace
