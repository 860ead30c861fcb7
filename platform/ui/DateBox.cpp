#include "ui/DateBox.h"

#include "core/AppError.h"
#include "ui/SelectionColour.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStyleOptionFrame>
#include <QTextCharFormat>
#include <QToolButton>

namespace ui {

namespace {

QString shortFormat() {
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

// A calendar dropped under the box: Escape closes it and leaves the date as it was. Its colours
// read at 4.5:1 or better: the selected day white on a darker blue than the platform's, weekend
// days a dark red, the other months' days a grey darker than the disabled one.
class DropDownCalendar : public QCalendarWidget {
public:
    explicit DropDownCalendar(QWidget* box)
        : QCalendarWidget(box) {
        setWindowFlags(Qt::Popup);
        setAttribute(Qt::WA_DeleteOnClose);
        QPalette colours = palette();
        colours.setColor(QPalette::Base, Qt::white);
        colours.setColor(QPalette::Text, Qt::black);
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            colours.setColor(group, QPalette::Highlight, calendarColours().selected);
            colours.setColor(group, QPalette::HighlightedText, Qt::white);
        }
        colours.setColor(QPalette::Disabled, QPalette::Text, calendarColours().otherMonth);
        setPalette(colours);
        QTextCharFormat weekend = weekdayTextFormat(Qt::Saturday);
        weekend.setForeground(calendarColours().weekend);
        setWeekdayTextFormat(Qt::Saturday, weekend);
        setWeekdayTextFormat(Qt::Sunday, weekend);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QCalendarWidget::keyPressEvent(event);
    }
};

} // namespace

CalendarColours calendarColours() {
    return {selectionColour(), QColor(0xA0, 0x00, 0x00), QColor(0x60, 0x60, 0x60)};
}

DateBox::DateBox(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setTextMargins(1, 0, 1, 0);
    layout->addWidget(m_edit, 1);
    m_button->setText(QStringLiteral("\u25BE"));
    m_button->setFixedWidth(16);
    // A mouse helper: from the keyboard, Alt+Down in the box opens the calendar.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("Calendar (Alt+Jos)"));
    m_button->setAccessibleName(QStringLiteral("Deschide calendarul"));
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, [this] { dropCalendar(); });
    // A date read is shown as it was understood, so that a misreading shows before it is used.
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { showAsRead(); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { emit entered(); });
}

QSize DateBox::minimumSizeHint() const {
    // The widest date the box writes, whole, beside the calendar's button.
    const QString widest = QLocale::system().toString(QDate(2088, 12, 28), QLocale::ShortFormat);
    const QMargins margins = m_edit->textMargins();
    QStyleOptionFrame option;
    option.initFrom(m_edit);
    option.lineWidth = m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_edit);
    const QSize text(m_edit->fontMetrics().horizontalAdvance(widest) + margins.left() +
                         margins.right() + 4, // the line edit's own inner margin, 2 a side
                     m_edit->fontMetrics().height());
    const QSize edit =
        m_edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, m_edit);
    return {edit.width() + m_button->width(),
            std::max(edit.height(), m_button->sizeHint().height())};
}

void DateBox::showAsRead() {
    if (const auto date = readDate(m_edit->text()))
        setDateValue(*date);
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            dropCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QDate DateBox::nullDate() {
    return QDate(1899, 12, 30).addDays(-700000);
}

std::optional<QDate> DateBox::readDate(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDate system = QLocale::system().toDate(text, QLocale::ShortFormat);
    if (system.isValid())
        return system;
    // Year first, ISO, whatever the system's format.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    if (const auto m = iso.match(text); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    // Day first, as the box shows dates here: separators '.', or '/' and '-' when the system's own
    // format also puts the day first; or the digits alone. Without a year, the current one, as a
    // spreadsheet program reads it.
    const bool dayFirst = shortFormat().startsWith(QLatin1Char('d'));
    static const QRegularExpression dayMonth(QStringLiteral("^(\\d{1,2})([./-])(\\d{1,2})$"));
    if (const auto m = dayMonth.match(text);
        m.hasMatch() && (m.captured(2) == QLatin1String(".") || dayFirst)) {
        const QDate date(QDate::currentDate().year(), m.captured(3).toInt(), m.captured(1).toInt());
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{1,2})([./-])(\\d{1,2})\\2(\\d{2}|\\d{4})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    int day = 0;
    int month = 0;
    QString year;
    if (const auto m = separated.match(text);
        m.hasMatch() && (m.captured(2) == QLatin1String(".") || dayFirst)) {
        day = m.captured(1).toInt();
        month = m.captured(3).toInt();
        year = m.captured(4);
    } else if (const auto d = digits.match(text); d.hasMatch()) {
        day = d.captured(1).toInt();
        month = d.captured(2).toInt();
        year = d.captured(3);
    } else {
        return std::nullopt;
    }
    const int fullYear = year.size() == 2 ? 2000 + year.toInt() : year.toInt();
    const QDate date(fullYear, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool DateBox::isEmpty() const {
    return m_edit->text().trimmed().isEmpty();
}

void DateBox::clear() {
    m_edit->clear();
}

void DateBox::setDateValue(const QDate& date) {
    if (!date.isValid() || date == nullDate())
        clear();
    else
        m_edit->setText(QLocale::system().toString(date, QLocale::ShortFormat));
}

QDate DateBox::dateValue() const {
    if (isEmpty())
        return nullDate();
    const std::optional<QDate> date = readDate(m_edit->text());
    if (!date)
        throw core::AppError(
            QStringLiteral(
                "Data \"%1\" nu poate fi citita; scrieti-o ca %2 sau alegeti-o din calendar.")
                .arg(m_edit->text().trimmed(),
                     QLocale::system().toString(QDate(2026, 12, 8), QLocale::ShortFormat)));
    return *date;
}

QString DateBox::text() const {
    return m_edit->text();
}

QCalendarWidget* DateBox::calendar() const {
    return m_calendar;
}

void DateBox::dropCalendar() {
    auto* calendar = new DropDownCalendar(this);
    m_calendar = calendar;
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setAccessibleName(QStringLiteral("Calendar"));
    if (const auto date = readDate(m_edit->text()))
        calendar->setSelectedDate(*date);
    const auto choose = [this, calendar](const QDate& date) {
        setDateValue(date);
        calendar->close();
        m_edit->setFocus(Qt::PopupFocusReason);
    };
    // A click chooses, as Return does; the arrows only move the selected day.
    connect(calendar, &QCalendarWidget::clicked, this, choose);
    connect(calendar, &QCalendarWidget::activated, this, choose);
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

} // namespace ui
