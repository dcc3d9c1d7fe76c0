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
//
// It works as any search with suggestions does from the keyboard: Down in the field moves into the
// results, Up from the first result back to the field, and Enter in the field chooses the highlighted
// result or else the first. How many airports match is said in a status line under the field, which is
// also the field's description, so that a screen reader hears it as the results change.
class AirportSearchView final : public QDialog {
    Q_OBJECT

public:
    // Which end of the flight the chosen airport sets; the title says it.
    enum class Side { departure, arrival };

    AirportSearchView(AppStore& store, Side side, std::function<void(const PrayerCore::FlightAirport&)> select,
                      QWidget* parent = nullptr);

    const std::string& query() const { return query_; }
    // The airports listed for the current query.
    const std::vector<PrayerCore::FlightAirport>& results() const { return results_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setQuery(std::string query);
    void choose(QListWidgetItem* item);
    void chooseFromField();

    AppStore& store_;
    std::function<void(const PrayerCore::FlightAirport&)> select_;
    std::string query_;
    std::vector<PrayerCore::FlightAirport> results_;
    QLineEdit* field_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* done_ = nullptr;
};

} // namespace Orvessa
