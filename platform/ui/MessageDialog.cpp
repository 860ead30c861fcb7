/*
 * Builds a modal message box with a style icon, a selectable plain-text message in a scroll area,
 * an optional read-only details pane hidden behind a toggle button, and OK or Da/Nu buttons. The
 * constructor lays the widgets out; fitToScreen then sizes the text area and details pane from
 * font metrics and the room on the screen, before each show and again whenever setDetailsShown
 * toggles the details.
 */
#include "ui/MessageDialog.h"

#include "ui/ScreenFit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

QString showDetailsText() {
    return QStringLiteral("Arata detaliile...");
}

QString hideDetailsText() {
    return QStringLiteral("Ascunde detaliile...");
}

// Information, and any value not listed, falls through to the information icon.
QStyle::StandardPixmap iconOf(MessageDialog::Kind kind) {
    switch (kind) {
    case MessageDialog::Kind::Error:
        return QStyle::SP_MessageBoxCritical;
    case MessageDialog::Kind::Question:
        return QStyle::SP_MessageBoxQuestion;
    case MessageDialog::Kind::Information:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}

} // namespace

int MessageDialog::iconSize() const {
    return style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
}

// m_text is created without a parent; setWidget below hands it to the scroll area, which then owns
// it.
MessageDialog::MessageDialog(Kind kind, const QString& text, const QString& details,
                             QWidget* parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_text(new QLabel(text))
    , m_textArea(new QScrollArea(this)) {
    setWindowTitle(QCoreApplication::applicationName());
    setObjectName(QStringLiteral("messageDialog"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(iconOf(kind), nullptr, this).pixmap(iconSize()));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon, 0, Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("messageText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_textArea->setWidget(m_text);
    // Resizable, so the label takes the area's width and wraps to it; with horizontal scrolling
    // off, long text can only scroll vertically.
    m_textArea->setWidgetResizable(true);
    m_textArea->setFrameShape(QFrame::NoFrame);
    m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textArea->setFocusPolicy(Qt::NoFocus);
    m_textArea->setBackgroundRole(QPalette::Window);
    top->addWidget(m_textArea, 1);
    layout->addLayout(top, 1);

    // With empty details no pane or toggle button is made, and details() returns an empty string.
    if (!details.isEmpty()) {
        m_details = new QPlainTextEdit(details, this);
        m_details->setObjectName(QStringLiteral("messageDetails"));
        m_details->setReadOnly(true);
        m_details->setAccessibleName(QStringLiteral("Detalii"));
        m_details->setTabChangesFocus(true);
        m_details->hide();
        layout->addWidget(m_details, 1);
    }

    auto* buttons = new QDialogButtonBox(this);
    if (kind == Kind::Question) {
        m_accept = buttons->addButton(QStringLiteral("Da"), QDialogButtonBox::YesRole);
        m_reject = buttons->addButton(QStringLiteral("Nu"), QDialogButtonBox::NoRole);
        // A question that deletes or changes data is answered "Nu" by a hurried Enter.
        m_reject->setDefault(true);
    } else {
        m_accept = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        m_accept->setDefault(true);
    }
    if (m_details) {
        m_detailsButton = buttons->addButton(showDetailsText(), QDialogButtonBox::ActionRole);
        m_detailsButton->setObjectName(QStringLiteral("detailsButton"));
        // Not auto-default, so Enter still goes to the default OK or Nu button rather than
        // toggling the details.
        m_detailsButton->setAutoDefault(false);
        connect(m_detailsButton, &QPushButton::clicked, this,
                [this] { setDetailsShown(!m_details->isVisible()); });
    }
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    if (m_reject)
        connect(m_reject, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    setAccessibleDescription(text);
}

QString MessageDialog::text() const {
    return m_text->text();
}

QString MessageDialog::details() const {
    return m_details ? m_details->toPlainText() : QString();
}

// Does nothing without a details pane; otherwise it swaps the button label and refits, since the
// pane changes the dialog's height.
void MessageDialog::setDetailsShown(bool shown) {
    if (!m_details)
        return;
    m_details->setVisible(shown);
    m_detailsButton->setText(shown ? hideDetailsText() : showDetailsText());
    fitToScreen();
}

// Fitting before the base show sizes the dialog before it appears.
void MessageDialog::showEvent(QShowEvent* event) {
    fitToScreen();
    QDialog::showEvent(event);
}

void MessageDialog::fitToScreen() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry().marginsRemoved(expectedFrame(this));
    const QFontMetrics metrics = m_text->fontMetrics();
    const int em = metrics.horizontalAdvance(QLatin1Char('M'));
    const int scrollBar = m_textArea->verticalScrollBar()->sizeHint().width();

    // As wide as the longest line up to 40 letters or so, at least 20; never past the screen.
    int longest = 0;
    for (const QString& line : m_text->text().split(QLatin1Char('\n')))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    const QMargins margins = layout()->contentsMargins();
    // Beside the text: the icon, the spacing and the margins; and a scroll bar, when it shows.
    const int chromeWidth =
        iconSize() +
        style()->layoutSpacing(QSizePolicy::Label, QSizePolicy::Label, Qt::Horizontal) +
        margins.left() + margins.right() + 2 * layout()->spacing();
    // The text may use the screen width left after icon, spacing, margins and scroll bar, but
    // never less than 10 em.
    const int widest = std::max(10 * em, room.width() - chromeWidth - scrollBar);
    // With em 10 px, a longest line of 250 px gives clamp(252, 200, 400) = 252 and a 600 px line
    // gives 400; either is then cut to widest.
    const int width = std::min(std::clamp(longest + 2, 20 * em, 40 * em), widest);
    const int textHeight = m_text->heightForWidth(width);

    // The rest of the box's height: margins, the buttons' row, the spacings.
    const int spacing = layout()->spacing();
    const int buttonsHeight = m_accept->sizeHint().height();
    const int chromeHeight = margins.top() + margins.bottom() + buttonsHeight + spacing;
    const int lines = metrics.lineSpacing();
    // Keeps room for three text lines even when the screen leaves less.
    int available = std::max(3 * lines, room.height() - chromeHeight);
    int detailsHeight = 0;
    if (m_details && m_details->isVisible()) {
        // The details take up to 12 lines, leaving the text at least 3 of its own.
        const int wanted =
            12 * m_details->fontMetrics().lineSpacing() + 2 * m_details->frameWidth() + 8;
        // With line spacing 16, frame width 1, available 500 and text 200 high: wanted is 12*16 +
        // 2 + 8 = 202, the text keeps min(200, 48) = 48, so the pane gets clamp(500 - spacing -
        // 48, 48, 202) = 202.
        detailsHeight =
            std::clamp(available - spacing - std::min(textHeight, 3 * lines), 3 * lines, wanted);
        available -= detailsHeight + spacing;
    }
    const int areaHeight = std::clamp(textHeight, lines, std::max(lines, available));
    // Text taller than the area scrolls, so the area is widened by the scroll bar and the wrap
    // width stays the same.
    m_textArea->setFixedSize(width + (textHeight > areaHeight ? scrollBar : 0), areaHeight);
    if (m_details)
        m_details->setFixedHeight(std::max(detailsHeight, 3 * lines));
    // Activating first makes minimumSizeHint reflect the new fixed sizes; the dialog is resized to
    // it before ui::fitToScreen gets it.
    layout()->activate();
    resize(minimumSizeHint());
    ui::fitToScreen(this);
}

} // namespace ui
