#pragma once

// Qt before the rest: moc cannot read <compare> unless Qt's headers came first.
#include <QWidget>

#include "PrayerCore/Records/Place.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace platform {
class Geocoder;
struct Placemark;
template <class T>
class Task;
} // namespace platform

namespace Orvessa {

class AppStore;
class BusyButton;
class NameLabel;

// The Locations screen: where prayer times are computed. Four sections: follow the system location,
// the saved places (with the Jakarta and Makkah presets), a city search through the geocoder, and typed
// coordinates with a time zone. Every choice goes into the preferences through the store's one save;
// the screen itself keeps only what is being typed, the search results and the running search.
class LocationsView final : public QWidget {
    Q_OBJECT

public:
    explicit LocationsView(AppStore& store, QWidget* parent = nullptr);
    ~LocationsView() override;

    // Appends the place to the saved places unless the same place is saved already; saves when it appended.
    void savePlace(const PrayerCore::Place& place);
    // Makes the place the manual place and turns automatic location off, then saves.
    void usePlace(const PrayerCore::Place& place);
    // savePlace, then usePlace.
    void addPreset(const PrayerCore::Place& place);
    // Starts a search for the query; a running search is cancelled first.
    void searchCity();
    // Checks the typed fields, then saves and uses the typed place.
    void saveCoordinates();

    // The found place as a Place with a new identifier, or none without a location, a time zone or a name.
    // Its name is "locality, region, country" with the parts that are present (the placemark's own name
    // when it has no locality); a region that repeats the locality or the country is left out.
    static std::optional<PrayerCore::Place> place(const platform::Placemark& placemark);
    // How each found place reads in its row and in its button's spoken name ("Save and use {place}").
    // A row is "name · zone"; rows that would read the same add the coordinates to two decimals, and
    // those that still would, to four (closer than that, they are one place by isSamePlace). The spoken
    // place is the name alone, or, where another found place has that name, the row's parts.
    struct ResultText {
        std::string row;
        std::string spoken;
    };
    static std::vector<ResultText> resultTexts(const std::vector<PrayerCore::Place>& places);
    // Whether `saved` stands for the same place as `candidate`: both coordinates less than 0.0001 degrees
    // apart and the same zone identifier. Names and identifiers are not compared.
    static bool isSamePlace(const PrayerCore::Place& saved, const PrayerCore::Place& candidate);
    // The whole text as a number in the C library's syntax ("21.4", "-1e1", "0x1p3", "inf"); none for
    // text that is empty, starts with white space, or has anything after the number.
    static std::optional<double> parseCoordinate(std::string_view text);

    bool searching() const { return searching_; }
    const std::vector<PrayerCore::Place>& results() const { return results_; }
    const std::string& zone() const { return zone_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    static platform::Task<void> lookup(std::weak_ptr<LocationsView*> weak, platform::Geocoder& geocoder,
                                       std::string text, std::string locale);
    void finishSearch(std::vector<platform::Placemark> placemarks);
    void failSearch();
    void stopSearch();
    void build();
    void refresh();
    void rebuildSaved();
    // Names the saved rows as they read among the saved places and the manual place.
    void nameSavedRows();
    void rebuildResults();
    void setZone(const std::string& zone);
    // Puts the Tab stops in the order the screen shows them, rows built later included.
    void orderTabStops();
    // The zone the field names: the one chosen, or a known identifier equal to the text in any case.
    std::optional<std::string> typedZone() const;
    QString text(const char* key) const;

    AppStore& store_;
    std::shared_ptr<LocationsView*> alive_;
    std::string zone_;
    bool searching_ = false;
    std::vector<PrayerCore::Place> results_;
    // The running city search (a task handle), kept out of this header.
    struct Lookup;
    std::unique_ptr<Lookup> lookupTask_;

    // what the saved rows were last built from
    std::vector<PrayerCore::Place> shownSaved_;
    std::string shownLanguage_;

    QWidget* scroll_ = nullptr;
    std::vector<std::pair<QGroupBox*, const char*>> sections_;
    QLabel* locationStatus_ = nullptr;
    BusyButton* useMyLocation_ = nullptr;
    NameLabel* systemCoordinates_ = nullptr;
    QPushButton* saveCurrent_ = nullptr;
    QLabel* savedEmpty_ = nullptr;
    QWidget* savedRows_ = nullptr;
    QVBoxLayout* savedRowsLayout_ = nullptr;
    QPushButton* jakarta_ = nullptr;
    QPushButton* makkah_ = nullptr;
    QLineEdit* query_ = nullptr;
    BusyButton* search_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* searchNote_ = nullptr;
    QWidget* resultRows_ = nullptr;
    QVBoxLayout* resultRowsLayout_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* latitudeLabel_ = nullptr;
    QLineEdit* latitude_ = nullptr;
    QLabel* longitudeLabel_ = nullptr;
    QLineEdit* longitude_ = nullptr;
    QLabel* zoneLabel_ = nullptr;
    QComboBox* zonePicker_ = nullptr;
    QPushButton* saveCoordinates_ = nullptr;
};

} // namespace Orvessa
