#include "app/views/settings/LocationsView.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/style/BusyButton.hpp"
#include "app/views/style/ChoiceList.hpp"
#include "app/views/style/NameLabel.hpp"
#include "app/views/style/ScreenReader.hpp"
#include "app/views/style/TabOrder.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "PrayerCore/Records/PlaceNames.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "PrayerCore/Records/UUID.hpp"
#include "platform/calendar/TimeZone.hpp"
#include "platform/symbols/SystemSymbols.hpp"
#include "services/interfaces/Geocoder.hpp"
#include "platform/tasks/Cancellation.hpp"
#include "platform/tasks/TaskHandle.hpp"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace Orvessa {

using namespace PrayerCore;

struct LocationsView::Lookup {
    platform::TaskHandle<void> handle;
};

namespace {

// White space and line breaks at both ends removed, as people expect of a typed name or query.
std::string trimmedText(const QString& text)
{
    return text.trimmed().toStdString();
}

// Only spaces and tabs at both ends removed: what decides whether the Search button can be pressed.
bool blankOfSpacesAndTabs(const QString& text)
{
    for (QChar c : text) {
        if (c != u' ' && c != u'\t') {
            return false;
        }
    }
    return true;
}

// A caption that wraps without breaking inside the coordinates or the zone it holds.
NameLabel* wrappingCaption(const QString& text = QString())
{
    auto* label = new NameLabel;
    label->setWordWrap(true);
    label->setFont(ViewStyle::scaledFont(label->font(), ViewStyle::captionScale));
    ViewStyle::makeSecondary(*label);
    label->setText(text);
    return label;
}

QWidget* placeColumn(const Place& place)
{
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // Named by nameSavedRows, which knows the other saved places.
    auto* name = new NameLabel;
    name->setObjectName("placeName");
    name->setWordWrap(true);
    NameLabel* zone = wrappingCaption(qs(place.timeZoneID));
    zone->setObjectName("placeZone");
    rows->addWidget(name);
    rows->addWidget(zone);
    return column;
}

void clearLayout(QVBoxLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The row may hold the button whose click led here, so it goes once the click is over.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

const char* const unknownZoneMessage = "Choose a time zone from the list. The typed text does not name one.";

// The computer's zone; where it cannot be told (the fixed GMT stand-in), the database's own name for UTC.
std::string initialZone()
{
    std::string zone = platform::TimeZone::current().identifier();
    if (zone == platform::TimeZone::gmt().identifier() && platform::TimeZone::isKnown("Etc/UTC")) {
        zone = "Etc/UTC";
    }
    return zone;
}

} // namespace

LocationsView::LocationsView(AppStore& store, QWidget* parent)
    : QWidget(parent), store_(store), alive_(std::make_shared<LocationsView*>(this)),
      zone_(initialZone())
{
    build();
    refresh();
    connect(&store_, &AppStore::changed, this, &LocationsView::refresh);
}

LocationsView::~LocationsView()
{
    if (lookupTask_) {
        lookupTask_->handle.cancel();
    }
}

// ---- operations ----

bool LocationsView::isSamePlace(const Place& saved, const Place& candidate)
{
    return PlaceNames::isSamePlace(saved, candidate);
}

void LocationsView::savePlace(const Place& place)
{
    AppPreferences preferences = store_.preferences();
    for (const Place& saved : preferences.savedPlaces) {
        if (isSamePlace(saved, place)) {
            return;
        }
    }
    preferences.savedPlaces.push_back(place);
    store_.setPreferences(std::move(preferences));
    store_.savePreferences();
}

void LocationsView::usePlace(const Place& place)
{
    AppPreferences preferences = store_.preferences();
    preferences.manualPlace = place;
    preferences.automaticLocation = false;
    store_.setPreferences(std::move(preferences));
    store_.savePreferences();
}

void LocationsView::addPreset(const Place& place)
{
    savePlace(place);
    usePlace(place);
}

std::optional<double> LocationsView::parseCoordinate(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    // strtod skips leading white space; a typed coordinate may not start with any.
    switch (text.front()) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
        return std::nullopt;
    default:
        break;
    }
    // Always the POSIX number syntax, whatever the user's locale says about the decimal point.
    static const locale_t posix = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const std::string copy(text);
    char* end = nullptr;
    const double value = ::strtod_l(copy.c_str(), &end, posix);
    // A NUL inside the text also ends the number early and so fails here.
    if (end == copy.c_str() || end != copy.c_str() + copy.size()) {
        return std::nullopt;
    }
    return value;
}

void LocationsView::saveCoordinates()
{
    const std::optional<double> latitude = parseCoordinate(latitude_->text().toStdString());
    const std::optional<double> longitude = latitude ? parseCoordinate(longitude_->text().toStdString()) : std::nullopt;
    if (!latitude || !longitude) {
        store_.setError("Enter valid decimal coordinates.");
        return;
    }
    // The zone is the one chosen, or the one the typed text names; text that names none is never
    // swapped for an earlier choice behind the user's back.
    const std::optional<std::string> zone = typedZone();
    if (!zone) {
        store_.setError(unknownZoneMessage);
        return;
    }
    setZone(*zone);
    Place typed;
    typed.id = UUID::random();
    typed.name = trimmedText(name_->text());
    typed.latitude = *latitude;
    typed.longitude = *longitude;
    typed.timeZoneID = zone_;
    if (!typed.isValid()) {
        store_.setError(PrayerError(PrayerError::invalidInput).errorDescription());
        return;
    }
    savePlace(typed);
    usePlace(typed);
    name_->clear();
    latitude_->clear();
    longitude_->clear();
}

std::optional<std::string> LocationsView::typedZone() const
{
    const QString text = zonePicker_->currentText();
    if (text.toStdString() == zone_) {
        return zone_;
    }
    // Any case, but the whole text: "europe/paris" names Paris, "Europe/Par" names nothing.
    const int index = zonePicker_->findText(text, Qt::MatchFixedString);
    if (index >= 0) {
        return zonePicker_->itemText(index).toStdString();
    }
    return std::nullopt;
}

std::optional<Place> LocationsView::place(const platform::Placemark& placemark)
{
    if (!placemark.latitude || !placemark.longitude || !placemark.timeZoneID) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    if (placemark.locality) {
        parts.push_back(*placemark.locality);
    } else if (placemark.name) {
        parts.push_back(*placemark.name);
    }
    // The state or province tells apart towns of one name in one country (Springfield, Illinois and
    // Springfield, Missouri), and stays with the saved place. Jakarta in Jakarta says it once.
    if (placemark.administrativeArea && !placemark.administrativeArea->empty()) {
        const QString region = qs(*placemark.administrativeArea);
        const auto repeats = [&](const std::string& other) {
            return region.compare(qs(other), Qt::CaseInsensitive) == 0;
        };
        if (!(!parts.empty() && repeats(parts.front())) && !(placemark.country && repeats(*placemark.country))) {
            parts.push_back(*placemark.administrativeArea);
        }
    }
    if (placemark.country) {
        parts.push_back(*placemark.country);
    }
    Place found;
    found.id = UUID::random();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        found.name += (i ? ", " : "") + parts[i];
    }
    found.latitude = *placemark.latitude;
    found.longitude = *placemark.longitude;
    found.timeZoneID = *placemark.timeZoneID;
    if (!found.isValid()) {
        return std::nullopt;
    }
    return found;
}

std::vector<LocationsView::ResultText> LocationsView::resultTexts(const std::vector<Place>& places)
{
    const std::string dot = " · ";
    // A row tells its place by name and zone; the coordinates join where those read like another's.
    std::vector<std::string> labels;
    std::vector<std::string> names;
    for (const Place& place : places) {
        labels.push_back(place.name + dot + place.timeZoneID);
        names.push_back(place.name);
    }
    const std::vector<PlaceNames::ShownName> rows = PlaceNames::readApart(places, labels);
    // Coordinates wherever another found place has a name that reads the same.
    const std::vector<PlaceNames::ShownName> byName = PlaceNames::readApart(places, names);
    std::vector<ResultText> texts;
    for (std::size_t i = 0; i < places.size(); ++i) {
        std::string spoken = places[i].name;
        if (byName[i].coordinates) {
            spoken += ", " + places[i].timeZoneID;
            if (rows[i].coordinates) {
                spoken += ", " + *rows[i].coordinates;
            }
        }
        texts.push_back(ResultText {rows[i].text(), std::move(spoken)});
    }
    return texts;
}

void LocationsView::searchCity()
{
    const std::string text = trimmedText(query_->text());
    if (text.empty()) {
        return;
    }
    if (lookupTask_) {
        lookupTask_->handle.cancel();
    }
    searching_ = true;
    results_.clear();
    rebuildResults();
    refresh();
    // Found places name their countries in the language the screen speaks.
    lookupTask_ = std::make_unique<Lookup>(Lookup {platform::spawn(
        store_.executor(), lookup(alive_, store_.geocoder(), text, store_.preferences().language.locale()))});
}

platform::Task<void> LocationsView::lookup(std::weak_ptr<LocationsView*> weak, platform::Geocoder& geocoder,
                                           std::string text, std::string locale)
{
    std::vector<platform::Placemark> placemarks;
    bool failed = false;
    try {
        placemarks = co_await geocoder.geocodeAddressString(std::move(text), std::move(locale));
    } catch (...) {
        failed = true;
    }
    const std::shared_ptr<LocationsView*> alive = weak.lock();
    // A search that was replaced or whose screen went away leaves everything to whoever replaced it:
    // the newer search owns the busy state, and a screen that disappeared has cleared it already.
    if (!alive || platform::isCancelled()) {
        co_return;
    }
    if (failed) {
        (*alive)->failSearch();
    } else {
        (*alive)->finishSearch(std::move(placemarks));
    }
}

void LocationsView::finishSearch(std::vector<platform::Placemark> placemarks)
{
    results_.clear();
    for (const platform::Placemark& placemark : placemarks) {
        if (auto found = place(placemark)) {
            results_.push_back(std::move(*found));
        }
    }
    rebuildResults();
    // The places appear without the focus going near them: a screen reader is told how many there are, or
    // that there are none, before the alert says why.
    const std::int64_t found = static_cast<std::int64_t>(results_.size());
    ScreenReader::announce(*resultRows_, found > 0 ? qs(store_.preferences().language.plural("places.found", found))
                                                   : text("No places found"));
    if (results_.empty()) {
        store_.setError("No matching city with a time zone. Try a more specific name or enter coordinates.");
    }
    stopSearch();
}

void LocationsView::failSearch()
{
    store_.setError("City search failed. You can enter coordinates offline.");
    stopSearch();
}

void LocationsView::stopSearch()
{
    searching_ = false;
    refresh();
}

void LocationsView::hideEvent(QHideEvent* event)
{
    // Minimising the window keeps the screen; leaving it (or closing the window) ends the search.
    if (!event->spontaneous()) {
        if (lookupTask_) {
            lookupTask_->handle.cancel();
        }
        searching_ = false;
        refresh();
    }
    QWidget::hideEvent(event);
}

// ---- layout ----

QString LocationsView::text(const char* key) const
{
    return qs(store_.preferences().language.text(key));
}

void LocationsView::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName("locationsScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);
    scroll->setWidget(content);
    auto section = [&](const char* name, const char* header) {
        auto* box = new QGroupBox(content);
        box->setObjectName(QString("section.") + name);
        sections_.emplace_back(box, header);
        column->addWidget(box);
        auto* rows = new QVBoxLayout(box);
        rows->setSpacing(8);
        return rows;
    };

    // ---- System location ----
    QVBoxLayout* system = section("system", "System location");
    locationStatus_ = new QLabel;
    locationStatus_->setObjectName("locationStatus");
    locationStatus_->setWordWrap(true);
    locationStatus_->setTextFormat(Qt::PlainText);
    ViewStyle::makeSecondary(*locationStatus_);
    ScreenReader::statusLine(*locationStatus_);
    system->addWidget(locationStatus_);
    useMyLocation_ = new BusyButton;
    useMyLocation_->setObjectName("useMyLocation");
    system->addWidget(useMyLocation_, 0, Qt::AlignLeading);
    connect(useMyLocation_, &QPushButton::clicked, this, [this] {
        AppPreferences preferences = store_.preferences();
        preferences.automaticLocation = true;
        store_.setPreferences(std::move(preferences));
        store_.savePreferences();
        store_.requestLocation();
    });
    systemCoordinates_ = wrappingCaption();
    systemCoordinates_->setObjectName("systemCoordinates");
    system->addWidget(systemCoordinates_);
    saveCurrent_ = new QPushButton;
    saveCurrent_->setObjectName("saveCurrentLocation");
    system->addWidget(saveCurrent_, 0, Qt::AlignLeading);
    connect(saveCurrent_, &QPushButton::clicked, this, [this] {
        if (const auto& current = store_.systemPlace()) {
            savePlace(*current);
        }
    });

    // ---- Saved locations ----
    QVBoxLayout* saved = section("saved", "Saved locations");
    savedEmpty_ = new QLabel;
    savedEmpty_->setObjectName("savedEmpty");
    savedEmpty_->setWordWrap(true);
    ViewStyle::makeSecondary(*savedEmpty_);
    saved->addWidget(savedEmpty_);
    savedRows_ = new QWidget;
    savedRows_->setObjectName("savedRows");
    savedRowsLayout_ = new QVBoxLayout(savedRows_);
    savedRowsLayout_->setContentsMargins(0, 0, 0, 0);
    saved->addWidget(savedRows_);
    auto* presets = new QHBoxLayout;
    // The preset names are shown as they are in every language.
    jakarta_ = new QPushButton("Jakarta");
    jakarta_->setObjectName("presetJakarta");
    makkah_ = new QPushButton("Makkah");
    makkah_->setObjectName("presetMakkah");
    presets->addWidget(jakarta_);
    presets->addWidget(makkah_);
    presets->addStretch(1);
    saved->addLayout(presets);
    connect(jakarta_, &QPushButton::clicked, this, [this] { addPreset(Place::jakarta()); });
    connect(makkah_, &QPushButton::clicked, this, [this] { addPreset(Place::makkah()); });

    // ---- Find a city ----
    QVBoxLayout* find = section("find", "Find a city");
    auto* searchRow = new QHBoxLayout;
    query_ = new QLineEdit;
    query_->setObjectName("query");
    query_->setClearButtonEnabled(true);
    search_ = new BusyButton;
    search_->setObjectName("search");
    progress_ = new QProgressBar;
    progress_->setObjectName("searchProgress");
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(48, 10);
    searchRow->addWidget(query_, 1);
    searchRow->addWidget(search_);
    searchRow->addWidget(progress_);
    find->addLayout(searchRow);
    connect(query_, &QLineEdit::returnPressed, this, &LocationsView::searchCity);
    connect(query_, &QLineEdit::textChanged, this, &LocationsView::refresh);
    connect(search_, &QPushButton::clicked, this, &LocationsView::searchCity);
    searchNote_ = ViewStyle::caption(QString());
    searchNote_->setObjectName("searchNote");
    find->addWidget(searchNote_);
    resultRows_ = new QWidget;
    resultRows_->setObjectName("resultRows");
    resultRowsLayout_ = new QVBoxLayout(resultRows_);
    resultRowsLayout_->setContentsMargins(0, 0, 0, 0);
    find->addWidget(resultRows_);

    // ---- Add coordinates ----
    QVBoxLayout* coordinates = section("coordinates", "Add coordinates");
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    auto field = [&](int row, QLabel*& label, QLineEdit*& edit, const char* name) {
        label = new QLabel;
        edit = new QLineEdit;
        edit->setObjectName(name);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    };
    field(0, nameLabel_, name_, "name");
    field(1, latitudeLabel_, latitude_, "latitude");
    field(2, longitudeLabel_, longitude_, "longitude");
    zoneLabel_ = new QLabel;
    zonePicker_ = new QComboBox;
    zonePicker_->setObjectName("zone");
    ChoiceList::chooseOnAction(*zonePicker_);
    zonePicker_->setEditable(true);
    zonePicker_->setInsertPolicy(QComboBox::NoInsert);
    zonePicker_->setMaxVisibleItems(16);
    for (const std::string& identifier : platform::TimeZone::knownIdentifiers()) {
        zonePicker_->addItem(qs(identifier));
    }
    // Typing narrows the list to the identifiers that contain the text, in any case.
    auto* completer = new QCompleter(zonePicker_->model(), zonePicker_);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    zonePicker_->setCompleter(completer);
    ChoiceList::chooseOnAction(*completer);
    zoneLabel_->setBuddy(zonePicker_);
    grid->addWidget(zoneLabel_, 3, 0);
    grid->addWidget(zonePicker_, 3, 1);
    coordinates->addLayout(grid);
    setZone(zone_);
    connect(zonePicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            zone_ = zonePicker_->itemText(index).toStdString();
        }
    });
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& identifier) { setZone(identifier.toStdString()); });
    // Text that names a zone in another case becomes that zone; text that names none stays as typed,
    // so that saving can say so instead of quietly using the earlier choice.
    connect(zonePicker_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const int index = zonePicker_->findText(zonePicker_->currentText(), Qt::MatchFixedString);
        if (index >= 0) {
            setZone(zonePicker_->itemText(index).toStdString());
        }
    });
    saveCoordinates_ = new QPushButton;
    saveCoordinates_->setObjectName("saveCoordinates");
    coordinates->addWidget(saveCoordinates_, 0, Qt::AlignLeading);
    connect(saveCoordinates_, &QPushButton::clicked, this, &LocationsView::saveCoordinates);

    column->addStretch(1);
}

void LocationsView::setZone(const std::string& zone)
{
    zone_ = zone;
    const int index = zonePicker_->findText(qs(zone), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        zonePicker_->setCurrentIndex(index);
    }
    zonePicker_->setEditText(qs(zone));
}

void LocationsView::refresh()
{
    for (auto& [box, header] : sections_) {
        box->setTitle(ViewStyle::literal(text(header)));
    }
    // The scroll area takes the focus so that the keyboard can scroll the screen; it is heard as the screen.
    scroll_->setAccessibleName(text("Locations"));
    ScreenReader::setStatus(*locationStatus_, qs(store_.locationText()));
    useMyLocation_->setText(ViewStyle::literal(text("Use My Location")));
    useMyLocation_->setBusy(store_.locationBusy(), text("Busy"));
    const auto& systemPlace = store_.systemPlace();
    systemCoordinates_->setVisible(systemPlace.has_value());
    saveCurrent_->setVisible(systemPlace.has_value());
    if (systemPlace) {
        // Fixed decimals with a full stop, as coordinates are usually written.
        systemCoordinates_->setText(QString::asprintf("%.4f, %.4f", systemPlace->latitude, systemPlace->longitude)
                                    + QString::fromUtf8(" · ") + qs(systemPlace->timeZoneID));
    }
    saveCurrent_->setText(ViewStyle::literal(text("Save current location")));

    const AppPreferences& preferences = store_.preferences();
    savedEmpty_->setText(text("Save places you visit often."));
    savedEmpty_->setVisible(preferences.savedPlaces.empty());
    const bool languageChanged = preferences.language.rawValue() != shownLanguage_;
    if (preferences.savedPlaces != shownSaved_ || languageChanged) {
        rebuildSaved();
    } else {
        // Another manual place can change how the saved places read; the rows, and the focus, stay.
        nameSavedRows();
    }
    if (languageChanged) {
        rebuildResults();
    }

    query_->setPlaceholderText(text("City or address"));
    query_->setAccessibleName(text("City or address"));
    ViewStyle::nameClearButton(*query_, text("Clear text"));
    search_->setText(ViewStyle::literal(text("Search")));
    // A blank query has nothing to search for; a running search keeps the button busy (and the focus on it).
    search_->setEnabled(!blankOfSpacesAndTabs(query_->text()));
    search_->setBusy(searching_, text("Busy"));
    progress_->setVisible(searching_);
    searchNote_->setText(text("City search uses Apple’s geocoding service and needs internet. Coordinates below work "
                              "offline."));

    nameLabel_->setText(ViewStyle::literal(text("Name")));
    latitudeLabel_->setText(ViewStyle::literal(text("Latitude (−90 to 90)")));
    longitudeLabel_->setText(ViewStyle::literal(text("Longitude (−180 to 180)")));
    zoneLabel_->setText(ViewStyle::literal(text("Time zone")));
    zonePicker_->lineEdit()->setAccessibleName(text("Time zone"));
    saveCoordinates_->setText(ViewStyle::literal(text("Save & Use")));
}

void LocationsView::orderTabStops()
{
    // Rows made after the screen join the end of the window's Tab chain; here they move to where they
    // stand: the saved places above the presets, the found places under the search. Run after each
    // rebuild of the rows, the only thing that changes the order, not at every refresh.
    std::vector<QWidget*> stops {useMyLocation_, saveCurrent_};
    const std::vector<QWidget*> saved = TabOrder::stopsIn(*savedRows_);
    stops.insert(stops.end(), saved.begin(), saved.end());
    stops.insert(stops.end(), {jakarta_, makkah_, query_, search_});
    const std::vector<QWidget*> found = TabOrder::stopsIn(*resultRows_);
    stops.insert(stops.end(), found.begin(), found.end());
    stops.insert(stops.end(), {name_, latitude_, longitude_, zonePicker_, saveCoordinates_});
    TabOrder::chain(stops);
}

void LocationsView::rebuildSaved()
{
    const AppPreferences& preferences = store_.preferences();
    shownSaved_ = preferences.savedPlaces;
    shownLanguage_ = preferences.language.rawValue();
    clearLayout(*savedRowsLayout_);
    int index = 0;
    for (const Place& saved : shownSaved_) {
        auto* row = new QWidget;
        row->setObjectName(QString("savedRow.%1").arg(index++));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->addWidget(placeColumn(saved), 1);
        auto* use = new QPushButton(ViewStyle::literal(text("Use")));
        use->setObjectName("use");
        auto* remove = new QToolButton;
        remove->setObjectName("remove");
        remove->setIcon(platform::SystemSymbols::icon("trash", QColor(0xd0, 0x30, 0x30)));
        remove->setToolTip(text("Remove saved location"));
        line->addWidget(use);
        line->addWidget(remove);
        savedRowsLayout_->addWidget(row);
        connect(use, &QPushButton::clicked, this, [this, saved] { usePlace(saved); });
        connect(remove, &QToolButton::clicked, this, [this, id = saved.id] {
            AppPreferences changed = store_.preferences();
            std::erase_if(changed.savedPlaces, [&](const Place& p) { return p.id == id; });
            store_.setPreferences(std::move(changed));
            store_.savePreferences();
        });
    }
    nameSavedRows();
    orderTabStops();
}

void LocationsView::nameSavedRows()
{
    const AppPreferences& preferences = store_.preferences();
    for (int i = 0; i < savedRowsLayout_->count(); ++i) {
        QWidget* row = savedRowsLayout_->itemAt(i)->widget();
        if (row == nullptr || static_cast<std::size_t>(i) >= shownSaved_.size()) {
            continue;
        }
        // Saved places of one name read apart by their coordinates, on screen and to a screen reader.
        const PlaceNames::ShownName shown = PlaceNames::shown(shownSaved_[static_cast<std::size_t>(i)], preferences);
        const auto update = [](QWidget* widget, const QString& name) {
            if (widget != nullptr && widget->accessibleName() != name) {
                widget->setAccessibleName(name);
            }
        };
        if (auto* name = row->findChild<NameLabel*>("placeName"); name != nullptr && name->text() != qs(shown.text())) {
            name->setText(qs(shown.text()));
        }
        update(row->findChild<QPushButton*>("use"),
               qs(preferences.language.text("Use {place}", {{"place", shown.spoken()}})));
        update(row->findChild<QToolButton*>("remove"),
               qs(preferences.language.text("Remove {place} from saved locations", {{"place", shown.spoken()}})));
    }
}

void LocationsView::rebuildResults()
{
    clearLayout(*resultRowsLayout_);
    const std::vector<ResultText> texts = resultTexts(results_);
    int index = 0;
    for (const Place& found : results_) {
        const ResultText& shown = texts[static_cast<std::size_t>(index)];
        auto* row = new QWidget;
        row->setObjectName(QString("resultRow.%1").arg(index++));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto* label = new NameLabel;
        label->setText(qs(shown.row));
        label->setObjectName("resultText");
        label->setWordWrap(true);
        line->addWidget(label, 1);
        auto* use = new QPushButton(ViewStyle::literal(text("Save & Use")));
        use->setObjectName("saveAndUse");
        use->setAccessibleName(
            qs(store_.preferences().language.text("Save and use {place}", {{"place", shown.spoken}})));
        line->addWidget(use);
        resultRowsLayout_->addWidget(row);
        connect(use, &QPushButton::clicked, this, [this, found] {
            savePlace(found);
            usePlace(found);
        });
    }
    orderTabStops();
}

} // namespace Orvessa
