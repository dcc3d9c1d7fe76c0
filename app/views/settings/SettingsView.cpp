/*
 * Builds the Settings screen and keeps it in step with the store: seven grouped sections of
 * pickers, switches and steppers in one scroll area, most bound to one field of the store's
 * preferences. build creates every widget once and connects it either to a Binding, whose setter
 * copies the preferences, changes one field, hands the copy back to the store and saves, or to a
 * store action. refresh then writes every title, label, checked state and value from the store in
 * the chosen language, with the pickers' and switches' signals blocked so that showing a value
 * does not write it back. The constructor runs build before refresh and reruns refresh on each
 * store change.
 */
#include "app/views/settings/SettingsView.hpp"

#include "app/state/AppStore.hpp"

#include "app/views/style/BusyButton.hpp"
#include "app/views/style/ChoiceList.hpp"
#include "app/views/style/FocusRing.hpp"
#include "app/views/style/ScreenReader.hpp"
#include "app/views/style/ValueStepper.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "PrayerCore/Records/AsrConvention.hpp"
#include "PrayerCore/Records/CalculationProfile.hpp"
#include "PrayerCore/Records/HighLatitudeRule.hpp"
#include "PrayerCore/Records/HijriMethod.hpp"
#include "platform/tasks/TaskHandle.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Orvessa {

using namespace PrayerCore;

namespace {

// A label and a pop-up menu on one row.
QComboBox* pickerRow(QVBoxLayout& section, QLabel*& label, const char* name)
{
    // The label goes out through the reference parameter so that refresh can retitle it later; as
    // the picker's buddy it is tied to the picker. The stretch pushes the picker to the far edge
    // of the row.
    auto* row = new QHBoxLayout;
    label = new QLabel;
    label->setObjectName(QString(name) + "Label");
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    // AdjustToContents lets the picker widen when refresh puts longer translated item texts in it.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ChoiceList::chooseOnAction(*picker);
    label->setBuddy(picker);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(picker);
    section.addLayout(row);
    return picker;
}

QCheckBox* toggleRow(QVBoxLayout& section, const char* name)
{
    // The box starts with no text; refresh sets and translates its label.
    auto* toggle = new QCheckBox;
    toggle->setObjectName(name);
    section.addWidget(toggle);
    return toggle;
}

QLabel* captionRow(QVBoxLayout& section, const char* name)
{
    // Created with empty text for the same reason: each caption's words come from refresh in the
    // current language.
    QLabel* label = ViewStyle::caption(QString());
    label->setObjectName(name);
    section.addWidget(label);
    return label;
}

ValueStepper* stepperRow(QVBoxLayout& section, const char* name, double minimum, double maximum, double step)
{
    // The bounds and step are fixed here for the stepper's life; only the value and the texts
    // change in refresh.
    auto* stepper = new ValueStepper(minimum, maximum, step);
    stepper->setObjectName(name);
    section.addWidget(stepper);
    return stepper;
}

// Selects the entry whose data is `raw`; none when no entry has it.
void selectRaw(QComboBox& picker, std::string_view raw)
{
    // findData gives -1 when no entry holds the text, and setCurrentIndex(-1) leaves the picker
    // with no entry selected.
    picker.setCurrentIndex(picker.findData(QString::fromUtf8(raw.data(), qsizetype(raw.size()))));
}

template <class T>
std::optional<T> selectedRaw(const QComboBox& picker)
{
    // The entry's data string goes through fromRawValue, so a string it does not accept yields an
    // empty optional; the pickers' handlers then skip the write.
    return fromRawValue<T>(picker.currentData().toString().toStdString());
}

} // namespace

SettingsView::SettingsView(AppStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    // build must come first because refresh writes into the widgets that build creates; refresh
    // then fills them from the stored preferences before anything is shown.
    build();
    refresh();
    connect(&store_, &AppStore::changed, this, &SettingsView::refresh);
}

std::string SettingsView::angleText(double angle, const AppLanguage& language)
{
    // The locale comes from the app's language, not the system's, so the decimal mark follows the
    // chosen language; with group separators off and one fixed decimal, an angle of 18 reads
    // "18.0" in English.
    QLocale locale(qs(language.locale()));
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(angle, 'f', 1).toStdString();
}

std::string SettingsView::adjustmentText(std::int64_t minutes)
{
    // Only positive values get a sign added: 5 gives "+5", 0 gives "0", and -3 gives "-3" from
    // to_string's own minus.
    return minutes >= 1 ? "+" + std::to_string(minutes) : std::to_string(minutes);
}

std::string SettingsView::text(const char* key, const TextArguments& arguments) const
{
    // Every string on this screen goes through the language held in the preferences, so a language
    // change shows up at the next refresh.
    return store_.preferences().language.text(key, arguments);
}

template <class T>
SettingsView::Binding<T> SettingsView::preferenceBinding(T PrayerCore::AppPreferences::*field)
{
    // The lambdas hold the store's address and the member pointer, not this, so the store must
    // outlive any Binding handed out.
    AppStore* store = &store_;
    return Binding<T> {[store, field] { return store->preferences().*field; },
                       [store, field](T value) {
                           // The setter never edits in place: it copies all preferences, changes
                           // the one field through the member pointer, then sets and saves the
                           // whole copy, so each change is saved at once.
                           PrayerCore::AppPreferences preferences = store->preferences();
                           preferences.*field = std::move(value);
                           store->setPreferences(std::move(preferences));
                           store->savePreferences();
                       }};
}


// The template is defined in this file, so these lines make each field type's Binding available to
// other files; a new field type used from elsewhere needs its own line here.
template SettingsView::Binding<AppLanguage> SettingsView::preferenceBinding(AppLanguage AppPreferences::*);
template SettingsView::Binding<bool> SettingsView::preferenceBinding(bool AppPreferences::*);
template SettingsView::Binding<CalculationProfile> SettingsView::preferenceBinding(CalculationProfile AppPreferences::*);
template SettingsView::Binding<AsrConvention> SettingsView::preferenceBinding(AsrConvention AppPreferences::*);
template SettingsView::Binding<HighLatitudeRule> SettingsView::preferenceBinding(HighLatitudeRule AppPreferences::*);
template SettingsView::Binding<HijriMethod> SettingsView::preferenceBinding(HijriMethod AppPreferences::*);
template SettingsView::Binding<double> SettingsView::preferenceBinding(double AppPreferences::*);
template SettingsView::Binding<std::int64_t> SettingsView::preferenceBinding(std::int64_t AppPreferences::*);

SettingsView::Binding<std::int64_t> SettingsView::minuteAdjustmentBinding(Prayer prayer)
{
    AppStore* store = &store_;
    // Adjustments are keyed by the prayer's raw value as a string, the same key the getter looks
    // up and the setter writes.
    const std::string key(rawValue(prayer));
    return Binding<std::int64_t> {[store, key] {
                                      const auto& adjustments = store->preferences().adjustments;
                                      const auto found = adjustments.find(key);
                                      // A prayer with no stored entry reads as 0 minutes; the
                                      // setter always writes the key, so setting 0 stores an
                                      // explicit entry.
                                      return found == adjustments.end() ? std::int64_t(0) : found->second;
                                  },
                                  [store, key](std::int64_t value) {
                                      AppPreferences preferences = store->preferences();
                                      preferences.adjustments[key] = value;
                                      store->setPreferences(std::move(preferences));
                                      store->savePreferences();
                                  }};
}

SettingsView::Binding<bool> SettingsView::notifiedPrayerBinding(Prayer prayer)
{
    AppStore* store = &store_;
    return Binding<bool> {[store, prayer] {
                              const auto& list = store->preferences().notifiedPrayers;
                              return std::find(list.begin(), list.end(), prayer) != list.end();
                          },
                          [store, prayer](bool on) {
                              AppPreferences preferences = store->preferences();
                              auto& list = preferences.notifiedPrayers;
                              // Every copy of the prayer is removed first, so the list never holds
                              // it twice; turning it on then appends it, which puts the most
                              // recently enabled prayer last.
                              list.erase(std::remove(list.begin(), list.end(), prayer), list.end());
                              if (on) {
                                  list.push_back(prayer);
                              }
                              store->setPreferences(std::move(preferences));
                              store->savePreferences();
                          }};
}

void SettingsView::build()
{
    auto* outer = new QVBoxLayout(this);
    // With no outer margins the scroll area fills the whole view; the margins live on the inner
    // column instead.
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName("settingsScroll");
    // A resizable scroll area stretches the content to the viewport width, so rows wrap rather
    // than scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    FocusRing::attach(*scroll);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    content->setObjectName("settingsContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);
    scroll->setWidget(content);

    // Each section is a group box named "section.<name>"; its header key is kept in sections_
    // because refresh sets and translates the titles, while build leaves them empty.
    auto section = [&](const char* name, const char* header) {
        auto* box = new QGroupBox(content);
        box->setObjectName(QString("section.") + name);
        sections_.emplace_back(box, header);
        column->addWidget(box);
        auto* rows = new QVBoxLayout(box);
        rows->setSpacing(8);
        return rows;
    };

    // ---- General ----
    QVBoxLayout* general = section("general", "General");
    language_ = pickerRow(*general, languageLabel_, "language");
    // Language items show each language's own title and are not retranslated in refresh; the item
    // data is the raw value that selectRaw and the handler match.
    for (const AppLanguage& language : AppLanguage::allCases()) {
        language_->addItem(qs(language.title()), qs(language.rawValue()));
    }
    connect(language_, &QComboBox::currentIndexChanged, this, [this] {
        // An index of -1 means no entry is selected and carries no raw value, so nothing is
        // written then.
        if (language_->currentIndex() >= 0) {
            preferenceBinding(&AppPreferences::language).set(AppLanguage(language_->currentData().toString().toStdString()));
        }
    });
    use24Hour_ = toggleRow(*general, "use24Hour");
    connect(use24Hour_, &QCheckBox::toggled, this, [this](bool on) { preferenceBinding(&AppPreferences::use24Hour).set(on); });
    launchAtLogin_ = toggleRow(*general, "launchAtLogin");
    connect(launchAtLogin_, &QCheckBox::toggled, this, [this](bool on) {
        // The choice goes through the store's login-item action rather than a preference binding.
        store_.setLaunchAtLogin(on);
        // The toggle shows what the login-item service answered, not what was asked for.
        refresh();
    });

    // ---- Prayer calculation ----
    QVBoxLayout* calculation = section("calculation", "Prayer calculation");
    profile_ = pickerRow(*calculation, profileLabel_, "profile");
    for (CalculationProfile profile : allCases<CalculationProfile>()) {
        // Item titles stay empty until refresh, which fills them by index in the order allCases
        // gives here; the data holds the raw value used to select and read back.
        profile_->addItem(QString(), QString::fromUtf8(rawValue(profile).data()));
    }
    connect(profile_, &QComboBox::currentIndexChanged, this, [this] {
        if (auto profile = selectedRaw<CalculationProfile>(*profile_)) {
            preferenceBinding(&AppPreferences::profile).set(*profile);
        }
    });
    asr_ = pickerRow(*calculation, asrLabel_, "asr");
    for (AsrConvention convention : allCases<AsrConvention>()) {
        asr_->addItem(QString(), QString::fromUtf8(rawValue(convention).data()));
    }
    connect(asr_, &QComboBox::currentIndexChanged, this, [this] {
        if (auto convention = selectedRaw<AsrConvention>(*asr_)) {
            preferenceBinding(&AppPreferences::asr).set(*convention);
        }
    });
    highLatitude_ = pickerRow(*calculation, highLatitudeLabel_, "highLatitude");
    for (HighLatitudeRule rule : allCases<HighLatitudeRule>()) {
        highLatitude_->addItem(QString(), QString::fromUtf8(rawValue(rule).data()));
    }
    connect(highLatitude_, &QComboBox::currentIndexChanged, this, [this] {
        if (auto rule = selectedRaw<HighLatitudeRule>(*highLatitude_)) {
            preferenceBinding(&AppPreferences::highLatitude).set(*rule);
        }
    });
    polarNote_ = captionRow(*calculation, "polarNote");
    // Fajr and Isha angles step by half a degree between 1 and 30; the value is stored as is,
    // without rounding.
    fajrAngle_ = stepperRow(*calculation, "fajrAngle", 1, 30, 0.5);
    connect(fajrAngle_, &ValueStepper::stepped, this,
            [this](double value) { preferenceBinding(&AppPreferences::fajrAngle).set(value); });
    ishaAngle_ = stepperRow(*calculation, "ishaAngle", 1, 30, 0.5);
    connect(ishaAngle_, &ValueStepper::stepped, this,
            [this](double value) { preferenceBinding(&AppPreferences::ishaAngle).set(value); });
    ramadanIsha_ = toggleRow(*calculation, "ramadanIshaExtension");
    connect(ramadanIsha_, &QCheckBox::toggled, this,
            [this](bool on) { preferenceBinding(&AppPreferences::ramadanIshaExtension).set(on); });
    indonesianNote_ = captionRow(*calculation, "indonesianNote");
    adjustmentsDisclosure_ = new QToolButton;
    adjustmentsDisclosure_->setObjectName("adjustmentsDisclosure");
    adjustmentsDisclosure_->setCheckable(true);
    adjustmentsDisclosure_->setChecked(false);
    adjustmentsDisclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    adjustmentsDisclosure_->setAutoRaise(true);
    calculation->addWidget(adjustmentsDisclosure_);
    adjustmentsGroup_ = new QWidget;
    adjustmentsGroup_->setObjectName("adjustments");
    auto* adjustmentRows = new QVBoxLayout(adjustmentsGroup_);
    adjustmentRows->setContentsMargins(22, 0, 0, 0);
    for (Prayer prayer : allCases<Prayer>()) {
        // One stepper per prayer in allCases order, from -60 to +60 minutes; adjustments_ keeps
        // them by prayer so refresh can find each one.
        auto* stepper = new ValueStepper(-60, 60, 1);
        stepper->setObjectName(QString("adjustment.") + rawValue(prayer).data());
        adjustmentRows->addWidget(stepper);
        adjustments_[prayer] = stepper;
        connect(stepper, &ValueStepper::stepped, this,
                [this, prayer](double value) { minuteAdjustmentBinding(prayer).set(std::llround(value)); });
    }
    // The adjustments start folded away; only the disclosure button opens them.
    adjustmentsGroup_->setVisible(false);
    calculation->addWidget(adjustmentsGroup_);
    connect(adjustmentsDisclosure_, &QToolButton::toggled, this, [this](bool open) {
        adjustmentsGroup_->setVisible(open);
        // refresh is rerun here to turn the disclosure arrow to match the new state.
        refresh();
    });

    // ---- Hijri calendar ----
    QVBoxLayout* hijri = section("hijri", "Hijri calendar");
    hijriMethod_ = pickerRow(*hijri, hijriMethodLabel_, "hijriMethod");
    for (HijriMethod method : allCases<HijriMethod>()) {
        hijriMethod_->addItem(QString(), QString::fromUtf8(rawValue(method).data()));
    }
    connect(hijriMethod_, &QComboBox::currentIndexChanged, this, [this] {
        if (auto method = selectedRaw<HijriMethod>(*hijriMethod_)) {
            preferenceBinding(&AppPreferences::hijriMethod).set(*method);
        }
    });
    // The Hijri display offset is whole days from -2 to +2.
    hijriAdjustment_ = stepperRow(*hijri, "hijriAdjustment", -2, 2, 1);
    connect(hijriAdjustment_, &ValueStepper::stepped, this,
            [this](double value) { preferenceBinding(&AppPreferences::hijriAdjustment).set(std::llround(value)); });
    hijriNote_ = captionRow(*hijri, "hijriNote");

    // ---- Notifications ----
    QVBoxLayout* notifications = section("notifications", "Notifications");
    notificationsEnabled_ = toggleRow(*notifications, "notificationsEnabled");
    connect(notificationsEnabled_, &QCheckBox::toggled, this, [this](bool on) {
        // Enabling runs as a task on the store's executor, so the store's notification state can
        // change after this handler returns.
        platform::spawn(store_.executor(), store_.setNotificationsEnabled(on));
        // The switch shows the stored choice until the permission answer changes it.
        refresh();
    });
    notificationStatus_ = captionRow(*notifications, "notificationStatus");
    reminderStatus_ = captionRow(*notifications, "reminderStatus");
    ScreenReader::statusLine(*notificationStatus_);
    ScreenReader::statusLine(*reminderStatus_);
    // Only the obligatory prayers get a reminder switch, named "notified.<raw value>"; notified_
    // keeps each by prayer for refresh.
    for (Prayer prayer : obligatoryPrayers()) {
        QCheckBox* toggle = toggleRow(*notifications, (std::string("notified.") + std::string(rawValue(prayer))).c_str());
        notified_[prayer] = toggle;
        connect(toggle, &QCheckBox::toggled, this, [this, prayer](bool on) { notifiedPrayerBinding(prayer).set(on); });
    }
    // Zero is the lowest value and turns the advance reminder off, as its label in refresh says.
    advanceMinutes_ = stepperRow(*notifications, "advanceMinutes", 0, 60, 1);
    connect(advanceMinutes_, &ValueStepper::stepped, this,
            [this](double value) { preferenceBinding(&AppPreferences::advanceMinutes).set(std::llround(value)); });
    notificationSound_ = toggleRow(*notifications, "notificationSound");
    connect(notificationSound_, &QCheckBox::toggled, this,
            [this](bool on) { preferenceBinding(&AppPreferences::notificationSound).set(on); });
    auto* buttons = new QHBoxLayout;
    sendTest_ = new BusyButton;
    sendTest_->setObjectName("sendTestNotification");
    notificationSettings_ = new QPushButton;
    notificationSettings_->setObjectName("notificationSettings");
    buttons->addWidget(sendTest_);
    buttons->addWidget(notificationSettings_);
    buttons->addStretch(1);
    notifications->addLayout(buttons);
    connect(sendTest_, &QPushButton::clicked, this,
            [this] { platform::spawn(store_.executor(), store_.sendTestNotification()); });
    connect(notificationSettings_, &QPushButton::clicked, this, [this] { store_.openNotificationSettings(); });
    testResult_ = new QLabel;
    testResult_->setObjectName("testResult");
    testResult_->setWordWrap(true);
    // Plain text keeps whatever the store reports from being read as markup, and the selectable
    // flags let the user copy it.
    testResult_->setTextFormat(Qt::PlainText);
    testResult_->setFont(ViewStyle::scaledFont(testResult_->font(), ViewStyle::calloutScale));
    testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ScreenReader::statusLine(*testResult_);
    notifications->addWidget(testResult_);
    notificationNote_ = captionRow(*notifications, "notificationNote");

    // ---- Ramadan ----
    QVBoxLayout* ramadan = section("ramadan", "Ramadan");
    imsakEnabled_ = toggleRow(*ramadan, "imsakEnabled");
    connect(imsakEnabled_, &QCheckBox::toggled, this,
            [this](bool on) { preferenceBinding(&AppPreferences::imsakEnabled).set(on); });
    // The Imsak lead time starts at 1 minute, so it can never be set to zero.
    imsakMinutes_ = stepperRow(*ramadan, "imsakMinutes", 1, 60, 1);
    connect(imsakMinutes_, &ValueStepper::stepped, this,
            [this](double value) { preferenceBinding(&AppPreferences::imsakMinutes).set(std::llround(value)); });
    ramadanNote_ = captionRow(*ramadan, "ramadanNote");

    // ---- Widgets ----
    QVBoxLayout* widgets = section("widgets", "Widgets");
    widgetAvailability_ = new QLabel;
    widgetAvailability_->setObjectName("widgetAvailability");
    widgetAvailability_->setWordWrap(true);
    widgets->addWidget(widgetAvailability_);
    widgetNote_ = captionRow(*widgets, "widgetNote");

    // ---- Storage ----
    QVBoxLayout* storage = section("storage", "Storage");
    storageNote_ = captionRow(*storage, "storageNote");
    auto* resetRow = new QHBoxLayout;
    reset_ = new QPushButton;
    reset_->setObjectName("resetSettings");
    // A destructive action reads in red, lighter on a dark palette.
    QPalette destructive = reset_->palette();
    // A button colour with lightness under 128 on the 0 to 255 scale counts as a dark palette;
    // this is read once here and refresh does not recompute it.
    const bool dark = destructive.color(QPalette::Button).lightness() < 128;
    destructive.setColor(QPalette::ButtonText, dark ? QColor(0xff, 0x7a, 0x7a) : QColor(0xc0, 0x20, 0x20));
    reset_->setPalette(destructive);
    resetRow->addWidget(reset_);
    resetRow->addStretch(1);
    storage->addLayout(resetRow);
    // The button only opens the confirmation; nothing is reset until the dialog is confirmed.
    connect(reset_, &QPushButton::clicked, this, &SettingsView::presentResetConfirmation);

    // The trailing stretch keeps the sections at the top when they are shorter than the viewport.
    column->addStretch(1);
}

void SettingsView::presentResetConfirmation()
{
    // While a confirmation is open, further presses are ignored, so only one dialog exists at a
    // time.
    if (resetConfirmation_) {
        return;
    }
    showReset_ = true;
    auto* box = new QMessageBox(this);
    box->setObjectName("resetConfirmation");
    box->setIcon(QMessageBox::Warning);
    box->setText(qs(text("Reset preferences and remove saved locations?")));
    // The warning sign says nothing the question does not.
    if (auto* sign = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) {
        ScreenReader::decoration(*sign);
    }
    QPushButton* confirm =
        box->addButton(ViewStyle::literal(qs(text("Reset settings"))), QMessageBox::DestructiveRole);
    confirm->setObjectName("confirmReset");
    QPushButton* cancel = box->addButton(ViewStyle::literal(qs(text("Cancel"))), QMessageBox::RejectRole);
    cancel->setObjectName("cancelReset");
    // Cancel is the default button, so pressing Return does not reset anything.
    box->setDefaultButton(cancel);
    // The dialog deletes itself on close, which is why resetConfirmation_ is cleared in the
    // finished handler rather than kept.
    box->setAttribute(Qt::WA_DeleteOnClose);
    resetConfirmation_ = box;
    connect(box, &QMessageBox::finished, this, [this, box, confirm] {
        // Only a click on the confirm button counts; Escape, Cancel or closing the window leaves
        // confirmed false.
        const bool confirmed = box->clickedButton() == confirm;
        showReset_ = false;
        // The flag and pointer are cleared before the reset runs, so anything the reset triggers
        // sees no dialog open.
        resetConfirmation_ = nullptr;
        if (confirmed) {
            store_.resetSettings();
        }
    });
    // open shows the dialog without blocking; the result arrives through the finished handler.
    box->open();
}

void SettingsView::refresh()
{
    const AppPreferences& preferences = store_.preferences();
    const AppLanguage& language = preferences.language;
    auto t = [this](const char* key, const TextArguments& arguments = {}) { return qs(text(key, arguments)); };

    for (auto& [box, header] : sections_) {
        // Titles are rebuilt from the header keys recorded in build, so a language change retitles
        // every section.
        box->setTitle(ViewStyle::literal(t(header)));
    }
    // The scroll area takes the focus so that the keyboard can scroll the form; it is heard as the screen.
    scroll_->setAccessibleName(t("Settings"));

    // The blockers last until refresh returns; without them, setting a picker or switch here would
    // fire its handler, which would write and save the very value just read. The notified switches
    // are blocked one by one in their loop.
    const QSignalBlocker b1(language_), b2(use24Hour_), b3(launchAtLogin_), b4(profile_), b5(asr_),
        b6(highLatitude_), b7(ramadanIsha_), b8(hijriMethod_), b9(notificationsEnabled_), b10(notificationSound_),
        b11(imsakEnabled_);

    // General
    languageLabel_->setText(ViewStyle::literal(t("Language")));
    selectRaw(*language_, language.rawValue());
    use24Hour_->setText(ViewStyle::literal(t("24-hour time")));
    use24Hour_->setChecked(preferences.use24Hour);
    launchAtLogin_->setText(ViewStyle::literal(t("Launch at login")));
    // The switch reads the store's login state, not a preference, so it shows what the system
    // reports.
    launchAtLogin_->setChecked(store_.loginEnabled());

    // Prayer calculation
    profileLabel_->setText(ViewStyle::literal(t("Method")));
    for (int i = 0; i < profile_->count(); ++i) {
        // Item i is retitled with allCases entry i, which matches because build added the items in
        // that same order.
        profile_->setItemText(i, qs(title(allCases<CalculationProfile>()[std::size_t(i)], language)));
    }
    selectRaw(*profile_, rawValue(preferences.profile));
    asrLabel_->setText(ViewStyle::literal(t("Asr / Asar")));
    // The fixed indices name the entries in the order allCases gave them in build; a reordered
    // case list would need these lines to follow.
    asr_->setItemText(0, t("Standard · Shafi, Maliki, Hanbali"));
    asr_->setItemText(1, t("Hanafi"));
    selectRaw(*asr_, rawValue(preferences.asr));
    highLatitudeLabel_->setText(ViewStyle::literal(t("High-latitude twilight")));
    highLatitude_->setItemText(0, t("Middle of the night"));
    highLatitude_->setItemText(1, t("One seventh of the night"));
    highLatitude_->setItemText(2, t("Twilight angle"));
    selectRaw(*highLatitude_, rawValue(preferences.highLatitude));
    polarNote_->setText(t("When the sun does not rise or set, the nearest calculable latitude is used and times are "
                          "labeled as polar estimates."));
    // The angle steppers appear only for the custom profile, but their values and texts are still
    // kept current.
    const bool custom = preferences.profile == CalculationProfile::custom;
    fajrAngle_->setVisible(custom);
    fajrAngle_->setValue(preferences.fajrAngle);
    fajrAngle_->setText(t("Fajr angle: {angle}°", {{"angle", angleText(preferences.fajrAngle, language)}}));
    ishaAngle_->setVisible(custom);
    ishaAngle_->setValue(preferences.ishaAngle);
    ishaAngle_->setText(t("Isha angle: {angle}°", {{"angle", angleText(preferences.ishaAngle, language)}}));
    fajrAngle_->setActionNames(t("Decrease Fajr angle"), t("Increase Fajr angle"));
    ishaAngle_->setActionNames(t("Decrease Isha angle"), t("Increase Isha angle"));
    // The Ramadan Isha switch appears only for the Umm al-Qura profile, and the Indonesian note
    // only for profiles isIndonesian accepts.
    ramadanIsha_->setVisible(preferences.profile == CalculationProfile::ummAlQura);
    ramadanIsha_->setText(ViewStyle::literal(t("Use 120-minute Isha interval in calculated Ramadan")));
    ramadanIsha_->setChecked(preferences.ramadanIshaExtension);
    indonesianNote_->setVisible(isIndonesian(preferences.profile));
    indonesianNote_->setText(t("Calculated profile: Fajr 20° (Kemenag) or 18° (Muhammadiyah), Isha 18°, 2-minute "
                               "ihtiyat, sunrise −2 minutes, rounded up. Official city timetable matching is pending."));
    adjustmentsDisclosure_->setText(ViewStyle::literal(t("Minute adjustments")));
    // Open shows a down arrow; closed points in the reading direction, left under a right-to-left
    // layout.
    adjustmentsDisclosure_->setArrowType(adjustmentsDisclosure_->isChecked()
                                             ? Qt::DownArrow
                                             : (layoutDirection() == Qt::RightToLeft ? Qt::LeftArrow : Qt::RightArrow));
    for (auto& [prayer, stepper] : adjustments_) {
        // The value comes through the same binding the stepper writes to, so a prayer with no
        // stored entry shows "0 min" and 5 shows "+5 min".
        const std::int64_t minutes = minuteAdjustmentBinding(prayer).get();
        stepper->setValue(double(minutes));
        stepper->setText(t("{prayer}: {adjustment} min",
                           {{"prayer", title(prayer, language)}, {"adjustment", adjustmentText(minutes)}}));
        stepper->setActionNames(t("Decrease {prayer} adjustment", {{"prayer", title(prayer, language)}}),
                                t("Increase {prayer} adjustment", {{"prayer", title(prayer, language)}}));
    }

    // Hijri calendar
    hijriMethodLabel_->setText(ViewStyle::literal(t("Calendar")));
    hijriMethod_->setItemText(0, t("Umm al-Qura (calculated)"));
    hijriMethod_->setItemText(1, t("Islamic civil (tabular)"));
    selectRaw(*hijriMethod_, rawValue(preferences.hijriMethod));
    hijriAdjustment_->setValue(double(preferences.hijriAdjustment));
    hijriAdjustment_->setText(
        t("Display adjustment: {days}", {{"days", language.plural("duration.days", preferences.hijriAdjustment)}}));
    hijriAdjustment_->setActionNames(t("Decrease display adjustment"), t("Increase display adjustment"));
    hijriNote_->setText(t("The date changes at the calculated Maghrib time. Day adjustments affect the displayed date "
                          "only; Ramadan timing uses the selected unadjusted calendar."));

    // Notifications
    notificationsEnabled_->setText(ViewStyle::literal(t("Prayer reminders")));
    notificationsEnabled_->setChecked(preferences.notificationsEnabled);
    ScreenReader::setStatus(*notificationStatus_, qs(store_.notificationText()));
    ScreenReader::setStatus(*reminderStatus_, qs(store_.reminderText()));
    for (auto& [prayer, toggle] : notified_) {
        toggle->setText(ViewStyle::literal(qs(title(prayer, language))));
        // This switch is not among the blockers above, so it gets its own for the setChecked call.
        const QSignalBlocker blocked(toggle);
        toggle->setChecked(notifiedPrayerBinding(prayer).get());
    }
    advanceMinutes_->setValue(double(preferences.advanceMinutes));
    advanceMinutes_->setText(
        t("Advance reminder: {minutes} min (0 = off)", {{"minutes", std::to_string(preferences.advanceMinutes)}}));
    advanceMinutes_->setActionNames(t("Decrease advance reminder"), t("Increase advance reminder"));
    notificationSound_->setText(ViewStyle::literal(t("Notification sound")));
    notificationSound_->setChecked(preferences.notificationSound);
    sendTest_->setText(ViewStyle::literal(t("Send test notification")));
    sendTest_->setBusy(store_.testingNotification(), t("Busy"));
    notificationSettings_->setText(ViewStyle::literal(t("Notification Settings…")));
    const std::string testText = store_.notificationTestText();
    ScreenReader::setStatus(*testResult_, qs(testText));
    // The result line is hidden while the store has no test text to show.
    testResult_->setVisible(!testText.empty());
    notificationNote_->setText(t("macOS controls delivery, Focus, sound, and sleep behavior. Upcoming reminders are "
                                 "replenished while this app runs; enable launch at login for everyday use."));

    // Ramadan
    imsakEnabled_->setText(ViewStyle::literal(t("Imsak reminder during calculated Ramadan")));
    imsakEnabled_->setChecked(preferences.imsakEnabled);
    imsakMinutes_->setValue(double(preferences.imsakMinutes));
    imsakMinutes_->setText(t("Imsak: {minutes} min before Fajr", {{"minutes", std::to_string(preferences.imsakMinutes)}}));
    imsakMinutes_->setActionNames(t("Decrease Imsak lead time"), t("Increase Imsak lead time"));
    ramadanNote_->setText(t("Imsak reminders require Prayer reminders to be enabled. Fasting begins at Fajr."));

    // Widgets
    widgetAvailability_->setText(store_.widgetAvailable()
                                     ? t("Widget sharing is available. Add Prayer Times from macOS’s widget gallery to "
                                         "the desktop or Notification Center.")
                                     : t("Widgets are unavailable in this build. Install a signed Xcode build with App "
                                         "Group access to enable them."));
    widgetNote_->setText(t("Open the app after travel to update location. Widget refresh timing is controlled by macOS."));

    // Storage
    storageNote_->setText(t("Preferences and saved locations stay on this Mac. City-name lookup uses Apple’s geocoding "
                            "service; calculations and coordinate entry work offline."));
    reset_->setText(ViewStyle::literal(t("Reset settings…")));
}

} // namespace Orvessa
