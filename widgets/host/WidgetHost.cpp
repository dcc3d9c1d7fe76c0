#include "widgets/host/WidgetHost.hpp"

#include "PrayerCore/Localization/ErrorText.hpp"
#include "platform/storage/BackgroundWriter.hpp"
#include "platform/storage/StorageError.hpp"
#include "widgets/widgetkit/TimelineProviderContext.hpp"
#include "widgets/host/ScreenPlacement.hpp"
#include "widgets/host/WidgetGallery.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace WidgetHost {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

} // namespace

Host::Host(const WidgetKit::WidgetBundle& bundle, std::shared_ptr<const platform::Clock> clock,
           std::optional<PlacementStore> store, LinkOpener opener, AlarmFactory alarms,
           std::shared_ptr<platform::LoginItemService> autostart, QObject* parent)
    : QObject(parent), bundle_(bundle), clock_(std::move(clock)), store_(std::move(store)), opener_(std::move(opener)),
      alarms_(std::move(alarms)), autostart_(std::move(autostart))
{
    if (store_) {
        // Copies come back on this thread: at once from a save written here, through the writer's executor
        // from one written in the background.
        PlacementStore telling(store_->defaults().tellingKeptCopies([host = QPointer<Host>(this)](const std::filesystem::path& copy) {
            if (host) {
                host->keptCopyMade(copy);
            }
        }));
        store_ = std::move(telling);
    }
    if (platform::BackgroundWriter* writer = store_ ? store_->defaults().writer() : nullptr) {
        writer->setFailureHandler([host = QPointer<Host>(this)](const platform::BackgroundWriter::Failure& failure) {
            if (host) {
                host->saveFailed(failure);
            }
        });
    }
    if (qGuiApp != nullptr) {
        for (QScreen* screen : QGuiApplication::screens()) {
            watchScreen(screen);
        }
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watchScreen(screen);
            screensChanged();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, &Host::screensChanged);
    }
}

Host::~Host()
{
    waitForSaves();
    for (WidgetWindow* window : windows_) {
        delete window;
    }
    delete gallery_.data();
}

std::vector<std::shared_ptr<const WidgetKit::WidgetConfiguration>> Host::configurations() const
{
    std::vector<std::shared_ptr<const WidgetKit::WidgetConfiguration>> result;
    for (auto& configuration : bundle_.body()) {
        result.push_back(std::move(configuration));
    }
    return result;
}

std::shared_ptr<const WidgetKit::WidgetConfiguration> Host::configuration(const QString& kind) const
{
    for (auto& configuration : configurations()) {
        if (QString::fromStdString(configuration->kind()) == kind) {
            return configuration;
        }
    }
    return nullptr;
}

std::size_t Host::restore()
{
    if (!store_) {
        return 0;
    }
    const PlacementStore::Loaded loaded = store_->read();
    if (!loaded.problem.empty()) {
        // The widgets that did read are shown; the file stays until a save keeps it aside.
        loadError_ = qt(loaded.problem);
        loadFailure_ = loaded.readFailure;
        std::fprintf(stderr, "orvessa-widget-host: %s\n", loaded.problem.c_str());
        problemsChanged();
        tell(QStringLiteral("org.orvessa.widget-host.placements-unreadable"), loadProblem());
    }
    for (const Placement& placement : loaded.placements) {
        const auto configuration = this->configuration(placement.kind);
        if (!configuration) {
            // A widget the extension no longer offers stays in the file until the next save.
            continue;
        }
        createWindow(placement);
    }
    return windows_.size();
}

WidgetWindow* Host::addWidget(const QString& kind, WidgetKit::WidgetFamily family, QPoint position)
{
    const auto configuration = this->configuration(kind);
    if (!configuration) {
        return nullptr;
    }
    const auto families = configuration->supportedFamilies();
    if (std::find(families.begin(), families.end(), family) == families.end()) {
        return nullptr;
    }
    WidgetWindow* window = createWindow({QUuid::createUuid().toString(QUuid::WithoutBraces), kind, family, position});
    save();
    if (windows_.size() == 1) {
        updateAutostart(true);
    }
    return window;
}

WidgetWindow* Host::createWindow(const Placement& placement)
{
    auto* window = new WidgetWindow(placement, clock_, alarms_ ? alarms_() : nullptr);
    window->setPositionSource(positions_);
    window->setLanguageSource([this] { return language(); });
    windows_.push_back(window);
    connect(window, &WidgetWindow::reloadNeeded, this, [this, window] { reload(window); });
    connect(window, &WidgetWindow::linkActivated, this, [this](const QString& url) { opener_(url); });
    connect(window, &WidgetWindow::moved, this, [this] { save(); });
    connect(window, &WidgetWindow::arrived, this, &Host::checkPlacedAnew);
    connect(window, &WidgetWindow::removeRequested, this, [this, window] { removeWidget(window); });
    connect(window, &WidgetWindow::galleryRequested, this, &Host::showGallery);
    window->setRedacted(locked_);
    reload(window);
    keepOnScreen(window);
    window->show();
    return window;
}

void Host::keepOnScreen(WidgetWindow* window)
{
    // From the placement, not from where the window is now: a widget moved aside while its screen was
    // gone goes back once the screen is there again.
    window->showAt(
        onScreenPosition(QRect(window->placement().position, window->size()), wholeAreas(screenAreas())));
}

void Host::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &Host::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &Host::screensChanged);
}

void Host::screensChanged()
{
    // At once, not with the check below: the window manager may move a widget onto the screens that are
    // left before the host looks again, and that is not the user's move.
    for (WidgetWindow* window : windows_) {
        window->screensChanging();
    }
    if (screensCheckPending_) {
        return;
    }
    screensCheckPending_ = true;
    // Queued: a screen that goes away is still being taken apart when it is announced, and a new screen
    // comes with a change of the others' geometry.
    QTimer::singleShot(0, this, [this] {
        screensCheckPending_ = false;
        for (WidgetWindow* window : windows_) {
            keepOnScreen(window);
        }
        placingAnew_ = true;
        checkPlacedAnew();
    });
}

void Host::checkPlacedAnew()
{
    if (placingAnew_ && std::all_of(windows_.begin(), windows_.end(), [](const WidgetWindow* window) { return window->hasArrived(); })) {
        placingAnew_ = false;
        emit placedAnew();
    }
}

void Host::removeWidget(WidgetWindow* window)
{
    const auto found = std::find(windows_.begin(), windows_.end(), window);
    if (found == windows_.end()) {
        return;
    }
    windows_.erase(found);
    window->hide();
    window->deleteLater();
    save();
    if (windows_.empty()) {
        updateAutostart(false);
    }
    if (windows_.empty() && !(gallery_ && gallery_->isVisible())) {
        emit empty();
    }
}

void Host::reload(WidgetWindow* window)
{
    auto configuration = this->configuration(window->placement().kind);
    if (!configuration) {
        return;
    }
    const auto context = WidgetKit::TimelineProviderContext::forFamily(window->placement().family);
    configuration->getTimeline(context, [&](WidgetKit::AnyTimeline timeline) {
        window->setTimeline(configuration, std::move(timeline));
    });
}

void Host::reloadAllTimelines()
{
    for (WidgetWindow* window : windows_) {
        reload(window);
    }
    if (gallery_) {
        gallery_->rebuild();
    }
}

void Host::setLocked(bool locked)
{
    locked_ = locked;
    for (WidgetWindow* window : windows_) {
        window->setRedacted(locked);
    }
}

void Host::setPositionSource(PositionSource source)
{
    positions_ = source;
    for (WidgetWindow* window : windows_) {
        window->setPositionSource(source);
    }
    if (gallery_) {
        gallery_->updateProblems();
    }
}

void Host::showGallery()
{
    if (!gallery_) {
        gallery_ = new WidgetGallery(*this, clock_);
        gallery_->setAttribute(Qt::WA_DeleteOnClose);
        connect(gallery_, &QObject::destroyed, this, [this] {
            if (windows_.empty()) {
                emit empty();
            }
        });
    }
    gallery_->show();
    gallery_->raise();
    gallery_->activateWindow();
}

void Host::save()
{
    if (!store_) {
        return;
    }
    std::vector<Placement> placements;
    for (const WidgetWindow* window : windows_) {
        placements.push_back(window->placement());
    }
    try {
        store_->save(placements);
    } catch (const std::exception& error) {
        saveFailed(platform::BackgroundWriter::Failure::of(error));
        return;
    }
    if (platform::BackgroundWriter* writer = store_->defaults().writer()) {
        // Only the latest save clears a failure, and only one handed over after the failure was heard: the
        // writer may report a failed write before (or after) the moment its follower is registered, so a
        // save no later than the failure may be the one that failed.
        const std::uint64_t save = ++saves_;
        writer->afterWrites([host = QPointer<Host>(this), save] {
            if (host && host->saves_ == save && save > host->failedAt_) {
                host->saved();
            }
        });
    } else {
        saved();
    }
}

void Host::saved()
{
    if (saveError_.isEmpty() && loadError_.isEmpty()) {
        return;
    }
    saveError_.clear();
    saveFailure_.reset();
    loadError_.clear();
    loadFailure_.reset();
    problemsChanged();
}

void Host::keptCopyMade(const std::filesystem::path& copy)
{
    keptCopy_ = copy;
    std::fprintf(stderr, "orvessa-widget-host: the placements that could not be read are kept as %s\n", copy.c_str());
    problemsChanged();
    tell(QStringLiteral("org.orvessa.widget-host.placements-kept"), keptCopyProblem());
}

void Host::finishSaves()
{
    // A quit can be handled before the move events that came just ahead of it: the display server, not
    // the queue, says where the widgets are. Each window that was moved meanwhile saves through moved.
    // (Quitting closes the windows before this runs, and each takes its position as it closes; the
    // session's request to save, and a quit that leaves them open, find them here.)
    for (WidgetWindow* window : windows_) {
        window->takeShownPosition();
    }
    waitForSaves();
}

void Host::waitForSaves()
{
    if (platform::BackgroundWriter* writer = store_ ? store_->defaults().writer() : nullptr) {
        writer->flush();
    }
}

void Host::updateAutostart(bool wanted)
{
    // Only the first placement and the last removal touch the entry, so an entry the user switched off in
    // the desktop's settings stays off while widgets come and go.
    if (!autostart_) {
        return;
    }
    try {
        if (wanted) {
            autostart_->registerItem();
        } else {
            autostart_->unregisterItem();
        }
        autostartError_.clear();
    } catch (const std::exception& error) {
        // The widgets work on; only the next login will not bring them back. The next change tries again.
        autostartError_ = QString::fromUtf8(error.what());
        std::fprintf(stderr, "orvessa-widget-host: %s\n", error.what());
    }
}

void Host::saveFailed(const platform::BackgroundWriter::Failure& failure)
{
    failedAt_ = saves_;
    // The widgets stay where they are on screen; the next move or change tries again. The user hears of
    // the first failure; the retries that fail after it belong to the same trouble.
    const bool first = saveError_.isEmpty();
    saveError_ = QString::fromStdString(failure.description);
    saveFailure_ = failure.storage;
    std::fprintf(stderr, "orvessa-widget-host: could not save the widget placements: %s\n",
                 failure.description.c_str());
    problemsChanged();
    if (first) {
        tell(QStringLiteral("org.orvessa.widget-host.placements-unsaved"), problems().constFirst());
    }
}

void Host::setLanguageSource(LanguageSource source)
{
    language_ = std::move(source);
}

PrayerCore::AppLanguage Host::language() const
{
    return language_ ? language_() : PrayerCore::AppLanguage::english();
}

void Host::setNotifier(std::shared_ptr<platform::NotificationDeliverer> notifier)
{
    notifier_ = std::move(notifier);
}

QStringList Host::problems() const
{
    const PrayerCore::AppLanguage language = this->language();
    QStringList problems;
    if (!saveError_.isEmpty()) {
        // Told from its parts, so that the file's path and the system's reason read in the widgets' language.
        const std::string error = saveFailure_ ? PrayerCore::storageErrorText(*saveFailure_, language)
                                               : language.text(saveError_.toStdString());
        problems << qt(language.text(
            "Could not save your placed widgets: {error} They stay on screen for now, but will not come back like this at your next login.",
            {{"error", error}}));
    }
    if (const QString problem = loadProblem(); !problem.isEmpty()) {
        problems << problem;
    }
    if (const QString problem = keptCopyProblem(); !problem.isEmpty()) {
        problems << problem;
    }
    return problems;
}

QString Host::loadProblem() const
{
    if (loadError_.isEmpty() || !store_) {
        return {};
    }
    const PrayerCore::AppLanguage language = this->language();
    const std::string file = store_->defaults().file().string();
    if (loadFailure_) {
        // Nothing could be read, so nothing is copied: what stands there (a folder, a file the host may not
        // read) stays as it is, and saves fail until it is gone.
        return qt(language.text("Your placed widgets could not be read from {file}: {reason}. It is left in place as it is.",
                                {{"file", file}, {"reason", PrayerCore::storageReasonText(*loadFailure_, language)}}));
    }
    return qt(language.text(
        "Your placed widgets could not be read from {file}. The file is kept: a copy of it stays beside it when widgets are saved again.",
        {{"file", file}}));
}

QString Host::keptCopyProblem() const
{
    // Told for as long as the copy is there to be found.
    std::error_code error;
    if (keptCopy_.empty() || !store_ || !std::filesystem::exists(keptCopy_, error)) {
        return {};
    }
    return qt(language().text("Your placed widgets could not be read from {file}. A copy of the file is kept beside it as {copy}.",
                              {{"file", store_->defaults().file().string()}, {"copy", keptCopy_.string()}}));
}

void Host::problemsChanged()
{
    if (gallery_) {
        gallery_->updateProblems();
    }
}

void Host::tell(const QString& identifier, const QString& message)
{
    // An open gallery already shows it. Otherwise the notification waits for the next turn of the event
    // loop, so that a gallery opened meanwhile (at start, without widgets) shows it instead.
    if (gallery_ && gallery_->isVisible()) {
        return;
    }
    QTimer::singleShot(0, this, [this, identifier, message] {
        if (!notifier_ || (gallery_ && gallery_->isVisible())) {
            return;
        }
        PrayerCore::NotificationRequest request;
        request.identifier = identifier.toStdString();
        request.content.title = language().text("Widgets");
        request.content.body = message.toStdString();
        notifier_->deliver(request, false);
    });
}

} // namespace WidgetHost
