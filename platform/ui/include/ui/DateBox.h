#pragma once

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

class QCalendarWidget;

namespace ui {

// The drop-down calendar's colours, on white.
struct CalendarColours {
    QColor selected;   // the selected day's background, its text white
    QColor weekend;    // Saturday's and Sunday's text
    QColor otherMonth; // the text of the days of the months before and after
};
CalendarColours calendarColours();

// A date box: a text box that takes a typed date as a spreadsheet does (with or without the
// separators) and shows it as it read it once left, and a button that drops a calendar down
// (Alt+Down from the keyboard; arrows, Return and Escape inside it). It can be empty. An empty
// box's date is the null date: day -700000 counted from 30 December 1899, a date in the first
// century BC, so that "from that date on" means "always". Text that is no date is never read as
// "no date".
class DateBox : public QWidget {
    Q_OBJECT

public:
    explicit DateBox(QWidget* parent = nullptr);

    static QDate nullDate();
    // A typed date: the system's short format, day.month.year (also with '/' or '-' when the
    // system writes day first), or its digits alone (ddmmyyyy, ddmmyy); nullopt when it is none.
    static std::optional<QDate> readDate(const QString& text);

    bool isEmpty() const;
    void clear();
    void setDateValue(const QDate& date);
    // The date typed or chosen, or nullDate() when the box is empty. Throws core::AppError naming
    // the text when it is no date.
    QDate dateValue() const;
    QString text() const;
    QLineEdit* lineEdit() const { return m_edit; }
    // The calendar while it is dropped down, else null.
    QCalendarWidget* calendar() const;
    // Opens the calendar under the box, on the box's date.
    void dropCalendar();
    // Room for the widest date beside the button.
    QSize minimumSizeHint() const override;

signals:
    // Enter pressed in the box.
    void entered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAsRead();

    QLineEdit* m_edit;
    QToolButton* m_button;
    QPointer<QCalendarWidget> m_calendar;
};

} // namespace ui
