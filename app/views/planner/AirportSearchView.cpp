#include "app/views/planner/AirportSearchView.hpp"
#include "app/views/style/ChoiceList.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "app/state/AppStore.hpp"

#include "PrayerCore/Flight/AirportCatalog.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Orvessa {

namespace {

// One result: "CGK · Soekarno–Hatta International Airport" over "Jakarta · Indonesia · Asia/Jakarta".
QWidget* resultRow(const PrayerCore::FlightAirport& airport, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName("airportSearch.row");
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(8, 5, 8, 5);
    column->setSpacing(3);
    auto* title = new QLabel(qs(airport.code + " · " + airport.name), row);
    title->setObjectName("airportSearch.rowTitle");
    auto* detail = new QLabel(qs(airport.city + " · " + airport.country + " · " + airport.timeZoneID), row);
    detail->setObjectName("airportSearch.rowDetail");
    QFont small = detail->font();
    small.setPointSizeF(small.pointSizeF() > 0 ? small.pointSizeF() - 1.5 : 10);
    detail->setFont(small);
    detail->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(title);
    column->addWidget(detail);
    return row;
}

} // namespace

AirportSearchView::AirportSearchView(AppStore& store, Side side,
                                     std::function<void(const PrayerCore::FlightAirport&)> select, QWidget* parent)
    : QDialog(parent), store_(store), select_(std::move(select))
{
    setObjectName("airportSearch");
    const PrayerCore::AppLanguage& language = store_.preferences().language;
    // A listener hears the title first: it must tell which end of the flight is being set.
    setWindowTitle(qs(side == Side::departure ? language.text("Choose departure airport")
                                              : language.text("Choose arrival airport")));
    setFixedSize(620, 460);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);

    auto* bar = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName("airportSearch.title");
    QFont heading = title->font();
    heading.setBold(true);
    title->setFont(heading);
    done_ = new QPushButton(qs(language.text("Done")), this);
    done_->setObjectName("airportSearch.done");
    done_->setAutoDefault(false);
    bar->addWidget(title, 1);
    bar->addWidget(done_);
    column->addLayout(bar);

    field_ = new QLineEdit(this);
    field_->setObjectName("airportSearch.query");
    field_->setPlaceholderText(qs(language.text("Airport code, name or city")));
    field_->setClearButtonEnabled(true);
    field_->setAccessibleName(field_->placeholderText());
    ViewStyle::nameClearButton(*field_, qs(language.text("Clear text")));
    column->addWidget(field_);

    status_ = new ToneLabel(ViewStyle::TextStyle::caption, ViewStyle::Tone::secondary, this);
    status_->setObjectName("airportSearch.status");
    column->addWidget(status_);

    // The hint lies over the (then empty) list, centred, in the same grid cell.
    auto* stack = new QGridLayout;
    list_ = new QListWidget(this);
    list_->setObjectName("airportSearch.results");
    list_->setUniformItemSizes(true);
    list_->setAccessibleName(windowTitle());
    hint_ = new QLabel(qs(language.text("Search by airport code, name or city.")), this);
    hint_->setObjectName("airportSearch.hint");
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setMargin(16);
    hint_->setMinimumWidth(420);
    hint_->setForegroundRole(QPalette::PlaceholderText);
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(list_, 0, 0);
    stack->addWidget(hint_, 0, 0, Qt::AlignCenter);
    column->addLayout(stack, 1);

    connect(done_, &QPushButton::clicked, this, &QDialog::reject);
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { setQuery(text.toStdString()); });
    connect(field_, &QLineEdit::returnPressed, this, &AirportSearchView::chooseFromField);
    field_->installEventFilter(this);
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemClicked, this, &AirportSearchView::choose);
    connect(list_, &QListWidget::itemActivated, this, &AirportSearchView::choose);
    ChoiceList::chooseOnAction(*list_, [this](const QModelIndex& index) { choose(list_->item(index.row())); });
    setQuery({});
    field_->setFocus();
}

void AirportSearchView::setQuery(std::string query)
{
    query_ = std::move(query);
    // A query of spaces is not empty: it shows neither the hint nor any airport.
    hint_->setVisible(query_.empty());
    results_ = PrayerCore::AirportCatalog::search(query_);
    list_->clear();
    for (std::size_t index = 0; index < results_.size(); ++index) {
        const PrayerCore::FlightAirport& airport = results_[index];
        auto* item = new QListWidgetItem(list_);
        item->setData(Qt::UserRole, qs(airport.code));
        item->setData(Qt::AccessibleTextRole, qs(airport.code + " · " + airport.name));
        QWidget* row = resultRow(airport, list_);
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }

    // Said once something was typed. The line's new text and the field's new description each reach a
    // screen reader as an event; the description is the one a reader speaks while the user types.
    QString status;
    if (!query_.empty()) {
        const PrayerCore::AppLanguage& language = store_.preferences().language;
        status = results_.empty() ? qs(language.text("No airports found"))
                                  : qs(language.plural("airports.found", std::int64_t(results_.size())));
    }
    status_->setText(status);
    status_->setVisible(!status.isEmpty());
    // Set only when it changes: each setting is heard, and another letter with as many matches says nothing new.
    if (field_->accessibleDescription() != status) {
        field_->setAccessibleDescription(status);
    }
}

bool AirportSearchView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (watched == field_ && plain && key->key() == Qt::Key_Down && list_->count() > 0) {
            // Into the results, at the one already highlighted (after going back up) or else the first.
            const QList<QListWidgetItem*> highlighted = list_->selectedItems();
            QListWidgetItem* target = highlighted.isEmpty() ? list_->item(0) : highlighted.first();
            // The focus first and then the result: a screen reader hears the result last, as the one now
            // in hand. (Taking the focus makes the first result current without highlighting it.)
            list_->setFocus(Qt::OtherFocusReason);
            list_->setCurrentItem(nullptr);
            list_->setCurrentItem(target);
            return true;
        }
        if (watched == list_ && plain && key->key() == Qt::Key_Up && list_->currentRow() <= 0) {
            field_->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AirportSearchView::chooseFromField()
{
    const QList<QListWidgetItem*> highlighted = list_->selectedItems();
    choose(highlighted.isEmpty() ? list_->item(0) : highlighted.first());
}

void AirportSearchView::choose(QListWidgetItem* item)
{
    if (!item || result() == QDialog::Accepted) {
        return;
    }
    const int index = list_->row(item);
    if (index < 0 || std::size_t(index) >= results_.size()) {
        return;
    }
    const PrayerCore::FlightAirport airport = results_[std::size_t(index)];
    if (select_) {
        select_(airport);
    }
    accept();
}

} // namespace Orvessa
