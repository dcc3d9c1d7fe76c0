// The Locations screen on a store of test doubles: typed coordinates are read whole and strictly, a place
// is saved once however often it is chosen, and a city search can be replaced, fail, or find nothing.
#include "app/views/settings/LocationsView.hpp"
#include "app/views/style/BusyButton.hpp"
#include "tests/app/views/ViewTesting.hpp"

#include "PrayerCore/Records/PrayerError.hpp"
#include "PrayerCore/Sharing/SharedData.hpp"
#include "platform/calendar/TimeZone.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace AppStoreTesting;
using Orvessa::LocationsView;

// The store shows this message when a coordinate field holds text that does not parse as a number;
// the cases below expect it for padded text, a decimal comma and an empty field.
const std::string decimalError = "Enter valid decimal coordinates.";
// This message is expected when the text parses but the value cannot be used: infinity, NaN, a
// latitude past 90, or a blank name.
const std::string invalidInput = PrayerError(PrayerError::invalidInput).errorDescription();

// Each call draws a fresh random id, so two places built from the same numbers still differ by id;
// the same-place checks below therefore compare only coordinates and zone.
Place placeAt(double latitude, double longitude, std::string zone = "Asia/Jakarta", std::string name = "Somewhere")
{
    Place place;
    place.id = UUID::random();
    place.name = std::move(name);
    place.latitude = latitude;
    place.longitude = longitude;
    place.timeZoneID = std::move(zone);
    return place;
}

// With `location` true the mark gets one fixed pair of coordinates; with false it has none, and
// the view leaves such a mark out of its results. Passing std::nullopt for `zone` leaves the mark
// without a time zone, which also drops it.
platform::Placemark placemark(std::optional<std::string> locality, std::optional<std::string> name,
                              std::optional<std::string> country, bool location = true,
                              std::optional<std::string> zone = "Europe/Berlin")
{
    platform::Placemark mark;
    mark.locality = std::move(locality);
    mark.name = std::move(name);
    mark.country = std::move(country);
    if (location) {
        mark.latitude = 52.52;
        mark.longitude = 13.405;
    }
    mark.timeZoneID = std::move(zone);
    return mark;
}

// Each test builds its own harness, store and view. `open` must run before `find` or `type`,
// because both look inside `view`.
class LocationsViewTest : public ::testing::Test {
protected:
    // Widgets need the one application object to exist before any of them is built.
    void SetUp() override { ViewTesting::application(); }

    // Preferences are stored before the store is made, so the store starts from them. `settle`
    // lets the store's startup work finish before the view reads it. The view is shown because
    // hiding it cancels a search, and several checks ask what is visible.
    void open(const AppPreferences& preferences = manualPreferences())
    {
        harness.storePreferences(preferences);
        store = harness.makeStore();
        harness.settle();
        view = std::make_unique<LocationsView>(*store);
        view->resize(640, 900);
        view->show();
    }

    template <class T>
    T& find(const char* name)
    {
        T* widget = ViewTesting::find<T>(*view, name);
        if (!widget) {
            ADD_FAILURE() << "no " << name;
            throw std::runtime_error(name);
        }
        return *widget;
    }
    // This reads the preferences back from the harness's storage, so it shows what was persisted
    // rather than the store's copy in memory. It dereferences the result, so it assumes something
    // has been stored.
    AppPreferences stored() { return *SharedData::loadPreferences(harness.standard()); }
    void type(const char* field, const QString& text) { find<QLineEdit>(field).setText(text); }
    // One call sends exactly one query, so the N-th call in a test is answered with
    // `harness.geocoder.answerSearch(N - 1, ...)`.
    void search(const QString& query)
    {
        type("query", query);
        // Return in the field: the Search button is busy while a search runs, and takes no press.
        emit find<QLineEdit>("query").returnPressed();
        // Running the executor lets the queued request reach the geocoder double, where it is
        // recorded and waits for an answer.
        harness.executor.runAll();
    }

    // Members are destroyed in reverse order: the view first, then the store it refers to, then
    // the harness whose doubles the store uses.
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<LocationsView> view;
};

// A coordinate must consume the whole text with nothing around it. Leading or trailing whitespace,
// a comma, a trailing letter as in "21.4x", a bare sign and non-ASCII digits are refused.
// Exponents, hexadecimal floats, a leading plus sign and "inf" are accepted, so "0x1p3" gives 1 ×
// 2³ = 8.
TEST(LocationsViewCoordinates, AreReadWholeInTheCLibrarySyntax)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case {"21.4", 21.4}, Case {" 21.4", std::nullopt}, Case {"21.4 ", std::nullopt},
                          Case {"\t21.4", std::nullopt}, Case {"21,4", std::nullopt}, Case {"", std::nullopt},
                          Case {"1e1", 10.0}, Case {"+7", 7.0}, Case {"-180", -180.0}, Case {"0x1p3", 8.0},
                          Case {"inf", inf}, Case {"-INFINITY", -inf}, Case {"21.4x", std::nullopt},
                          Case {".5", 0.5}, Case {"-", std::nullopt}, Case {"٢١", std::nullopt}}) {
        // Each failure is labelled with the text of its case.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LocationsView::parseCoordinate(c.text), c.value);
    }
    // NaN compares unequal to itself, so EXPECT_EQ could never pass for it; the test checks that a
    // value is present and is NaN.
    EXPECT_TRUE(std::isnan(*LocationsView::parseCoordinate("nan")));
    // The view has length 5 with the NUL inside it. Parsing must treat the NUL as a character it
    // cannot consume and refuse the whole text, rather than stopping there and returning 21.
    EXPECT_EQ(LocationsView::parseCoordinate(std::string_view("21\0.4", 5)), std::nullopt) << "a NUL ends nothing early";
}

// The refusal comes in two kinds. Text that does not parse gives decimalError. Text that parses to
// a value out of use (inf, nan, or latitude 90.0001) gives invalidInput. The bounds are inclusive,
// so latitude 90 with longitude -180 is saved.
TEST_F(LocationsViewTest, TypedCoordinatesAreCheckedBeforeAnythingIsSaved)
{
    open();
    struct Case {
        const char* latitude;
        const char* longitude;
        // A null pointer marks a case that is expected to be saved.
        const std::string* error; // none: accepted
    };
    const Case cases[] = {
        {" 21.4", "39.8", &decimalError}, {"21.4 ", "39.8", &decimalError}, {"21,4", "39.8", &decimalError},
        {"21.4", "", &decimalError},      {"inf", "39.8", &invalidInput},   {"nan", "39.8", &invalidInput},
        {"90.0001", "0", &invalidInput},  {"1e1", "39.8", nullptr},         {"90", "-180", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.latitude) + " / " + c.longitude);
        // The error is cleared on each pass so that an earlier case's message cannot satisfy a
        // later check.
        store->setError(std::nullopt);
        // The preferences and the reload count are taken before the click, so a refused save can
        // be shown to change neither.
        const AppPreferences before = store->preferences();
        const int reloads = harness.widgets.reloads;
        // The name is padded on both sides so that an accepted case also shows the name is
        // trimmed.
        type("name", "  Mekah Barat  ");
        type("latitude", c.latitude);
        type("longitude", c.longitude);
        find<QPushButton>("saveCoordinates").click();
        if (c.error) {
            EXPECT_EQ(store->error(), *c.error);
            EXPECT_EQ(store->preferences(), before);
            EXPECT_EQ(harness.widgets.reloads, reloads) << "nothing saved";
            // Keeping the text lets the user correct the field instead of typing everything again.
            EXPECT_EQ(find<QLineEdit>("latitude").text(), c.latitude) << "the fields keep their text";
        } else {
            EXPECT_EQ(store->error(), std::nullopt);
            const auto& used = store->preferences().manualPlace;
            ASSERT_TRUE(used);
            EXPECT_EQ(used->name, "Mekah Barat") << "trimmed";
            // The stored latitude equals what the parser gives for the typed text; for example,
            // "1e1" is stored as 10.0.
            EXPECT_EQ(used->latitude, LocationsView::parseCoordinate(c.latitude));
            // The zone of a typed place comes from the zone picker, not from the coordinates.
            EXPECT_EQ(used->timeZoneID, view->zone());
            // A typed place is appended to the end of the saved list and is the same value as the
            // place now in use.
            EXPECT_EQ(stored().savedPlaces.back(), *used);
            EXPECT_FALSE(stored().automaticLocation);
            // A save that both adds to the list and changes the place in use reloads the widgets
            // twice: once for the longer list and once for the switch.
            EXPECT_EQ(harness.widgets.reloads, reloads + 2) << "the longer list, then the switch";
            // After a save the fields are cleared, so the next case in the loop starts from empty
            // fields.
            EXPECT_TRUE(find<QLineEdit>("name").text().isEmpty());
            EXPECT_TRUE(find<QLineEdit>("latitude").text().isEmpty());
            EXPECT_TRUE(find<QLineEdit>("longitude").text().isEmpty());
        }
    }
}

// A name made only of spaces and a tab is refused. A name thousands of characters long, mixing
// Arabic, Han, accented Latin and an emoji, is stored whole after trimming, which drops its
// trailing space.
TEST_F(LocationsViewTest, NamesOfAnyLengthOrScriptAreKeptAndBlankNamesRefused)
{
    open();
    type("latitude", "21.4225");
    type("longitude", "39.8262");
    type("name", QString::fromUtf8(" \t "));
    find<QPushButton>("saveCoordinates").click();
    // A refusal leaves the coordinate fields filled, so the second click reuses them with only the
    // name changed.
    EXPECT_EQ(store->error(), invalidInput);

    QString longName;
    for (int i = 0; i < 2000; ++i) {
        longName += QString::fromUtf8("مكة 東京 Ñandú 🕋 ");
    }
    type("name", longName);
    find<QPushButton>("saveCoordinates").click();
    // The check stops here if nothing was used, because the next line dereferences the stored
    // place.
    ASSERT_TRUE(store->preferences().manualPlace);
    EXPECT_EQ(stored().manualPlace->name, longName.trimmed().toStdString());
}

// The picker holds exactly the platform's known identifiers, in the same order, and starts at the
// computer's current zone.
TEST_F(LocationsViewTest, TheZonePickerOffersEveryIdentifierAndNarrowsAsYouType)
{
    open();
    auto& picker = find<QComboBox>("zone");
    const auto& known = platform::TimeZone::knownIdentifiers();
    ASSERT_EQ(std::size_t(picker.count()), known.size());
    EXPECT_EQ(picker.itemText(0).toStdString(), known.front());
    EXPECT_EQ(view->zone(), platform::TimeZone::current().identifier()) << "starts at the computer's zone";

    QCompleter* completer = picker.completer();
    // "jakar" is neither the start of "Asia/Jakarta" nor in the same case, yet it finds it, so the
    // completer matches inside the identifier and ignores case.
    completer->setCompletionPrefix("jakar");
    ASSERT_GE(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion(), "Asia/Jakarta");

    picker.lineEdit()->setText("asia/makassar");
    // The zone is resolved when editing finishes; lowercase text is taken as the identifier
    // spelled in its canonical case.
    emit picker.lineEdit()->editingFinished();
    EXPECT_EQ(view->zone(), "Asia/Makassar");
    picker.lineEdit()->setText("Atlantis/Capital");
    emit picker.lineEdit()->editingFinished();
    EXPECT_EQ(view->zone(), "Asia/Makassar") << "text that names no zone changes nothing";
    EXPECT_EQ(picker.currentText(), "Atlantis/Capital") << "and is not replaced behind the user's back";

    // The text is set without finishing the edit. The zone is already Asia/Makassar from the steps
    // above, so the save uses that choice.
    picker.lineEdit()->setText("Asia/Makassar");
    type("name", "Makassar");
    type("latitude", "-5.1477");
    type("longitude", "119.4327");
    find<QPushButton>("saveCoordinates").click();
    EXPECT_EQ(store->preferences().manualPlace->timeZoneID, "Asia/Makassar");
    // The picker is not reset by a save, unlike the name and coordinate fields.
    EXPECT_EQ(view->zone(), "Asia/Makassar") << "the zone keeps its choice after saving";
}

// A screen reader's action on a zone the field suggests takes it, as Enter in the open suggestions does.
TEST_F(LocationsViewTest, ASuggestedZoneIsChosenByTheScreenReadersAction)
{
    // Opens the suggestion list the way typing does, then acts on its one entry through the
    // accessibility interface only, as a screen reader would.
    open();
    auto& picker = find<QComboBox>("zone");
    // The line edit is given focus first, as it would have while the user types into it.
    picker.lineEdit()->setFocus();
    picker.lineEdit()->setText("makas");
    QCompleter* completer = picker.completer();
    // Sets the prefix directly and calls complete() so the popup opens without simulating key
    // presses.
    completer->setCompletionPrefix("makas");
    completer->complete();
    QAbstractItemView* suggestions = completer->popup();
    ASSERT_TRUE(suggestions->isVisible());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(suggestions);
    ASSERT_NE(list, nullptr);
    // "makas" must give exactly one suggestion, so the entry checked below is the only one
    // offered.
    ASSERT_EQ(list->childCount(), 1);
    QAccessibleInterface* entry = list->child(0);
    EXPECT_EQ(entry->text(QAccessible::Name), "Asia/Makassar");
    ASSERT_NE(entry->actionInterface(), nullptr);
    // The entry offers only the press action.
    ASSERT_EQ(entry->actionInterface()->actionNames(), QStringList {QAccessibleActionInterface::pressAction()});

    entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Events are processed so that whatever the press queued is delivered before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->zone(), "Asia/Makassar");
    EXPECT_EQ(picker.currentText(), "Asia/Makassar");
    EXPECT_FALSE(suggestions->isVisible()) << "the suggestions close once one is chosen";
}

TEST_F(LocationsViewTest, ATypedZoneMustNameAZoneWhole)
{
    // A typed zone is only taken when it names a known identifier whole, apart from letter case;
    // anything else is refused at save with unknownZone, and nothing is stored.
    open();
    auto& picker = find<QComboBox>("zone");
    const std::string unknownZone = "Choose a time zone from the list. The typed text does not name one.";
    picker.lineEdit()->setText("Etc/UTC");
    emit picker.lineEdit()->editingFinished();
    // The loop starts from a known zone so that the refused cases do not depend on the computer's
    // own zone.
    ASSERT_EQ(view->zone(), "Etc/UTC");

    struct Case {
        const char* text;
        // A null pointer marks text that must be refused; otherwise it holds the identifier
        // expected to be stored.
        const char* saved; // none: refused
    };
    // A prefix, empty text, a leading space or a city name is refused. "europe/paris" is stored as
    // "Europe/Paris". The last case shows that a valid zone is accepted again after the refusals
    // before it.
    const Case cases[] = {
        {"Europe/Par", nullptr}, {"", nullptr}, {" Europe/Paris", nullptr}, {"Paris", nullptr},
        {"europe/paris", "Europe/Paris"}, {"Etc/UTC", "Etc/UTC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store->setError(std::nullopt);
        const AppPreferences before = store->preferences();
        const int reloads = harness.widgets.reloads;
        type("name", "Paris");
        type("latitude", "48.8566");
        type("longitude", "2.3522");
        picker.lineEdit()->setText(c.text);
        emit picker.lineEdit()->editingFinished(); // leaving the field for the button
        find<QPushButton>("saveCoordinates").click();
        if (!c.saved) {
            EXPECT_EQ(store->error(), unknownZone);
            EXPECT_EQ(store->preferences(), before);
            EXPECT_EQ(harness.widgets.reloads, reloads) << "nothing saved";
            // On refusal the picker keeps the typed text instead of reverting to the last valid
            // zone.
            EXPECT_EQ(picker.currentText(), c.text) << "the fields keep their text";
            EXPECT_EQ(find<QLineEdit>("name").text(), "Paris");
            EXPECT_EQ(find<QLineEdit>("latitude").text(), "48.8566");
        } else {
            EXPECT_EQ(store->error(), std::nullopt);
            ASSERT_TRUE(store->preferences().manualPlace);
            EXPECT_EQ(stored().manualPlace->timeZoneID, c.saved);
            EXPECT_EQ(picker.currentText(), c.saved);
            EXPECT_EQ(view->zone(), c.saved);
        }
    }
    // The message is translated where it is shown.
    EXPECT_EQ(PrayerCore::AppLanguage::indonesian().text(unknownZone),
              "Pilih zona waktu dari daftar. Teks yang diketik bukan nama zona waktu.");
}

// Two places are the same when each coordinate differs by strictly less than 0.0001 and the zones
// are equal. Names and ids are ignored, so "Other" still matches "Somewhere". A difference of
// exactly 0.0001 is not the same, NaN never matches, and longitude is compared without wrapping:
// 179.99995 and -179.99995 are 359.9999 apart.
TEST(LocationsViewSamePlace, NeedsBothCoordinatesWithinATenThousandthAndTheSameZone)
{
    // From the origin every difference below is the exact value written.
    const Place saved = placeAt(0, 0);
    struct Case {
        double latitude;
        double longitude;
        const char* zone;
        bool same;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case {0.00009, 0.00009, "Asia/Jakarta", true}, Case {0.0001, 0, "Asia/Jakarta", false},
                          Case {0, -0.0001, "Asia/Jakarta", false}, Case {0, 0, "Asia/Bangkok", false},
                          Case {nan, 0, "Asia/Jakarta", false}}) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.longitude << " " << c.zone);
        EXPECT_EQ(LocationsView::isSamePlace(saved, placeAt(c.latitude, c.longitude, c.zone, "Other")), c.same);
    }
    // Across the 180th meridian the two points are only 0.0001 apart on the globe, but the plain
    // difference is 359.9999, so they are different places.
    EXPECT_FALSE(LocationsView::isSamePlace(placeAt(0, 179.99995), placeAt(0, -179.99995))) << "no wrapping at 180";
}

// Starts with the automatic location on, so the first preset click must also switch it off. The
// first click adds Makkah to the list and uses it, which is two reloads. Choosing Makkah again
// later finds it already saved: the list keeps its order and only the switch is saved, which is
// one reload.
TEST_F(LocationsViewTest, APresetChosenTwiceIsSavedOnceAndUsedEachTime)
{
    AppPreferences preferences = manualPreferences();
    preferences.automaticLocation = true;
    open(preferences);
    int reloads = harness.widgets.reloads;
    find<QPushButton>("presetMakkah").click();
    EXPECT_EQ(harness.widgets.reloads, reloads + 2);
    EXPECT_EQ(stored().savedPlaces, std::vector<Place> {Place::makkah()});
    EXPECT_EQ(stored().manualPlace, Place::makkah());
    EXPECT_FALSE(stored().automaticLocation);

    find<QPushButton>("presetJakarta").click();
    // The count is taken after the Jakarta click, so only the second Makkah click is measured.
    reloads = harness.widgets.reloads;
    find<QPushButton>("presetMakkah").click();
    EXPECT_EQ(harness.widgets.reloads, reloads + 1) << "only the switch is saved";
    EXPECT_EQ(stored().savedPlaces, (std::vector<Place> {Place::makkah(), Place::jakarta()}));
    EXPECT_EQ(stored().manualPlace, Place::makkah());
    // Choosing a preset leaves its button's text as the place name.
    EXPECT_EQ(find<QPushButton>("presetMakkah").text(), "Makkah");
}

// Saved rows are named "savedRow.N" by their index in the saved list. Using a row makes its place
// the one in use. Removing rows, even the place in use, never changes which place is in use; when
// the list empties, the empty-state label appears.
TEST_F(LocationsViewTest, SavedRowsUseAndRemoveWithoutTouchingThePlaceInUse)
{
    AppPreferences preferences = manualPreferences(Place::makkah());
    preferences.savedPlaces = {Place::makkah(), placeAt(48.85, 2.35, "Europe/Paris", "Paris")};
    open(preferences);
    // The empty-state label is hidden while the list has places.
    EXPECT_FALSE(find<QLabel>("savedEmpty").isVisibleTo(view.get()));
    QWidget& paris = find<QWidget>("savedRow.1");
    EXPECT_EQ(paris.findChild<QLabel*>("placeName")->text(), "Paris");
    EXPECT_EQ(paris.findChild<QLabel*>("placeZone")->text(), "Europe/Paris");
    EXPECT_EQ(paris.findChild<QToolButton*>("remove")->accessibleName(), "Remove Paris from saved locations");
    paris.findChild<QPushButton*>("use")->click();
    EXPECT_EQ(stored().manualPlace->name, "Paris");

    // Removing the place in use leaves it in use.
    find<QWidget>("savedRow.1").findChild<QToolButton*>("remove")->click();
    // After Paris is removed the rows are numbered again, so Makkah is now row 0.
    find<QWidget>("savedRow.0").findChild<QToolButton*>("remove")->click();
    EXPECT_TRUE(stored().savedPlaces.empty());
    EXPECT_EQ(stored().manualPlace->name, "Paris");
    EXPECT_TRUE(find<QLabel>("savedEmpty").isVisibleTo(view.get()));
    EXPECT_EQ(find<QLabel>("savedEmpty").text(), "Save places you visit often.");
}

TEST_F(LocationsViewTest, SavedTwinsReadAndSoundApart)
{
    const std::string westJava = "Bandung, West Java, Indonesia";
    const Place bandung = placeAt(-6.92222, 107.60694, "Asia/Jakarta", westJava);
    const Place garut = placeAt(-7.3993, 108.2607, "Asia/Jakarta", westJava);
    AppPreferences preferences = manualPreferences(bandung);
    preferences.savedPlaces = {bandung, garut};
    open(preferences);
    const auto row = [&](int index) -> QWidget& {
        return find<QWidget>(("savedRow." + std::to_string(index)).c_str());
    };
    const auto rowTexts = [&](int index) {
        QWidget& saved = row(index);
        return std::vector<std::string> {saved.findChild<QLabel*>("placeName")->text().toStdString(),
                                         saved.findChild<QPushButton*>("use")->accessibleName().toStdString(),
                                         saved.findChild<QToolButton*>("remove")->accessibleName().toStdString()};
    };
    EXPECT_EQ(rowTexts(0), (std::vector<std::string> {westJava + " · -6.92, 107.61", "Use " + westJava + ", -6.92, 107.61",
                                                      "Remove " + westJava + ", -6.92, 107.61 from saved locations"}));
    EXPECT_EQ(rowTexts(1), (std::vector<std::string> {westJava + " · -7.40, 108.26", "Use " + westJava + ", -7.40, 108.26",
                                                      "Remove " + westJava + ", -7.40, 108.26 from saved locations"}));
    EXPECT_EQ(stored().savedPlaces[0].name, westJava) << "only the shown text carries the coordinates";

    // Using the other twin leaves the rows, and the focus on them, where they are.
    QLabel* firstName = row(0).findChild<QLabel*>("placeName");
    row(1).findChild<QPushButton*>("use")->click();
    EXPECT_EQ(stored().manualPlace, garut);
    EXPECT_EQ(row(0).findChild<QLabel*>("placeName"), firstName);

    // Once one twin is removed, the other reads by its name alone, until the place in use is a twin again.
    row(0).findChild<QToolButton*>("remove")->click();
    EXPECT_EQ(rowTexts(0), (std::vector<std::string> {westJava, "Use " + westJava,
                                                      "Remove " + westJava + " from saved locations"}));
    const QLabel* remaining = row(0).findChild<QLabel*>("placeName");
    // The stored preferences are the starting point, so the saved list stays Garut alone while the
    // place in use becomes Bandung.
    preferences = stored();
    preferences.manualPlace = bandung;
    // Bandung is now in use but not saved. It shares Garut's name, so Garut's row shows
    // coordinates again.
    store->setPreferences(preferences);
    store->savePreferences();
    EXPECT_EQ(rowTexts(0), (std::vector<std::string> {westJava + " · -7.40, 108.26", "Use " + westJava + ", -7.40, 108.26",
                                                      "Remove " + westJava + ", -7.40, 108.26 from saved locations"}));
    EXPECT_EQ(row(0).findChild<QLabel*>("placeName"), remaining) << "renamed in place";
    // Changing the language translates the spoken names of a row already on screen.
    preferences.language = AppLanguage::indonesian();
    store->setPreferences(preferences);
    store->savePreferences();
    EXPECT_EQ(rowTexts(0)[1], "Gunakan " + westJava + ", -7.40, 108.26");
    EXPECT_EQ(rowTexts(0)[2], "Hapus " + westJava + ", -7.40, 108.26 dari lokasi tersimpan");
}

// The button to save the current location is hidden until the system has a place. Saving it adds
// it once without turning off the automatic location. A second click finds an equal place and
// saves nothing, not even a reload.
TEST_F(LocationsViewTest, TheCurrentLocationIsSavedOnceAndNotSwitchedTo)
{
    AppPreferences preferences = manualPreferences();
    preferences.automaticLocation = true;
    open(preferences);
    EXPECT_FALSE(find<QPushButton>("saveCurrentLocation").isVisibleTo(view.get()));
    // A location request goes to the location double, which is answered with one fix at the
    // clock's current time; settling lets the store turn the fix into a place.
    store->requestLocation();
    harness.location.answer({platform::Location {-6.91, 107.61, 20, harness.clock.current}});
    harness.settle();
    ASSERT_TRUE(store->systemPlace());
    // The system place is shown with four decimals, so -6.91 reads "-6.9100".
    EXPECT_EQ(find<QLabel>("systemCoordinates").text().toStdString(),
              "-6.9100, 107.6100 · " + store->systemPlace()->timeZoneID);

    find<QPushButton>("saveCurrentLocation").click();
    EXPECT_EQ(stored().savedPlaces.size(), 1u);
    EXPECT_TRUE(stored().automaticLocation) << "saving does not switch to it";
    const int reloads = harness.widgets.reloads;
    find<QPushButton>("saveCurrentLocation").click();
    EXPECT_EQ(stored().savedPlaces.size(), 1u);
    EXPECT_EQ(harness.widgets.reloads, reloads) << "an equal place saves nothing";
}

// Spaces and tabs alone disable the Search button, and pressing Return in the field also sends
// nothing. Newlines keep the button enabled, but the search itself trims them too, so no query
// reaches the geocoder and nothing is left running.
TEST_F(LocationsViewTest, BlankQueriesSearchNothing)
{
    open();
    type("query", "   \t ");
    EXPECT_FALSE(find<QPushButton>("search").isEnabled());
    emit find<QLineEdit>("query").returnPressed();
    type("query", "\n \n");
    EXPECT_TRUE(find<QPushButton>("search").isEnabled()) << "the button looks at spaces and tabs only";
    find<QPushButton>("search").click();
    // The executor is run so that any queued search would have reached the geocoder before the
    // check.
    harness.executor.runAll();
    EXPECT_TRUE(harness.geocoder.queries.empty());
    EXPECT_FALSE(view->searching());
}

// The query is trimmed before it is sent. While the search waits, the view reports it as running,
// shows progress and marks the button busy. Of the seven marks, three are kept. The locality wins
// over the mark's name ("Berlin", not "Mitte"), the name stands in when there is no locality, and
// the country alone is enough. Marks with no parts at all, no coordinates, no zone or an unknown
// zone are dropped.
TEST_F(LocationsViewTest, FoundPlacesAreNamedFromTheirPartsAndIncompleteOnesLeftOut)
{
    open();
    type("query", "  berlin\n");
    find<QPushButton>("search").click();
    harness.executor.runAll();
    ASSERT_EQ(harness.geocoder.queries, std::vector<std::string> {"berlin"}) << "trimmed";
    EXPECT_TRUE(view->searching());
    EXPECT_TRUE(find<QWidget>("searchProgress").isVisibleTo(view.get()));
    EXPECT_TRUE(find<Orvessa::BusyButton>("search").isBusy());
    // The first argument is the index of the query being answered, here the only one sent.
    harness.geocoder.answerSearch(0, {placemark("Berlin", "Mitte", "Germany"), placemark(std::nullopt, "Spree", "Germany"),
                                      placemark(std::nullopt, std::nullopt, "Germany"),
                                      placemark(std::nullopt, std::nullopt, std::nullopt),
                                      placemark("Nowhere", std::nullopt, std::nullopt, false),
                                      placemark("Zoneless", std::nullopt, std::nullopt, true, std::nullopt),
                                      placemark("Atlantis", std::nullopt, std::nullopt, true, "Atlantis/Capital")});
    harness.settle();
    EXPECT_FALSE(view->searching());
    ASSERT_EQ(view->results().size(), 3u);
    EXPECT_EQ(view->results()[0].name, "Berlin, Germany");
    EXPECT_EQ(view->results()[1].name, "Spree, Germany");
    EXPECT_EQ(view->results()[2].name, "Germany");
    EXPECT_EQ(store->error(), std::nullopt);
    // A result row reads "name · zone".
    EXPECT_EQ(find<QWidget>("resultRow.0").findChild<QLabel*>("resultText")->text(), "Berlin, Germany · Europe/Berlin");

    // "Save and use" on a result both appends the place to the saved list and makes it the place
    // in use.
    find<QWidget>("resultRow.1").findChild<QPushButton*>("saveAndUse")->click();
    EXPECT_EQ(stored().manualPlace->name, "Spree, Germany");
    EXPECT_EQ(stored().savedPlaces.back().name, "Spree, Germany");
    EXPECT_EQ(view->results().size(), 3u) << "the results stay listed";
}

// The region is placed between the town and the country unless it repeats one of them, ignoring
// case. So "singapore" is dropped, "Macao" is dropped next to a country spelled the same way, and
// "Mecca Region" is kept. An empty region is dropped, and without a town the name starts with the
// region.
TEST(LocationsViewPlace, NamesTheRegionBetweenTheTownAndTheCountryUnlessItRepeatsOne)
{
    struct Case {
        std::optional<std::string> locality;
        std::optional<std::string> region;
        std::optional<std::string> country;
        const char* name;
    };
    const Case cases[] = {
        {"Springfield", "Illinois", "United States", "Springfield, Illinois, United States"},
        {"Jakarta", "Jakarta", "Indonesia", "Jakarta, Indonesia"},
        {"Mecca", "Mecca Region", "Saudi Arabia", "Mecca, Mecca Region, Saudi Arabia"},
        {"Singapore", "singapore", "Singapore", "Singapore, Singapore"},
        {"Macau", "Macao", "Macao", "Macau, Macao"},
        {std::nullopt, "Illinois", "United States", "Illinois, United States"},
        {"Springfield", "", "United States", "Springfield, United States"},
        {"Springfield", std::nullopt, std::nullopt, "Springfield"},
    };
    for (const Case& c : cases) {
        // Only the naming parts vary; the mark keeps the helper's coordinates and zone, so every
        // case gives a place.
        platform::Placemark mark = placemark(c.locality, std::nullopt, c.country);
        mark.administrativeArea = c.region;
        const std::optional<Place> place = LocationsView::place(mark);
        ASSERT_TRUE(place) << c.name;
        EXPECT_EQ(place->name, c.name);
    }
}

TEST_F(LocationsViewTest, RowsOfDifferentPlacesNeverReadOrSoundTheSame)
{
    struct Found {
        std::string locality;
        std::optional<std::string> region;
        std::string country;
        std::string zone;
        double latitude;
        double longitude;
    };
    struct Row {
        const char* text;
        // This is the name as it follows "Save and use " in the row button's accessible name.
        const char* spoken; // the place as "Save and use {place}" names it
    };
    struct Case {
        const char* query;
        std::vector<Found> found;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        // Three Springfields in one country, two in one zone: the states tell them apart.
        {"Springfield",
         {{"Springfield", "Missouri", "United States", "America/Chicago", 37.21533, -93.29824},
          {"Springfield", "Illinois", "United States", "America/Chicago", 39.80172, -89.64371},
          {"Springfield", "Massachusetts", "United States", "America/New_York", 42.10148, -72.58981},
          {"Springfield", "Queensland", "Australia", "Australia/Brisbane", -27.65365, 152.91716}},
         {{"Springfield, Missouri, United States · America/Chicago", "Springfield, Missouri, United States"},
          {"Springfield, Illinois, United States · America/Chicago", "Springfield, Illinois, United States"},
          {"Springfield, Massachusetts, United States · America/New_York", "Springfield, Massachusetts, United States"},
          {"Springfield, Queensland, Australia · Australia/Brisbane", "Springfield, Queensland, Australia"}}},
        // Two Bandungs in West Java and two in East Java: the coordinates tell them apart.
        {"Bandung, Indonesia",
         {{"Bandung", "West Java", "Indonesia", "Asia/Jakarta", -6.92222, 107.60694},
          {"Bandung", "West Java", "Indonesia", "Asia/Jakarta", -7.3993, 108.2607},
          {"Bandung", "East Java", "Indonesia", "Asia/Jakarta", -8.1676, 111.7844},
          {"Bandung", "East Java", "Indonesia", "Asia/Jakarta", -8.1586, 112.4618}},
         {{"Bandung, West Java, Indonesia · Asia/Jakarta · -6.92, 107.61",
           "Bandung, West Java, Indonesia, Asia/Jakarta, -6.92, 107.61"},
          {"Bandung, West Java, Indonesia · Asia/Jakarta · -7.40, 108.26",
           "Bandung, West Java, Indonesia, Asia/Jakarta, -7.40, 108.26"},
          {"Bandung, East Java, Indonesia · Asia/Jakarta · -8.17, 111.78",
           "Bandung, East Java, Indonesia, Asia/Jakarta, -8.17, 111.78"},
          {"Bandung, East Java, Indonesia · Asia/Jakarta · -8.16, 112.46",
           "Bandung, East Java, Indonesia, Asia/Jakarta, -8.16, 112.46"}}},
        // Without regions: a name in two zones is told by its zone; places of one name and zone closer than
        // a hundredth of a degree by four decimals; an invisible character does not make a name differ.
        {"Springfield",
         {{"Springfield", std::nullopt, "United States", "America/Chicago", 39.801, -89.643},
          {"Springfield", std::nullopt, "United States", "America/Chicago", 39.804, -89.644},
          {"Springfield", std::nullopt, "United States", "America/New_York", 42.10148, -72.58981},
          {"Spring\u200Bfield", std::nullopt, "United States", "America/New_York", 40.0, -74.0}},
         {{"Springfield, United States · America/Chicago · 39.8010, -89.6430",
           "Springfield, United States, America/Chicago, 39.8010, -89.6430"},
          {"Springfield, United States · America/Chicago · 39.8040, -89.6440",
           "Springfield, United States, America/Chicago, 39.8040, -89.6440"},
          {"Springfield, United States · America/New_York · 42.10, -72.59",
           "Springfield, United States, America/New_York, 42.10, -72.59"},
          {"Spring\u200Bfield, United States · America/New_York · 40.00, -74.00",
           "Spring\u200Bfield, United States, America/New_York, 40.00, -74.00"}}},
    };
    open();
    // Each call to `search` sends one query, so this counter is the index used to answer it.
    std::size_t searches = 0;
    for (const Case& c : cases) {
        search(c.query);
        std::vector<platform::Placemark> answer;
        for (const Found& f : c.found) {
            // The helper's fixed coordinates are replaced by each found place's own, which is what
            // lets the coordinate cases differ.
            platform::Placemark mark = placemark(f.locality, std::nullopt, f.country, true, f.zone);
            mark.administrativeArea = f.region;
            mark.latitude = f.latitude;
            mark.longitude = f.longitude;
            answer.push_back(std::move(mark));
        }
        harness.geocoder.answerSearch(searches++, std::move(answer));
        harness.settle();
        ASSERT_EQ(view->results().size(), c.rows.size()) << c.query;
        QStringList texts;
        QStringList spoken;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const std::string name = "resultRow." + std::to_string(i);
            const QWidget& row = find<QWidget>(name.c_str());
            texts << row.findChild<QLabel*>("resultText")->text();
            spoken << row.findChild<QPushButton*>("saveAndUse")->accessibleName();
            EXPECT_EQ(texts.back(), QString::fromUtf8(c.rows[i].text)) << c.query;
            EXPECT_EQ(spoken.back(), "Save and use " + QString::fromUtf8(c.rows[i].spoken)) << c.query;
        }
        // Zero-width spaces are removed before the uniqueness check, so rows that differ only by
        // an invisible character would count as duplicates.
        texts.replaceInStrings(QString(QChar(0x200B)), QString());
        spoken.replaceInStrings(QString(QChar(0x200B)), QString());
        // A set smaller than the list would mean two rows read the same.
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size()) << c.query;
        EXPECT_EQ(QSet<QString>(spoken.begin(), spoken.end()).size(), spoken.size()) << c.query;
    }

    // The saved place keeps its state in its name, so saved rows tell the two Springfields apart too.
    search("Springfield");
    // `searches` already counts the three queries sent above, so this is the index of the fourth.
    // The lambda builds a mark that also carries a region.
    harness.geocoder.answerSearch(searches, {[] {
                                      platform::Placemark mark = placemark("Springfield", std::nullopt, "United States",
                                                                           true, "America/Chicago");
                                      mark.administrativeArea = "Illinois";
                                      return mark;
                                  }()});
    harness.settle();
    find<QWidget>("resultRow.0").findChild<QPushButton*>("saveAndUse")->click();
    EXPECT_EQ(stored().manualPlace->name, "Springfield, Illinois, United States");
    EXPECT_EQ(stored().savedPlaces.back().name, "Springfield, Illinois, United States");
}

// A mark without coordinates is dropped, so the search finds nothing and says so. A failed search
// reports its own fixed message, not the geocoder's error text.
TEST_F(LocationsViewTest, ASearchThatFindsNothingOrFailsSaysSo)
{
    open();
    search("Qwxz");
    harness.geocoder.answerSearch(0, {placemark("Nowhere", std::nullopt, std::nullopt, false)});
    harness.settle();
    EXPECT_TRUE(view->results().empty());
    EXPECT_EQ(store->error(), "No matching city with a time zone. Try a more specific name or enter coordinates.");

    // The error is cleared so that the second check sees only the failure's message.
    store->setError(std::nullopt);
    search("Berlin");
    // Index 1 is the second query, "Berlin".
    harness.geocoder.failSearch(1);
    harness.settle();
    EXPECT_FALSE(view->searching());
    EXPECT_EQ(store->error(), "City search failed. You can enter coordinates offline.") << "not the gazetteer's text";
}

// Sending a second query replaces the first. The answer to query 0 is dropped without an error,
// the view still waits for query 1, and only that answer fills the results.
TEST_F(LocationsViewTest, ANewSearchReplacesTheRunningOne)
{
    open();
    search("Ber");
    search("Berlin");
    harness.geocoder.answerSearch(0, {placemark("Bern", std::nullopt, "Switzerland", true, "Europe/Zurich")});
    harness.settle();
    EXPECT_TRUE(view->results().empty()) << "the replaced search's answer is dropped";
    EXPECT_TRUE(view->searching()) << "the newer search is still running";
    EXPECT_EQ(store->error(), std::nullopt);
    harness.geocoder.answerSearch(1, {placemark("Berlin", std::nullopt, "Germany")});
    harness.settle();
    ASSERT_EQ(view->results().size(), 1u);
    EXPECT_EQ(view->results()[0].name, "Berlin, Germany");
    EXPECT_FALSE(view->searching());
}

// Hiding the view cancels the search at once, keeps the query text, and silences its later
// failure. Destroying the view while a search runs leaves its later answer without effect.
TEST_F(LocationsViewTest, LeavingTheScreenCancelsTheSearch)
{
    open();
    search("Berlin");
    view->hide();
    EXPECT_FALSE(view->searching());
    harness.geocoder.failSearch(0);
    harness.settle();
    EXPECT_EQ(store->error(), std::nullopt) << "a cancelled search reports nothing";
    EXPECT_EQ(find<QLineEdit>("query").text(), "Berlin");

    view->show();
    search("Paris");
    // The view is destroyed while query 1, "Paris", is still waiting for its answer.
    view.reset();
    harness.geocoder.answerSearch(1, {placemark("Paris", std::nullopt, "France", true, "Europe/Paris")});
    harness.settle();
    EXPECT_EQ(store->error(), std::nullopt) << "an answer after the screen is gone touches nothing";
}

// The search passes the screen's language locale to the geocoder, so country names come back in
// that language; one query sends exactly one locale.
TEST_F(LocationsViewTest, ASearchAsksForCountriesInTheScreensLanguage)
{
    AppPreferences preferences = manualPreferences();
    preferences.language = AppLanguage::indonesian();
    open(preferences);
    search("Mekah");
    ASSERT_EQ(harness.geocoder.locales.size(), 1u);
    EXPECT_EQ(harness.geocoder.locales.front(), AppLanguage::indonesian().locale());
    EXPECT_NE(harness.geocoder.locales.front(), AppLanguage::english().locale());
}

} // namespace
