#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace ui {

// The program's message box: an icon, the text, OK (or Da and Nu for a question) and, when there
// are details, a button that shows them below. It stays inside its screen however long the text
// and the details are: the text scrolls in its own area, the details in theirs.
class MessageDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Error, Information, Question };

    MessageDialog(Kind kind, const QString& text, const QString& details, QWidget* parent);

    Kind kind() const { return m_kind; }
    QString text() const;
    QString details() const;
    // The details' toggle; null when there are no details.
    QPushButton* detailsButton() const { return m_detailsButton; }
    QPlainTextEdit* detailsBox() const { return m_details; }
    QScrollArea* textArea() const { return m_textArea; }
    // OK, or Da for a question; Nu (null for the others).
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* rejectButton() const { return m_reject; }

    void setDetailsShown(bool shown);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitToScreen();
    int iconSize() const;

    Kind m_kind;
    QLabel* m_text;
    QScrollArea* m_textArea;
    QPlainTextEdit* m_details = nullptr;
    QPushButton* m_detailsButton = nullptr;
    QPushButton* m_accept;
    QPushButton* m_reject = nullptr;
};

} // namespace ui
