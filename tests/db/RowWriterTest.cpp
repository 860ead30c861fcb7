/*
 * Exercises write-back of query rows into a scratch copy of the receipt log table, whose key
 * columns are declared on the query and not enforced by the table. Each test starts from four
 * rows, read in date and amount order. It then writes through updateRow, appendRow or deleteRow
 * and checks both the server, through separate SQL, and the query's local rows. The tests pin down
 * several rules. Hostile text is stored as plain data, rows sharing a key or identical in every
 * field are told apart, and a row changed or deleted since it was read is refused with nothing
 * written. Read-only and unknown fields are refused, and a per-request connection leaves no
 * session behind.
 */
#include "db/DbError.h"
#include "db/PgConnection.h"
#include "db/PgQuery.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

using namespace testing_support;
using db::FieldKind;

namespace {

// Write-back against a copy of the receipt log's table shape: no unique key, so that two rows
// with the same key can exist.
class RowWriterTest : public ::testing::Test {
protected:
    // The fixture holds R1 alone, two R2 rows with the same date and number but different amount
    // and currency, and a row with a null number. In read order these are index 0 = R1, 1 = R2/20,
    // 2 = R2/21 and 3 = null.
    void SetUp() override {
        scratch.run(QStringLiteral(R"(
            insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc, suma_incasata, moneda)
            values ('2026-03-01', 'R1', 10, 'RON'), ('2026-03-02', 'R2', 20, 'RON'),
                   ('2026-03-02', 'R2', 21, 'EUR'), ('2026-03-03', null, 30, 'RON');
        )"));
        // moneda_sus is computed in the select and has no column of its own in the table.
        query.setSql(QStringLiteral(
            "select l.*, upper(l.moneda)::varchar(3) as moneda_sus "
            "from log_incasari_deb_cred_diversi l order by data_ch_inc, suma_incasata"));
        // moneda_sus is the only field declared with length 3 and the trailing true, and it is the
        // one the read-only test sees refused.
        query.setFields({{QStringLiteral("data_log"), FieldKind::DateTime},
                         {QStringLiteral("data_ch_inc"), FieldKind::Date},
                         {QStringLiteral("nr_ch_inc"), FieldKind::LongText},
                         {QStringLiteral("suma_incasata"), FieldKind::Float},
                         {QStringLiteral("moneda"), FieldKind::LongText},
                         {QStringLiteral("err_ins_zuv"), FieldKind::LongText},
                         {QStringLiteral("moneda_sus"), FieldKind::Text, 3, true}});
        // The key list is separated by semicolons, and a trailing semicolon is accepted.
        query.setKeyFields(QStringLiteral("data_ch_inc; nr_ch_inc;"));
        query.setUpdateTable(QStringLiteral("log_incasari_deb_cred_diversi"));
        query.open();
        ASSERT_EQ(query.recordCount(), 4);
    }

    // Reads a single value straight from the scratch database, independently of the query under
    // test.
    QString server(const QString& sql) const { return scratch.scalar(sql); }

    ScratchDatabase scratch;
    // The connection is PerRequest; the last test checks that nothing stays connected after a
    // write.
    db::PgConnection connection{QStringLiteral("conZuv"), db::ConnectionMode::PerRequest,
                                scratch.settings()};
    db::PgQuery query{connection, QStringLiteral("dsLog")};
};

TEST_F(RowWriterTest, UpdateWritesByKeyAndKeepsTheRowLocally) {
    // The text holds a quote, a statement end and a comment marker. Spliced into SQL it would
    // empty the table, so a row count still at 4 shows it was stored as data.
    const QString hostile = QStringLiteral("'); delete from log_incasari_deb_cred_diversi; --");
    query.updateRow(
        0, {{QStringLiteral("moneda"), hostile}, {QStringLiteral("suma_incasata"), 12.75}});
    EXPECT_EQ(server(QStringLiteral("select moneda || '|' || suma_incasata from "
                                    "log_incasari_deb_cred_diversi where nr_ch_inc = 'R1'")),
              hostile + QStringLiteral("|12.75"));
    EXPECT_EQ(server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi")),
              QStringLiteral("4"));
    // The written values also land in the query's local row, so they read back without a refresh.
    EXPECT_EQ(query.value(0, QStringLiteral("moneda")).asString(), hostile);
    EXPECT_EQ(query.value(0, QStringLiteral("suma_incasata")).asFloat(), 12.75);
}

TEST_F(RowWriterTest, ChangingTheKeyItselfFindsTheRowByItsOldKey) {
    // Row 0 is located by the key it was read with, R1, while that key column itself is being set.
    // Afterwards the local row holds R1-bis, which the second update must use to find it.
    query.updateRow(0, {{QStringLiteral("nr_ch_inc"), QStringLiteral("R1-bis")}});
    EXPECT_EQ(server(QStringLiteral(
                  "select count(*) from log_incasari_deb_cred_diversi where nr_ch_inc = 'R1-bis'")),
              QStringLiteral("1"));
    // The new key is the one the next write uses.
    query.updateRow(0, {{QStringLiteral("moneda"), QStringLiteral("USD")}});
    EXPECT_EQ(server(QStringLiteral(
                  "select moneda from log_incasari_deb_cred_diversi where nr_ch_inc = 'R1-bis'")),
              QStringLiteral("USD"));
}

TEST_F(RowWriterTest, ANullKeyIsFoundAsNull) {
    // Row 3's number is null. An equality test would match nothing, so the write reaches the row
    // only if the null is matched as null.
    query.updateRow(3, {{QStringLiteral("moneda"), QStringLiteral("EUR")}});
    EXPECT_EQ(server(QStringLiteral(
                  "select moneda from log_incasari_deb_cred_diversi where nr_ch_inc is null")),
              QStringLiteral("EUR"));
}

// Two rows share the key (date and number): each write reaches the row as it was read, and only it.
TEST_F(RowWriterTest, RowsSharingTheKeyAreEachReachedAsRead) {
    // Rows 1 and 2 share date and number. Each write must reach only its own row as it was read,
    // so the 20 row gets USD and the 21 row gets the note.
    query.updateRow(1, {{QStringLiteral("moneda"), QStringLiteral("USD")}});
    query.updateRow(2, {{QStringLiteral("err_ins_zuv"), QStringLiteral("Copie.")}});
    EXPECT_EQ(server(QStringLiteral("select string_agg(suma_incasata || ':' || moneda || ':' || "
                                    "coalesce(err_ins_zuv, '-'), ',' order by suma_incasata) from "
                                    "log_incasari_deb_cred_diversi where nr_ch_inc = 'R2'")),
              QStringLiteral("20:USD:-,21:EUR:Copie."));
    // Deleting index 2 removes only the 21 row on the server, and the local result shrinks from 4
    // to 3 rows.
    query.deleteRow(2);
    EXPECT_EQ(server(QStringLiteral("select string_agg(suma_incasata::text, ',') from "
                                    "log_incasari_deb_cred_diversi where nr_ch_inc = 'R2'")),
              QStringLiteral("20"));
    EXPECT_EQ(query.recordCount(), 3);
}

// Two rows alike in every field: one of them is written, once.
TEST_F(RowWriterTest, OfTwoRowsAlikeInEverythingOneIsWritten) {
    // Makes both R2 rows equal in every column, data_log included, then rereads so the local rows
    // match. Deleting one must remove exactly one of them, not both.
    scratch.run(QStringLiteral("update log_incasari_deb_cred_diversi set suma_incasata = 20, "
                               "moneda = 'RON', data_log = '2026-03-02 10:00' where nr_ch_inc = "
                               "'R2'"));
    query.refresh();
    query.deleteRow(1);
    EXPECT_EQ(server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi where "
                                    "nr_ch_inc = 'R2'")),
              QStringLiteral("1"));
}

// A row changed or deleted since it was read is not written: nothing changes, and the message
// says why.
TEST_F(RowWriterTest, ARowChangedSinceItWasReadIsNotWritten) {
    // Changing moneda outside the query makes row 0 differ from how it was read, although its key
    // is unchanged. The message names the key values and the table.
    scratch.run(QStringLiteral(
        "update log_incasari_deb_cred_diversi set moneda = 'EUR' where nr_ch_inc = 'R1'"));
    try {
        query.updateRow(0, {{QStringLiteral("suma_incasata"), 11}});
        FAIL() << "wrote a row changed since it was read";
    } catch (const db::DbError& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Modificarea nu s-a facut: randul cu data_ch_inc = \"2026-03-01\", "
                           "nr_ch_inc = \"R1\" nu mai este in tabela "
                           "log_incasari_deb_cred_diversi asa cum a fost citit (a fost "
                           "schimbat sau sters intre timp). Nimic nu a fost schimbat"));
    }
    // A row deleted since reading is refused the same way. The count is 3 only because of the
    // outside delete. The local row keeps its read amount of 10 after both the failed update and
    // the failed delete.
    scratch.run(QStringLiteral("delete from log_incasari_deb_cred_diversi where nr_ch_inc = 'R1'"));
    EXPECT_THROW(query.deleteRow(0), db::DbError);
    EXPECT_EQ(server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi")),
              QStringLiteral("3"));
    EXPECT_EQ(query.value(0, QStringLiteral("suma_incasata")).asFloat(), 10.0);
}

// Three refusals: a read-only computed field, which has its own message; a field the query does
// not have; and text that is not a number for a Float field. The server row stays RON with 10.
TEST_F(RowWriterTest, ReadOnlyAndUnknownFieldsAreNeverWritten) {
    try {
        query.updateRow(0, {{QStringLiteral("moneda_sus"), QStringLiteral("XXX")}});
        FAIL() << "wrote a read-only field";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'moneda_sus' is read-only."));
    }
    EXPECT_THROW(query.updateRow(0, {{QStringLiteral("order_id"), QStringLiteral("x")}}),
                 db::DbError);
    EXPECT_THROW(query.updateRow(0, {{QStringLiteral("suma_incasata"), QStringLiteral("zece")}}),
                 db::DbError);
    EXPECT_EQ(server(QStringLiteral("select moneda || suma_incasata from "
                                    "log_incasari_deb_cred_diversi where nr_ch_inc = 'R1'")),
              QStringLiteral("RON10"));
}

TEST_F(RowWriterTest, InsertReturnsTheRowWithTheServersDefaults) {
    // The new row is appended at index 4 and made current. data_log was not sent, yet it holds a
    // valid value afterwards, so the local row reflects what the server stored.
    const int row = query.appendRow({{QStringLiteral("data_ch_inc"), QDate(2026, 4, 1)},
                                     {QStringLiteral("nr_ch_inc"), QStringLiteral("R9")},
                                     {QStringLiteral("suma_incasata"), -5.5}});
    EXPECT_EQ(row, 4);
    EXPECT_EQ(query.currentRow(), 4);
    EXPECT_TRUE(query.value(QStringLiteral("data_log")).asDateTime().isValid())
        << "set by the server";
    EXPECT_EQ(query.value(QStringLiteral("suma_incasata")).asFloat(), -5.5);
    EXPECT_TRUE(query.value(QStringLiteral("moneda_sus")).isNull());
    EXPECT_EQ(
        server(QStringLiteral(
            "select suma_incasata from log_incasari_deb_cred_diversi where nr_ch_inc = 'R9'")),
        QStringLiteral("-5.5"));
}

TEST_F(RowWriterTest, DeleteRemovesExactlyOneRow) {
    // Removes R1 only; both the local and the server counts drop from 4 to 3.
    query.deleteRow(0);
    EXPECT_EQ(query.recordCount(), 3);
    EXPECT_EQ(server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi")),
              QStringLiteral("3"));
    EXPECT_EQ(server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi where "
                                    "nr_ch_inc = 'R1'")),
              QStringLiteral("0"));
}

TEST_F(RowWriterTest, WritesLeaveNoSessionBehind) {
    db::ConnectionSettings settings = scratch.settings();
    // A name unique to this run lets pg_stat_activity reveal any session the connection leaves
    // open.
    settings.applicationName = QStringLiteral("row-writer-%1").arg(scratch.name());
    connection.setSettings(settings);
    query.updateRow(0, {{QStringLiteral("moneda"), QStringLiteral("USD")}});
    scratch.run(
        QStringLiteral("delete from log_incasari_deb_cred_diversi where suma_incasata = 20"));
    // The second write fails because its row, the one with amount 20, was deleted. Even after that
    // failure, the connection must be closed and the server must show no session under the name.
    EXPECT_THROW(query.updateRow(1, {{QStringLiteral("moneda"), QStringLiteral("USD")}}),
                 db::DbError)
        << "a row deleted since it was read";
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(
        server(QStringLiteral("select count(*) from pg_stat_activity where application_name = '%1'")
                   .arg(settings.applicationName)),
        QStringLiteral("0"));
}

} // namespace
