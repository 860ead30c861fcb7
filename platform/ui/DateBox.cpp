#include "ui/DateBox.h"

#include "core/AppError.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QToolButton>

namespace ui {

namespace {

QString shortFormat() {
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

} // namespace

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
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("Calendar"));
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, [this] { dropCalendar(); });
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

void DateBox::dropCalendar() {
    auto* calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    if (const auto date = readDate(m_edit->text()))
        calendar->setSelectedDate(*date);
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate& date) {
        setDateValue(date);
        calendar->close();
    });
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}

} // namespace ui
