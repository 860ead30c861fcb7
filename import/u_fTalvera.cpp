#include "import/u_fTalvera.h"

#include "DocumentLock.h"
#include "core/AppError.h"
#include "import/FailureMessage.h"
#include "import/IntakeUndo.h"
#include "import/ProblemRowsFile.h"
#include "import/ReceiptLogQuery.h"
#include "intake/WorkbookFile.h"
#include "intake/WorkbookIntake.h"
#include "login/u_dmCon.h"
#include "ui/Anchors.h"
#include "ui/BusyCursor.h"
#include "ui/DataSetModel.h"
#include "ui/DateBox.h"
#include "ui/EnterPressesButtons.h"
#include "ui/FileDialogs.h"
#include "ui/GridView.h"
#include "ui/HandlerGuard.h"
#include "ui/MessageBoxes.h"
#include "ui/ProblemTint.h"
#include "ui/ScreenFit.h"
#include "ui/SheetPreview.h"
#include "ui/TextFit.h"
#include "ui_u_fTalvera.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// Panel1's height in the form's layout, with the preview panel shown below it.
constexpr int designedPanelHeight = 456;

// What a title bar takes beside its title: an icon and the minimise and close buttons.
constexpr int titleBarButtonsWidth = 120;

} // namespace

TfTalvera::TfTalvera(TdmCon& dm, QWidget* parent)
    : QWidget(parent)
    , dsLogIncasariDebCredDiversi(dm.conZuv, QStringLiteral("dsLogIncasariDebCredDiversi"))
    , m_ui(std::make_unique<Ui::TfTalvera>())
    , m_dm(dm)
    , m_intake(dm.conZuv)
    , m_generation(dm.conZuv) {
    m_ui->setupUi(this);
    Panel1 = m_ui->Panel1;
    Panel2 = m_ui->Panel2;
    cxDateEditDataIncep = m_ui->cxDateEditDataIncep;
    ButtonCauta = m_ui->ButtonCauta;
    ButtonPreluareFisierExcel = m_ui->ButtonPreluareFisierExcel;
    ButtonVerificareFisierExcel = m_ui->ButtonVerificareFisierExcel;
    ButtonImportaIncasarea = m_ui->ButtonImportaIncasarea;
    ButtonImportaToateIncasarile = m_ui->ButtonImportaToateIncasarile;
    // Beside the generation commands, as another action on the listed rows.
    ButtonAnuleazaPreluarea = new QPushButton(QStringLiteral("Anuleaza preluarea"), Panel1);
    ButtonAnuleazaPreluarea->setObjectName(QStringLiteral("ButtonAnuleazaPreluarea"));
    ButtonAnuleazaPreluarea->setGeometry(ButtonImportaToateIncasarile->geometry().right() + 9,
                                         ButtonImportaToateIncasarile->y(), 130,
                                         ButtonImportaToateIncasarile->height());
    // Beside the workbook commands, shown once a dry run or an intake found problem rows.
    ButtonSalveazaProbleme =
        new QPushButton(QStringLiteral("Salveaza randurile cu probleme"), Panel1);
    ButtonSalveazaProbleme->setObjectName(QStringLiteral("ButtonSalveazaProbleme"));
    ButtonSalveazaProbleme->setGeometry(ButtonVerificareFisierExcel->geometry().right() + 7,
                                        ButtonVerificareFisierExcel->y(), 200,
                                        ButtonVerificareFisierExcel->height());
    ButtonSalveazaProbleme->hide();
    cxGrid1 = m_ui->cxGrid1;
    cxDBMemo1 = m_ui->cxDBMemo1;
    ButtonInchidePanel = m_ui->ButtonInchidePanel;
    dxSpreadSheet1 = m_ui->dxSpreadSheet1;

    receipts::setUpReceiptLog(dsLogIncasariDebCredDiversi);
    dsouLogIncasariDebCredDiversi = std::make_unique<ui::DataSetModel>(
        dsLogIncasariDebCredDiversi, receipts::receiptLogColumns());
    cxGrid1->setModel(dsouLogIncasariDebCredDiversi.get());
    cxGrid1->setStyleSheetOf(dm.GridTableViewStyleSheetDevExpress);
    dsouLogIncasariDebCredDiversi->tintRowsWith(QStringLiteral("err_ins_zuv"), ui::problemTint());
    dsouLogIncasariDebCredDiversi->lockFieldsOfRows(receipts::documentFields(), [this](int row) {
        return receipts::documentLockReason(dsLogIncasariDebCredDiversi, row);
    });
    cxGrid1->setRefreshAction(
        [this] { receipts::inAccountantWords(receipts::Action::Listing, [this] { rerunLog(); }); });
    cxGrid1->setFailureWording([](const std::exception& e) {
        const receipts::Worded words = receipts::worded(e, receipts::Action::GridEdit);
        return core::AppError(words.message, words.details);
    });

    Panel1->resize(width(), designedPanelHeight);
    Panel2->resize(width(), 245);
    ui::makeRoomForTexts(this);
    ui::anchor(cxGrid1, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    ui::anchor(m_ui->Label1, Qt::LeftEdge | Qt::BottomEdge);
    ui::anchor(cxDBMemo1, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    ui::anchor(dxSpreadSheet1, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    ui::anchor(m_ui->LabelProblemaRand, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    // Small enough for a small screen, never so small that a command is cut off.
    Panel1->setMinimumSize(ui::minimumToShowChildren(Panel1));
    Panel2->setMinimumWidth(ui::minimumToShowChildren(Panel2).width());
    Panel2->hide();

    connect(ButtonCauta, &QPushButton::clicked, this,
            ui::guarded(this, [this] { ButtonCautaClick(); }));
    connect(ButtonImportaIncasarea, &QPushButton::clicked, this,
            ui::guarded(this, [this] { ButtonImportaIncasareaClick(); }));
    connect(ButtonAnuleazaPreluarea, &QPushButton::clicked, this,
            ui::guarded(this, [this] { ButtonAnuleazaPreluareaClick(); }));
    connect(ButtonImportaToateIncasarile, &QPushButton::clicked, this,
            ui::guarded(this, [this] { ButtonImportaToateIncasarileClick(); }));
    connect(ButtonPreluareFisierExcel, &QPushButton::clicked, this,
            ui::guarded(this, [this] { ButtonPreluareFisierExcelClick(); }));
    connect(ButtonVerificareFisierExcel, &QPushButton::clicked, this,
            ui::guarded(this, [this] { ButtonVerificareFisierExcelClick(); }));
    connect(ButtonInchidePanel, &QPushButton::clicked, this,
            ui::guarded(this, [this] { ButtonInchidePanelClick(); }));
    connect(ButtonSalveazaProbleme, &QPushButton::clicked, this,
            ui::guarded(this, [this] { ButtonSalveazaProblemeClick(); }));
    connect(cxGrid1, &ui::GridView::currentModelRowChanged, this, [this] { showCurrentMemo(); });
    // The preview's current row's problem, whole, under it: the column beside the sheet is cut
    // at the window's edge and gone once the box is closed.
    connect(dxSpreadSheet1, &ui::SheetPreview::currentRowNoteChanged, m_ui->LabelProblemaRand,
            &QLabel::setText);
    // Enter in the date box lists, as "Cauta" does; the box is named by its label.
    connect(cxDateEditDataIncep, &ui::DateBox::entered, this,
            ui::guarded(this, [this] { ButtonCautaClick(); }));
    m_ui->Label7->setBuddy(cxDateEditDataIncep->lineEdit());
    cxDateEditDataIncep->lineEdit()->setAccessibleName(m_ui->Label7->text());
    cxDBMemo1->installEventFilter(this);
    ui::pressButtonsOnEnter(this);
    // Tab leaves the memo, as it leaves every other box of the window.
    cxDBMemo1->setTabChangesFocus(true);
}

TfTalvera::~TfTalvera() {
    // The preview shows the loaded sheet, which goes before the widgets do: it lets go first.
    dxSpreadSheet1->clear();
}

void TfTalvera::bringForward() {
    show();
    raise();
    activateWindow();
}

void TfTalvera::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored from the task bar was visible all along; only a real showing counts.
    if (!event->spontaneous()) {
        ui::fitToScreen(this);
        ui::guarded(this, [this] { FormShow(); })();
    }
}

void TfTalvera::FormShow() {
    cxDateEditDataIncep->setDateValue(QDate::currentDate().addDays(-30));
}

void TfTalvera::ButtonCautaClick() {
    dsLogIncasariDebCredDiversi.setParam(QStringLiteral("pDataIncep"),
                                         db::ParamValue::date(cxDateEditDataIncep->dateValue()));
    receipts::inAccountantWords(receipts::Action::Listing, [this] { rerunLog(); });
    m_listedFrom = cxDateEditDataIncep->dateValue();
}

void TfTalvera::rerunLog() {
    ui::BusyCursor busy;
    if (dsLogIncasariDebCredDiversi.isOpen())
        dsLogIncasariDebCredDiversi.refresh();
    else
        dsLogIncasariDebCredDiversi.open();
    dsouLogIncasariDebCredDiversi->reload();
    cxGrid1->showQueryRows();
    showCurrentMemo();
}

void TfTalvera::requireLogListed() const {
    if (!dsLogIncasariDebCredDiversi.isOpen())
        throw core::AppError(QStringLiteral("Apasati butonul \"Cauta\""));
}

bool TfTalvera::isImported(int row) const {
    return !dsLogIncasariDebCredDiversi.value(row, QStringLiteral("nr_ch")).isNull();
}

receipts::LoggedReceipt TfTalvera::receiptAt(int row) const {
    return {dsLogIncasariDebCredDiversi.value(row, QStringLiteral("data_ch_inc")).asDate(),
            dsLogIncasariDebCredDiversi.value(row, QStringLiteral("nr_ch_inc")).asString(),
            isImported(row),
            dsLogIncasariDebCredDiversi.value(row, QStringLiteral("err_ins_zuv")).asString()};
}

void TfTalvera::ButtonImportaIncasareaClick() {
    // A log not listed yet holds no rows.
    if (!dsLogIncasariDebCredDiversi.isOpen() || dsLogIncasariDebCredDiversi.isEmpty())
        throw core::AppError(QStringLiteral("Nu aveti inregistrari."));
    // The row the grid shows as current: never one its filter hides.
    if (cxGrid1->shownModelRows().empty())
        throw core::AppError(QStringLiteral("Nu aveti inregistrari."));
    const int row = cxGrid1->currentModelRow();
    if (row < 0)
        throw core::AppError(QStringLiteral("Alegeti din lista incasarea de importat."));
    if (isImported(row))
        throw core::AppError(receipts::alreadyImportedMessage(
            dsLogIncasariDebCredDiversi.value(row, QStringLiteral("data_ch")).asDate(),
            dsLogIncasariDebCredDiversi.value(row, QStringLiteral("nr_ch")).asString()));
    const receipts::LoggedReceipt receipt = receiptAt(row);
    try {
        ui::BusyCursor busy;
        m_generation.generate(m_dm.glUser, receipt.date, receipt.nr);
    } catch (const std::exception& e) {
        // The log stays as it was: nothing of the row changed, or its message says to check.
        const receipts::Worded words = receipts::worded(e, receipts::Action::Generation);
        throw core::AppError(words.message, words.details);
    }
    receipts::inAccountantWords(receipts::Action::ListingAfterChange, [this] { rerunLog(); });
}

void TfTalvera::rerunLogAfterFailure() {
    // The documents a walk made before it stopped show, as after "Opreste"; when the list cannot
    // be read either, the grid keeps the rows it had and the failure's message says to check it.
    try {
        rerunLog();
    } catch (const std::exception&) {
    }
}

void TfTalvera::ButtonImportaToateIncasarileClick() {
    requireLogListed();
    receipts::inAccountantWords(receipts::Action::Listing, [this] { rerunLog(); });
    if (dsLogIncasariDebCredDiversi.isEmpty())
        throw core::AppError(QStringLiteral("Nu aveti inregistrari"));
    receipts::PassedOver passedOver;
    try {
        passedOver = generateShownRows();
    } catch (...) {
        rerunLogAfterFailure();
        throw;
    }
    receipts::inAccountantWords(receipts::Action::ListingAfterChange, [this] { rerunLog(); });
    if (!passedOver.text.isEmpty())
        ui::showInformation(this, passedOver.text, passedOver.details);
}

void TfTalvera::ButtonAnuleazaPreluareaClick() {
    requireLogListed();
    const int row = cxGrid1->shownModelRows().empty() ? -1 : cxGrid1->currentModelRow();
    if (row < 0)
        throw core::AppError(QStringLiteral("Alegeti din lista un rand al preluarii de anulat."));
    const QString file =
        dsLogIncasariDebCredDiversi.value(row, QStringLiteral("nume_fisier")).asString();
    const QString at =
        dsLogIncasariDebCredDiversi.value(row, QStringLiteral("data_log")).asString();
    receipts::RecordedIntake intake;
    receipts::inAccountantWords(receipts::Action::Listing, [&] {
        ui::BusyCursor busy;
        intake = receipts::findIntake(m_dm.conZuv, file, at);
    });
    if (intake.rows == 0)
        throw core::AppError(QStringLiteral("Randurile preluarii nu mai sunt in log; apasati "
                                            "\"Cauta\"."));
    if (!intake.withDocuments.isEmpty())
        throw core::AppError(receipts::documentsRefusal(intake));
    const QString source = file.isEmpty() ? QStringLiteral("fara nume de fisier")
                                          : QStringLiteral("fisierului ") + file;
    if (!ui::MessageBoxes::current().confirm(
            this, QStringLiteral("Preluarea %1 din %2 are %3 randuri in log. Le stergeti pe toate?")
                      .arg(source, at.left(19))
                      .arg(intake.rows)))
        return;
    int deleted = 0;
    receipts::inAccountantWords(receipts::Action::GridEdit, [&] {
        ui::BusyCursor busy;
        deleted = receipts::takeBackIntake(m_dm.conZuv, intake);
    });
    receipts::inAccountantWords(receipts::Action::ListingAfterChange, [this] { rerunLog(); });
    ui::showInformation(this, QStringLiteral("Preluarea a fost anulata: %1 randuri au fost sterse "
                                             "din log.")
                                  .arg(deleted));
}

receipts::PassedOver TfTalvera::generateShownRows() {
    // The rows as the grid shows them, in its order and through its filter row. The log is not
    // re-run between calls, so the list stays valid for the whole walk.
    const std::vector<int> rows = cxGrid1->shownModelRows();
    std::vector<receipts::LoggedReceipt> receipts;
    receipts.reserve(rows.size());
    for (int row : rows)
        receipts.push_back(receiptAt(row));
    const int n = static_cast<int>(rows.size());
    QProgressDialog progress(this);
    progress.setWindowModality(Qt::WindowModal); // the window's commands wait for the walk
    progress.setObjectName(QStringLiteral("generationProgress"));
    progress.setWindowTitle(QStringLiteral("Import incasari in ZUV"));
    progress.setCancelButtonText(QStringLiteral("Opreste"));
    // The count is written into the label directly: the dialog's own setter measures and resizes
    // the dialog at every row. Sized once for the longest count.
    const auto walked = [n](std::size_t k) {
        return QStringLiteral("Incasari parcurse: %1 din %2").arg(k).arg(n);
    };
    auto* label = new QLabel(walked(static_cast<std::size_t>(n)));
    progress.setLabel(label);
    label->setText(walked(0));
    progress.setRange(0, n);
    // Wide enough for the title too, beside the buttons a title bar puts around it.
    progress.setMinimumWidth(std::max(
        progress.sizeHint().width(),
        progress.fontMetrics().horizontalAdvance(progress.windowTitle()) + titleBarButtonsWidth));
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    // Busy while a call runs, not while the walk waits for a click on "Opreste".
    std::optional<ui::BusyCursor> busy;
    std::size_t made = 0;
    std::size_t current = 0;
    receipts::GenerationWalk walk;
    walk.reached = [&](std::size_t k) {
        if (progress.wasCanceled())
            return false; // the rows done stay done; the final re-run shows them
        current = k;
        cxGrid1->setCurrentModelRow(rows[k]);
        if (!receipts[k].imported)
            busy.emplace();
        return true; // an imported row is skipped without a word, and without a repaint
    };
    walk.generated = [&](std::size_t k) {
        busy.reset();
        ++made;
        // A modal progress dialog processes the pending events as its value is set: that is the
        // window's repaint after the call, once, and only where a call was made. The text and the
        // bar count the same thing: the rows walked past so far.
        label->setText(walked(k));
        progress.setValue(static_cast<int>(k));
        QApplication::processEvents();
    };
    std::vector<std::size_t> passedOver;
    try {
        passedOver = m_generation.generateAll(m_dm.glUser, receipts, walk);
    } catch (const std::exception& e) {
        const receipts::Worded words =
            receipts::walkFailure(e, made, receipts::receiptInList(receipts[current], current + 1));
        throw core::AppError(words.message, words.details);
    }
    progress.setValue(n);
    return receipts::passedOverMessage(receipts, passedOver);
}

void TfTalvera::ButtonPreluareFisierExcelClick() {
    const QString file = chooseAndLoadWorkbook();
    const receipts::IntakeReport report = sendWorkbook(file, receipts::LogIntake::Outcome::Keep);
    offerProblemRows(report, true);
    // The rows are kept whatever the listing does next.
    receipts::inAccountantWords(receipts::Action::ListingAfterChange, [this] { rerunLog(); });
    // How many rows went in, with problems, or where the list cannot show them, is said in the
    // box itself; the details list them. A clean intake shows the plain box.
    const QString summary = receipts::intakeSummary(report, m_listedFrom);
    const QString said = QStringLiteral("Fisierul Excel a fost preluat.");
    if (summary.isEmpty())
        ui::showInformation(this, said);
    else
        ui::showInformation(this, said + QLatin1Char('\n') + summary,
                            receipts::reportDetails(report, m_listedFrom) + saveMention());
}

void TfTalvera::ButtonVerificareFisierExcelClick() {
    const QString file = chooseAndLoadWorkbook();
    const receipts::IntakeReport report = sendWorkbook(file, receipts::LogIntake::Outcome::Discard);
    offerProblemRows(report, false);
    Panel2->show();
    dxSpreadSheet1->setRowNotes(QStringLiteral("Problema"),
                                receipts::rowNotes(report, m_listedFrom));
    if (!dxSpreadSheet1->rowNotes().empty())
        dxSpreadSheet1->selectCell(1, dxSpreadSheet1->rowNotes().begin()->first);
    ui::showInformation(this, receipts::dryRunSummary(report, m_listedFrom),
                        receipts::reportDetails(report, m_listedFrom) + saveMention());
}

QString TfTalvera::chooseAndLoadWorkbook() {
    requireLogListed();
    const QString file = ui::FileDialogs::current().openFileName(this);
    if (file.isEmpty())
        throw core::AppError(QStringLiteral("Nu s-a ales nici un fisier..."));
    intake::checkWorkbookName(intake::pathOf(file));
    loadPreview(file);
    return file;
}

void TfTalvera::loadPreview(const QString& file) {
    dxSpreadSheet1->clear();
    m_loaded = {}; // the last workbook's memory goes before the next is read
    m_loadedFile.clear();
    offerProblemRows({}, false);
    ui::BusyCursor busy;
    m_loaded = intake::openWorkbook(intake::pathOf(file));
    m_loadedFile = file;
    dxSpreadSheet1->showSheet(m_loaded);
}

receipts::IntakeReport TfTalvera::sendWorkbook(const QString& file,
                                               receipts::LogIntake::Outcome outcome) {
    try {
        ui::BusyCursor busy;
        return m_intake.take(m_loaded, QFileInfo(file).fileName(), outcome, m_listedFrom);
    } catch (const std::exception& e) {
        // The user sees what was read, with the cell at fault when there is one.
        Panel2->show();
        if (const auto* cell = dynamic_cast<const intake::IntakeError*>(&e))
            dxSpreadSheet1->selectCell(cell->column(), cell->row());
        const receipts::Worded words = receipts::worded(
            e, outcome == receipts::LogIntake::Outcome::Keep ? receipts::Action::Intake
                                                             : receipts::Action::DryRun);
        throw core::AppError(intake::refusalMessage(words.message), words.details);
    }
}

void TfTalvera::ButtonInchidePanelClick() {
    Panel2->hide();
    dxSpreadSheet1->clear();
    m_loaded = {};
    m_loadedFile.clear();
    offerProblemRows({}, false);
}

void TfTalvera::offerProblemRows(const receipts::IntakeReport& report, bool recorded) {
    m_offer = receipts::ProblemRowsOffer::of(report, recorded);
    ButtonSalveazaProbleme->setVisible(!m_offer.isEmpty());
}

QString TfTalvera::saveMention() const {
    if (m_offer.isEmpty())
        return {};
    return QStringLiteral("\nRandurile cu probleme pot fi salvate intr-un fisier de corectat si de "
                          "preluat din nou, cu butonul \"Salveaza randurile cu probleme\".");
}

void TfTalvera::ButtonSalveazaProblemeClick() {
    if (m_loadedFile.isEmpty() || m_offer.isEmpty())
        throw core::AppError(QStringLiteral("Verificati sau preluati intai un fisier Excel."));
    const QString details = m_offer.unplaced.join(QLatin1Char('\n'));
    if (m_offer.rows.empty()) {
        ui::showInformation(this, m_offer.savedMessage(QString()), details);
        return;
    }
    const std::filesystem::path source = intake::pathOf(m_loadedFile);
    QString chosen = ui::FileDialogs::current().saveFileName(
        this, ButtonSalveazaProbleme->text(),
        QString::fromStdU16String(receipts::problemRowsPath(source).u16string()));
    if (chosen.isEmpty())
        return;
    // The intake takes .xlsx files only: a name typed without it gets it.
    if (!intake::hasWorkbookExtension(QFileInfo(chosen).fileName()))
        chosen += QStringLiteral(".xlsx");
    const std::filesystem::path target = intake::pathOf(chosen);
    receipts::refuseOverwritingSource(source, target); // before asking to replace anything
    if (QFileInfo::exists(chosen) &&
        !ui::MessageBoxes::current().confirm(
            this, QStringLiteral("Fisierul %1 exista deja. Il inlocuiti?").arg(chosen)))
        return;
    {
        ui::BusyCursor busy;
        receipts::saveProblemRows(source, m_loaded, m_offer.rows, target);
    }
    ui::showInformation(this, m_offer.savedMessage(chosen), details);
}

void TfTalvera::showCurrentMemo() {
    const int row = cxGrid1->currentModelRow();
    const int column = dsouLogIncasariDebCredDiversi->columnOf(QStringLiteral("err_ins_zuv"));
    const QString text =
        row >= 0 ? dsouLogIncasariDebCredDiversi->index(row, column).data(Qt::EditRole).toString()
                 : QString();
    if (cxDBMemo1->toPlainText() != text)
        cxDBMemo1->setPlainText(text);
}

void TfTalvera::postMemo() {
    const int row = cxGrid1->currentModelRow();
    if (row < 0)
        return;
    const QModelIndex cell = dsouLogIncasariDebCredDiversi->index(
        row, dsouLogIncasariDebCredDiversi->columnOf(QStringLiteral("err_ins_zuv")));
    const QString text = cxDBMemo1->toPlainText();
    if (cell.data(Qt::EditRole).toString() != text)
        dsouLogIncasariDebCredDiversi->setData(cell, text.isEmpty() ? QVariant() : QVariant(text));
}

bool TfTalvera::eventFilter(QObject* watched, QEvent* event) {
    // The memo edits the current row's err_ins_zuv; leaving it writes the change.
    if (watched == cxDBMemo1 && event->type() == QEvent::FocusOut)
        ui::guarded(this, [this] { postMemo(); })();
    return QWidget::eventFilter(watched, event);
}
