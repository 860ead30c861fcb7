#pragma once

#include "db/PgQuery.h"
#include "import/IntakeReport.h"
#include "import/LogIntake.h"
#include "import/ProblemRowsFile.h"
#include "import/ReceiptGeneration.h"
#include "sheet/Sheet.h"

#include <QWidget>

#include <memory>

class TdmCon;
class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DataSetModel;
class DateBox;
class GridView;
class SheetPreview;
} // namespace ui

namespace Ui {
class TfTalvera;
}

// The import window: the receipt log listed from a start date, its grid and the error memo of
// the current row. Opened non-modally from the main window; closing it only hides it.
class TfTalvera : public QWidget {
    Q_OBJECT

public:
    explicit TfTalvera(TdmCon& dm, QWidget* parent = nullptr);
    ~TfTalvera() override;

    // The receipt log, on the company connection, and the grid's link to it.
    db::PgQuery dsLogIncasariDebCredDiversi;
    std::unique_ptr<ui::DataSetModel> dsouLogIncasariDebCredDiversi;

    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    ui::DateBox* cxDateEditDataIncep = nullptr;
    QPushButton* ButtonCauta = nullptr;
    QPushButton* ButtonPreluareFisierExcel = nullptr;
    QPushButton* ButtonVerificareFisierExcel = nullptr;
    QPushButton* ButtonImportaIncasarea = nullptr;
    QPushButton* ButtonImportaToateIncasarile = nullptr;
    // Takes back the intake of the current row: its rows, while none has a document.
    QPushButton* ButtonAnuleazaPreluarea = nullptr;
    ui::GridView* cxGrid1 = nullptr;
    QPlainTextEdit* cxDBMemo1 = nullptr;
    QPushButton* ButtonInchidePanel = nullptr;
    // After a dry run or an intake whose rows have problems: saves those rows as a workbook to
    // correct and take in again.
    QPushButton* ButtonSalveazaProbleme = nullptr;
    ui::SheetPreview* dxSpreadSheet1 = nullptr;

    // Shows the window, or brings it forward when it is showing.
    void bringForward();

    void ButtonCautaClick();
    void ButtonImportaIncasareaClick();
    void ButtonImportaToateIncasarileClick();
    void ButtonAnuleazaPreluareaClick();
    void ButtonPreluareFisierExcelClick();
    // The intake's steps with its call inside a transaction that is rolled back: the workbook is
    // shown with the rows the server would record with problems marked, and nothing is recorded.
    void ButtonVerificareFisierExcelClick();
    void ButtonInchidePanelClick();
    void ButtonSalveazaProblemeClick();
    // Re-runs the log: refreshes it when open (the current row stays on its key, else goes to
    // the first row), opens it otherwise. Throws what the database layer says.
    void rerunLog();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void requireLogListed() const;
    bool isImported(int row) const;
    receipts::LoggedReceipt receiptAt(int row) const;
    void rerunLogAfterFailure();
    receipts::PassedOver generateShownRows();
    QString chooseAndLoadWorkbook();
    void loadPreview(const QString& file);
    receipts::IntakeReport sendWorkbook(const QString& file, receipts::LogIntake::Outcome outcome);
    void offerProblemRows(const receipts::IntakeReport& report, bool recorded);
    QString saveMention() const;
    void showCurrentMemo();
    void postMemo();

    std::unique_ptr<Ui::TfTalvera> m_ui;
    TdmCon& m_dm;
    // The intake's and the generation's server calls, on the company connection.
    receipts::LogIntake m_intake;
    receipts::ReceiptGeneration m_generation;
    // The start date of the last listing: rows dated before it are not shown.
    QDate m_listedFrom;
    // The workbook last loaded, which the preview shows and the intake sends, and its file.
    sheet::Sheet m_loaded;
    QString m_loadedFile;
    // What the last dry run or intake of it offers to save.
    receipts::ProblemRowsOffer m_offer;
};
