#include "app/views/style/ScreenReader.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPointer>
#include <QTextDocumentFragment>

namespace Orvessa::ScreenReader {

namespace {

// The dynamic property that says how a widget is to be presented; absent for everything else.
constexpr const char* presentationProperty = "orvessaPresentation";
constexpr int asDecoration = 1;
constexpr int asAnnouncement = 2;
constexpr int asGrouping = 3;

class DecorationAccessible final : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
    QString text(QAccessible::Text) const override { return QString(); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

// Qt 6.4 has no announcement of its own. What the desktop's screen reader speaks of an element that does
// not have the focus is a notification that shows; its name is what it says.
class AnnouncementAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = false;
        return state;
    }
};

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            if (object == nullptr || !object->isWidgetType()) {
                return nullptr;
            }
            switch (object->property(presentationProperty).toInt()) {
            case asDecoration: return new DecorationAccessible(static_cast<QWidget*>(object));
            case asAnnouncement: return new AnnouncementAccessible(static_cast<QWidget*>(object));
            case asGrouping: return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Client);
            default: return nullptr;
            }
        });
        return true;
    }();
    (void)installed;
}

// Marks the widget and has the interface a screen reader may already hold for it give way to ours.
void present(QWidget& widget, int as)
{
    install();
    if (widget.property(presentationProperty).toInt() == as) {
        return;
    }
    widget.setProperty(presentationProperty, as);
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(&widget);
    const bool ours = as == asDecoration     ? dynamic_cast<DecorationAccessible*>(known) != nullptr
                      : as == asAnnouncement ? dynamic_cast<AnnouncementAccessible*>(known) != nullptr
                                             : known != nullptr && known->role() == QAccessible::Client;
    if (known != nullptr && !ours) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    }
}

QString plainText(const QLabel& label)
{
    const bool rich = label.textFormat() == Qt::RichText
                      || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    return rich ? QTextDocumentFragment::fromHtml(label.text()).toPlainText() : label.text();
}

// What screen readers speak of their own accord: an empty widget of no size, a notification that shows for
// a moment whenever there is news and hides again straight away, so that it never shows merely because its
// screen does and a review of the window never meets it.
class Voice : public QWidget {
public:
    Voice(QWidget& parent, const QString& name) : QWidget(&parent)
    {
        setObjectName(name);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
        hide();
        present(*this, asAnnouncement);
    }

    void say(const QString& text)
    {
        setAccessibleName(text);
        // Qt tells screen readers that a notification with this name now shows, and they read its name.
        // It is hidden again at once: the notification keeps its name for the reader.
        show();
        hide();
    }
};

// The status line's voice, inside the line: it speaks the line's text when the text changes or the line
// appears, once the line's place has been on screen for a pass of the event loop.
class Announcer final : public Voice {
public:
    explicit Announcer(QLabel& line) : Voice(line, QStringLiteral("statusAnnouncement")), line_(line)
    {
        line.installEventFilter(this);
        watchParent();
    }

    static Announcer* of(const QLabel& line)
    {
        return line.findChild<Announcer*>(QStringLiteral("statusAnnouncement"), Qt::FindDirectChildrenOnly);
    }

    // Announces the line's text once the current pass of the event loop is done, and the news already queued
    // behind it has come in: the desktop grants the location permission without asking anybody, and its answer
    // replaces "Waiting for location permission…" straight away. Both spoken through the one notification,
    // a screen reader that reads its name when it gets to each heard the later text twice.
    void schedule()
    {
        if (armed_ && !pending_) {
            pending_ = true;
            QCoreApplication::postEvent(this, new QEvent(announceEvent()), Qt::LowEventPriority);
        }
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == announceEvent()) {
            announce();
            return true;
        }
        return Voice::event(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &line_) {
            if (event->type() == QEvent::ShowToParent && line_.isVisible()) {
                schedule();
            } else if (event->type() == QEvent::ParentChange) {
                watchParent();
            }
        } else if (watched == parent_) {
            // What the screen sets while it opens is read with the screen: the line speaks once the place it
            // is in has been on screen for a pass of the event loop.
            if (event->type() == QEvent::Show && !armed_ && !arming_) {
                arming_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        armed_ = arming_;
                        arming_ = false;
                    },
                    Qt::QueuedConnection);
            } else if (event->type() == QEvent::Hide) {
                armed_ = false;
                arming_ = false;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    static QEvent::Type announceEvent()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    void watchParent()
    {
        if (parent_ != line_.parentWidget()) {
            if (parent_) {
                parent_->removeEventFilter(this);
            }
            parent_ = line_.parentWidget();
            if (parent_) {
                parent_->installEventFilter(this);
            }
        }
    }

    void announce()
    {
        pending_ = false;
        const QString text = plainText(line_);
        if (!line_.isVisible() || text.trimmed().isEmpty()) {
            return;
        }
        say(text);
    }

    QLabel& line_;
    QPointer<QWidget> parent_;
    bool pending_ = false;
    // Whether the line's place has been on screen for a pass of the event loop, and whether that pass has
    // begun.
    bool armed_ = false;
    bool arming_ = false;
};

// Tells screen readers that the focus is on the view's current entry once the view has taken the focus: Qt
// announces the view itself after the view's own focus-in handling, so the entry follows a pass later.
class CurrentItemFocus final : public QObject {
public:
    explicit CurrentItemFocus(QAbstractItemView& view) : QObject(&view), view_(view)
    {
        setObjectName(QStringLiteral("currentItemFocus"));
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A click is heard at the entry it lands on already: Qt names the entry that becomes current.
        if (watched == &view_ && event->type() == QEvent::FocusIn && !pending_
            && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
            pending_ = true;
            QMetaObject::invokeMethod(this, &CurrentItemFocus::announce, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void announce()
    {
        pending_ = false;
        const QModelIndex current = view_.currentIndex();
        if (!QAccessible::isActive() || !view_.hasFocus() || !current.isValid()) {
            return;
        }
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&view_);
        QAccessibleTableInterface* table = node != nullptr ? node->tableInterface() : nullptr;
        QAccessibleInterface* entry = table != nullptr ? table->cellAt(current.row(), current.column()) : nullptr;
        const int child = entry != nullptr ? node->indexOfChild(entry) : -1;
        if (child < 0) {
            return;
        }
        QAccessibleEvent focus(&view_, QAccessible::Focus);
        focus.setChild(child);
        QAccessible::updateAccessibility(&focus);
    }

    QAbstractItemView& view_;
    bool pending_ = false;
};

} // namespace

void decoration(QWidget& widget)
{
    present(widget, asDecoration);
}

void grouping(QWidget& widget)
{
    present(widget, asGrouping);
}

void currentItemTakesFocus(QAbstractItemView& view)
{
    if (view.findChild<CurrentItemFocus*>(QStringLiteral("currentItemFocus"), Qt::FindDirectChildrenOnly) == nullptr) {
        new CurrentItemFocus(view);
    }
}

void statusLine(QLabel& label)
{
    if (Announcer::of(label) == nullptr) {
        new Announcer(label);
    }
}

void announce(QWidget& place, const QString& text)
{
    if (!place.isVisible() || text.trimmed().isEmpty()) {
        return;
    }
    const QString name = QStringLiteral("announcement");
    auto* voice = place.findChild<Voice*>(name, Qt::FindDirectChildrenOnly);
    if (voice == nullptr) {
        voice = new Voice(place, name);
    }
    voice->say(text);
}

void setStatus(QLabel& label, const QString& text)
{
    if (label.text() == text) {
        return;
    }
    label.setText(text);
    if (Announcer* announcer = Announcer::of(label); announcer != nullptr && label.isVisible()) {
        announcer->schedule();
    }
}

} // namespace Orvessa::ScreenReader
