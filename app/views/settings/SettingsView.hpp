#pragma once

// Qt before the rest: moc cannot read <compare> unless Qt's headers came first.
#include <QWidget>

#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/Prayer.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QToolButton;

namespace Orvessa {

class AppStore;
class BusyButton;
class ValueStepper;

// The settings form: every preference but the place, in seven sections (General, Prayer calculation,
// Hijri calendar, Notifications, Ramadan, Widgets, Storage), and the actions that belong to settings.
// Each control writes its field into the store's preferences and saves at once, on every change, without
// looking at the outcome; what the form shows is always read back from the store.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    // A two-way binding to one value of the store's preferences.
    template <class T>
    struct Binding {
        std::function<T()> get;
        std::function<void(T)> set;
    };

    explicit SettingsView(AppStore& store, QWidget* parent = nullptr);

    // Whether the reset confirmation is being shown.
    bool showReset() const { return showReset_; }

    // Reads the field of the store's preferences; writing sets it and saves. Made for the value types the
    // form binds: AppLanguage, bool, CalculationProfile, AsrConvention, HighLatitudeRule, HijriMethod,
    // double and std::int64_t.
    template <class T>
    Binding<T> preferenceBinding(T PrayerCore::AppPreferences::*field);
    // The prayer's minute adjustment (0 when none is stored); writing stores the key, 0 included, and saves.
    Binding<std::int64_t> minuteAdjustmentBinding(PrayerCore::Prayer prayer);
    // Whether reminders name the prayer; writing moves it to the end of the list (or removes it) and saves.
    Binding<bool> notifiedPrayerBinding(PrayerCore::Prayer prayer);

    // Texts of the argument formats, in the chosen language.
    static std::string angleText(double angle, const PrayerCore::AppLanguage& language);
    static std::string adjustmentText(std::int64_t minutes);

private:
    void build();
    void refresh();
    std::string text(const char* key, const PrayerCore::TextArguments& arguments = {}) const;
    void presentResetConfirmation();

    AppStore& store_;
    bool showReset_ = false;

    QWidget* scroll_ = nullptr;
    std::vector<std::pair<QGroupBox*, const char*>> sections_;
    QLabel* languageLabel_ = nullptr;
    QComboBox* language_ = nullptr;
    QCheckBox* use24Hour_ = nullptr;
    QCheckBox* launchAtLogin_ = nullptr;
    QLabel* profileLabel_ = nullptr;
    QComboBox* profile_ = nullptr;
    QLabel* asrLabel_ = nullptr;
    QComboBox* asr_ = nullptr;
    QLabel* highLatitudeLabel_ = nullptr;
    QComboBox* highLatitude_ = nullptr;
    QLabel* polarNote_ = nullptr;
    ValueStepper* fajrAngle_ = nullptr;
    ValueStepper* ishaAngle_ = nullptr;
    QCheckBox* ramadanIsha_ = nullptr;
    QLabel* indonesianNote_ = nullptr;
    QToolButton* adjustmentsDisclosure_ = nullptr;
    QWidget* adjustmentsGroup_ = nullptr;
    std::map<PrayerCore::Prayer, ValueStepper*> adjustments_;
    QLabel* hijriMethodLabel_ = nullptr;
    QComboBox* hijriMethod_ = nullptr;
    ValueStepper* hijriAdjustment_ = nullptr;
    QLabel* hijriNote_ = nullptr;
    QCheckBox* notificationsEnabled_ = nullptr;
    QLabel* notificationStatus_ = nullptr;
    QLabel* reminderStatus_ = nullptr;
    std::map<PrayerCore::Prayer, QCheckBox*> notified_;
    ValueStepper* advanceMinutes_ = nullptr;
    QCheckBox* notificationSound_ = nullptr;
    BusyButton* sendTest_ = nullptr;
    QPushButton* notificationSettings_ = nullptr;
    QLabel* testResult_ = nullptr;
    QLabel* notificationNote_ = nullptr;
    QCheckBox* imsakEnabled_ = nullptr;
    ValueStepper* imsakMinutes_ = nullptr;
    QLabel* ramadanNote_ = nullptr;
    QLabel* widgetAvailability_ = nullptr;
    QLabel* widgetNote_ = nullptr;
    QLabel* storageNote_ = nullptr;
    QPushButton* reset_ = nullptr;
    QMessageBox* resetConfirmation_ = nullptr;
};

} // namespace Orvessa
