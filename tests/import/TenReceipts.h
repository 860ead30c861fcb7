#pragma once

#include <QString>

// Ten clean log rows R01..R10 (receipt dates 1 to 10 days ago), each paying an invoice F1..F10
// of its own; amounts 10, 20, ... 100; the partners of R02, R05 and R09 are named "Alfa ...".
inline QString tenReceiptsSql() {
    return QStringLiteral(R"(
        insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener)
        select current_date - 100, 'FactCI', 'F' || n, 1000, 'RON', 'Client ' || n from generate_series(1, 10) n;
        insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc, suma_incasata, moneda, partener_ch_inc, nr_fact_zuv)
        select current_date - n, 'R' || lpad(n::text, 2, '0'), 10 * n, 'RON',
               case when n in (2, 5, 9) then 'Alfa ' || n else 'Beta ' || n end, 'F' || n
        from generate_series(1, 10) n;
    )");
}
