#pragma once

#include <array>
#include <cstdint>

namespace intake {

// One column of the receipts workbook: where it stands, what row 1 calls it, the payload's key of
// its text and the log column the server keeps it in.
struct LayoutColumn {
    std::uint32_t column;  // 1 for A
    const char* header;    // as row 1 must name it, ASCII capitals aside
    const char* jsonKey;   // the payload's key of the cell's text
    const char* logColumn; // the column of log_incasari_deb_cred_diversi that keeps it
    // The log keeps the text as it was sent, edge spaces aside (a receipt number as a person
    // reads it): a recorded row is matched to its workbook row by these texts.
    bool keptAsSent;
};

// Columns A to J, in order.
inline constexpr std::array<LayoutColumn, 10> workbookLayout = {{
    {1, "dataDoc", "dataDoc", "data_ch_inc", false},
    {2, "nrDoc", "nrDoc", "nr_ch_inc", true},
    {3, "OrderID", "orderId", "order_id", true},
    {4, "sumaIncasata", "sumaIncasata", "suma_incasata", false},
    {5, "moneda", "moneda", "moneda", false},
    {6, "partener", "partenerDoc", "partener_ch_inc", true},
    {7, "Cont sintetic", "contSintetic", "cont_sintetic", true},
    {8, "Cont analitic", "contAnalitic", "cont_analitic", true},
    {9, "debCred", "debCred", "debitor_creditor", true},
    {10, "Nr.fact ZUV", "nrFactZuv", "nr_fact_zuv", true},
}};

// The payload's eleventh member, the workbook file's name, and where the log keeps it as sent.
inline constexpr const char* fileNameKey = "numeFisier";
inline constexpr const char* fileNameLogColumn = "nume_fisier";

} // namespace intake
