#pragma once

// Qt before the core headers: moc reads the standard headers correctly only in this order.
#include <QWidget>

#include "app/views/shell/AppSection.hpp"


#include <optional>

class QListWidget;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace Orvessa {

class AppStore;
class BusyIndicator;
class NameLabel;
class ToneLabel;

// The main window's content: a sidebar of the seven sections with the place in use at its foot, and a
// detail column with the chosen section's screen, its title and the Refresh button. Also where the
// application's links ("orvessa://flight", "orvessa://today") arrive.
class MainView : public QWidget {
    Q_OBJECT

public:
    explicit MainView(AppStore& store, QWidget* parent = nullptr);

    // The chosen section; none at the start, which shows Today.
    const std::optional<AppSection>& selected() const { return selected_; }
    void setSelected(std::optional<AppSection> section);
    // The section whose screen the detail column shows.
    AppSection shownSection() const { return selected_.value_or(AppSection::today); }
    // The screen currently in the detail column.
    QWidget* screen() const { return screen_; }

    // Handles a link the application received: a link of the scheme "orvessa" chooses the flight planner
    // for the host "flight" and Today for any other host or none; every link, whatever it holds, then
    // asks for the application to come to the front.
    void openURL(const QString& url);
    // The section a link chooses, or none when it is not a link of this application. Scheme and host are
    // compared exactly, letter case included.
    static std::optional<AppSection> sectionForURL(const QString& url);

signals:
    // The application is to come to the front, ignoring other applications.
    void activateRequested();
    // The user chose Quit.
    void quitRequested();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshIcons();
    void showScreen();
    void refreshButtonClicked();

    AppStore& store_;
    std::optional<AppSection> selected_;
    std::optional<AppSection> shown_;
    QSplitter* split_ = nullptr;
    QListWidget* sidebar_;
    ToneLabel* sidebarTitle_;
    NameLabel* footerName_;
    ToneLabel* footerZone_;
    ToneLabel* detailTitle_;
    BusyIndicator* spinner_;
    QToolButton* refreshButton_;
    QToolButton* quitButton_;
    QVBoxLayout* screenHolder_;
    QWidget* screen_ = nullptr;
};

} // namespace Orvessa
