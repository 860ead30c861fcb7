/*
 * A test fixture for a company database of the test's own. SetUp inserts a fixed set of documents
 * and binds two function calls, logIns and generate, to the same PerRequest connection. takeIn
 * sends rows to logIns as one JSON text, and generateFor and failureOf run generate. server and
 * logCount read results back through fresh connections made from the scratch database's settings.
 * receipt and with build the JSON rows that takeIn expects.
 */
#pragma once

#include "db/DbError.h"
#include "db/PgConnection.h"
#include "db/PgFunctionCall.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A company database of its own with a few invoices, and the two functions as the program calls
// them.
class CompanyFixture : public ::testing::Test {
public:
    static QJsonObject receipt(const QString& date, const QString& nr, const QString& amount,
                               const QString& invoice);
    // The row with one key's text changed.
    static QJsonObject with(QJsonObject row, const QString& key, const QString& value) {
        // row arrives by value, so the caller's object stays unchanged and a base row can be
        // varied many times over.
        row[key] = value;
        return row;
    }

protected:
    void SetUp() override {
        // The rows cover the cases the functions must tell apart: F3 twice on different dates, F5
        // as both FactCI and FactCE, F6 with two partners, F7 twice on one date with different
        // amounts and a partner that differs only by case and a leading space, and A1, an Aviz
        // among the invoice types.
        scratch.run(QStringLiteral(R"(
            insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) values
                ('2026-01-10', 'FactCI', 'F1', 1000, 'RON', 'Client Unu'),
                ('2026-01-12', 'FactCE', 'F2', 500, 'RON', 'Furnizor Doi'),
                ('2025-12-01', 'FactCI', 'F3', 70, 'RON', 'Client Trei'),
                ('2026-01-20', 'FactCI', 'F3', 300, 'RON', 'Client Trei'),
                ('2026-01-05', 'Aviz', 'A1', 10, 'RON', 'Nu e factura'),
                ('2026-01-06', 'FactCI', 'F5', 80, 'RON', 'Client Cinci'),
                ('2026-01-07', 'FactCE', 'F5', 90, 'RON', 'Furnizor Cinci'),
                ('2025-11-02', 'FactCI', 'F6', 60, 'RON', 'Client A'),
                ('2026-01-02', 'FactCI', 'F6', 60, 'RON', 'Client B'),
                ('2026-01-03', 'FactCI', 'F7', 70, 'RON', 'Client Sapte'),
                ('2026-01-03', 'FactCI', 'F7', 75, 'RON', ' client sapte');
        )"));
        logIns.setSql(QStringLiteral(
            "SELECT * FROM o_incasari_deb_cred_diversi_log_ins(:pjsonincasdebcred)"));
        generate.setSql(
            QStringLiteral("SELECT * FROM o_generare_incasare_deb_cred_diversi(:pemitent, "
                           ":pdatachinc, :pnrchinc)"));
    }

    void takeIn(const QString& json) {
        logIns.setParam(QStringLiteral("pJsonIncasDebCred"), db::ParamValue::longText(json));
        logIns.execute();
    }
    void takeIn(const QJsonArray& rows) {
        // The array is compacted to one line of JSON and sent as a single long-text parameter, the
        // same path as a hand-written string.
        takeIn(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    }

    // With no user given, the emitter parameter is "demo".
    void generateFor(const QDate& date, const QString& nr,
                     const QString& user = QStringLiteral("demo")) {
        generate.setParam(QStringLiteral("pEmitent"), db::ParamValue::longText(user));
        generate.setParam(QStringLiteral("pDataChInc"), db::ParamValue::date(date));
        generate.setParam(QStringLiteral("pNrChInc"), db::ParamValue::longText(nr));
        generate.execute();
    }

    // The generation's error message, or "<no error>" when it succeeded.
    QString failureOf(const QDate& date, const QString& nr) {
        // Only db::DbError is turned into text; any other exception still propagates and fails the
        // test.
        try {
            generateFor(date, nr);
        } catch (const db::DbError& e) {
            return e.message();
        }
        // The marker cannot be confused with an empty error message, so an assertion on it tells
        // success apart from a blank failure.
        return QStringLiteral("<no error>");
    }

    // Each query opens its own connection from the scratch settings, so it does not go through
    // `connection`.
    QString server(const QString& sql) const { return scratch.scalar(sql); }
    int logCount() const {
        return server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi")).toInt();
    }

    testing_support::ScratchDatabase scratch;
    // Declared after scratch, so the database exists before these settings are read. Members are
    // destroyed in reverse order, so the calls and the connection go before scratch drops the
    // database.
    db::PgConnection connection{QStringLiteral("conZuv"), db::ConnectionMode::PerRequest,
                                scratch.settings()};
    db::PgFunctionCall logIns{connection, QStringLiteral("o_incasari_deb_cred_diversi_log_ins")};
    db::PgFunctionCall generate{connection, QStringLiteral("o_generare_incasare_deb_cred_diversi")};
};

inline QJsonObject CompanyFixture::receipt(const QString& date, const QString& nr,
                                           const QString& amount, const QString& invoice) {
    // Fields derived from nr: nr "7" gives orderId "CMD-7" and partenerDoc "Partener 7". The
    // amount stays text as the caller wrote it.
    return QJsonObject{{QStringLiteral("dataDoc"), date},
                       {QStringLiteral("nrDoc"), nr},
                       {QStringLiteral("orderId"), QString(QStringLiteral("CMD-") + nr)},
                       {QStringLiteral("sumaIncasata"), amount},
                       {QStringLiteral("moneda"), QStringLiteral("RON")},
                       {QStringLiteral("partenerDoc"), QString(QStringLiteral("Partener ") + nr)},
                       {QStringLiteral("contSintetic"), QStringLiteral("461")},
                       {QStringLiteral("contAnalitic"), QStringLiteral("461.01")},
                       {QStringLiteral("debCred"), QStringLiteral("Debitor")},
                       {QStringLiteral("nrFactZuv"), invoice},
                       {QStringLiteral("numeFisier"), QStringLiteral("incasari.xlsx")}};
}
