#pragma once

// Qt first: the meta-object compiler reads these headers and stops at the standard library's C++20
// headers unless Qt has been read before them.
#include <QDialog>

#include "PrayerCore/Flight/FlightAirport.hpp"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace Orvessa {

class AppStore;

// The sheet in which the flight planner's user picks an airport from the catalogue: a search field, the
// matching airports, and "Done" to close without choosing. Choosing an airport hands it to `select` and
// closes the sheet. Reads only the language of the store's preferences.
class AirportSearchView final : public QDialog {
    Q_OBJECT

public:
    AirportSearchView(AppStore& store, std::function<void(const PrayerCore::FlightAirport&)> select,
                      QWidget* parent = nullptr);

    const std::string& query() const { return query_; }
    // The airports listed for the current query.
    const std::vector<PrayerCore::FlightAirport>& results() const { return results_; }

private:
    void setQuery(std::string query);
    void choose(QListWidgetItem* item);

    AppStore& store_;
    std::function<void(const PrayerCore::FlightAirport&)> select_;
    std::string query_;
    std::vector<PrayerCore::FlightAirport> results_;
    QLineEdit* field_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* done_ = nullptr;
};

} // namespace Orvessa
