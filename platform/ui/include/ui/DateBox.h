#pragma once

#include <QDate>
#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

namespace ui {

// A date box: a text box that takes a typed date as a spreadsheet does (with or without the
// separators), and a button that drops a calendar down. It can be empty. An empty box's date is
// the null date: day -700000 counted from 30 December 1899, a date in the first century BC, so that
// "from that date on" means "always". Text that is no date is never read as "no date".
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

private:
    void dropCalendar();

    QLineEdit* m_edit;
    QToolButton* m_button;
};

} // namespace ui
