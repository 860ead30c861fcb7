-- A company database, as far as wTalvera relies on it: the application users and applications
-- checked at login, the company record, documents, and the receipt log with the two functions
-- that fill it and turn its rows into receipt documents.

-- Application users.
CREATE TABLE emitent (
    emitent varchar(100),
    emitent_corect varchar(100),
    operator_parola varchar(256),
    cod_casier_pos varchar(10),
    banca_eu_default varchar(100),
    cont_banca_eu_default varchar(28),
    casa varchar(50),
    moneda varchar(3),
    magazie_sursa_default varchar(5),
    magazie_dest_default varchar(5),
    functie varchar(30),
    eu_punct_lucru varchar(50),
    com_int varchar(25),
    loc varchar(25),
    nr_obiect varchar(20),
    ci_nume varchar(30),
    ci_serie varchar(3),
    ci_nr varchar(25),
    ci_elib varchar(25),
    cnp varchar(25),
    transport_mijloc varchar(25),
    transport_nr varchar(25),
    em_email_adr varchar(50),
    tel_fix varchar(30),
    tel_mobil varchar(30),
    em_outgoing_email_server varchar(50),
    em_outgoing_email_user varchar(50),
    em_outgoing_email_psw varchar(50),
    lang varchar(15),
    rol_web varchar(25),
    rol_win varchar(25),
    web_theme varchar(25),
    este_emitent boolean,
    este_operator boolean,
    este_comisionar boolean,
    este_sofer boolean,
    da_nu_schimbare_pl boolean,
    da_nu_adaugare_partener boolean,
    da_nu_adaugare_articol boolean,
    da_nu_acces_la_politica_pret boolean,
    da_nu_modif_data_listare boolean,
    da_nu_acces_limita_creditare boolean,
    prez_of_stoc_fact_cl boolean,
    prez_of_stoc_av_exp boolean,
    prez_of_stoc_bte boolean,
    prez_of_stoc_bc boolean,
    pret_fact_cl_cu_tva boolean,
    da_nu_fact_pe_calc boolean,
    da_nu_modif_nr_fact_pe_calc boolean,
    da_nu_fact_autocopy boolean,
    da_nu_aviz_autocopy boolean,
    da_nu_modif_data_livrare boolean,
    da_nu_fact_ci_rosu boolean,
    em_outgoing_email_secure boolean,
    em_outlook boolean,
    discontinued boolean,
    vede_pret_stoc boolean,
    da_nu_generare_op boolean,
    nr_zile_prezentare_doc integer,
    em_outgoing_email_port integer,
    proc_comisionar double precision,
    ci_data_elib date,
    data_ins date,
    data_export timestamp,
    data_import timestamp
);
CREATE INDEX emitent_emitent_idx ON emitent (emitent);

-- Applications enabled for the company; names are matched without regard to case.
CREATE TABLE aplicatie_mob (
    aplicatie_mob varchar(100) NOT NULL,
    obs text,
    activ boolean NOT NULL DEFAULT true
);
CREATE INDEX aplicatie_mob_lower_idx ON aplicatie_mob (lower(aplicatie_mob));

-- Which user may use which application, and with what role.
CREATE TABLE aplicatie_mob_emitent (
    aplicatie_mob varchar(100) NOT NULL,
    emitent varchar(100) NOT NULL,
    rol text
);
CREATE INDEX aplicatie_mob_emitent_idx ON aplicatie_mob_emitent (emitent, lower(aplicatie_mob));

-- The company's own record; one row.
CREATE TABLE eu (
    cod_cci varchar(20),
    atribut_fiscal varchar(3),
    tip_societate varchar(20),
    reg_comert_jud varchar(5),
    reg_comert_nr varchar(7),
    reg_comert_jud_suc varchar(5),
    reg_comert_nr_suc varchar(7),
    cnp_a varchar(13),
    eu varchar(100),
    eu_sediu varchar(30),
    trezoreria varchar(100),
    trezoreria_cont varchar(28),
    tara varchar(3),
    localit varchar(30),
    adresa varchar(100),
    telefon varchar(50),
    fax varchar(50),
    email_adr varchar(50),
    web_adr varchar(50),
    nr_insp_munca varchar(15),
    formula_calcul_co varchar(30),
    formula_calcul_avans_q varchar(30),
    nr_autorizatie_alcool varchar(30),
    metoda_stoc varchar(4),
    tip_contabilitate varchar(20),
    strada varchar(50),
    nr_strada varchar(10),
    bloc varchar(10),
    scara varchar(5),
    etaj varchar(5),
    apt varchar(5),
    sector varchar(1),
    cod_postal_adresa varchar(6),
    sup_eu_denumire varchar(100),
    sup_eu_cui varchar(13),
    eu_cui varchar(13),
    eu_cif varchar(13),
    eu_reprezentant_legal varchar(100),
    cod_caen varchar(6),
    tip_administrare_soc varchar(50),
    capital_social varchar(100),
    casa_asig_sanatate varchar(2),
    nr_licenta_turism varchar(20),
    mod_plata_tva varchar(20),
    gln varchar(13),
    reges_cod_tip_angajator varchar(20),
    reges_cod_forma_organizare varchar(70),
    reges_cod_forma_juridica varchar(48),
    reges_cod_tip_societate varchar(30),
    reges_cod_forma_proprietate varchar(8),
    reges_cod_act_id_pf varchar(25),
    jas_ip text,
    jas_ip_ext text,
    da_nu_modif_ore_prez boolean,
    da_nu_dimin_avans_cu_ret boolean,
    da_nu_scadere_stoc_in_viitor boolean,
    da_nu_impozit_profit boolean,
    da_nu_nevoi_firma boolean,
    da_nu_platitor_tva_in_vama boolean,
    prez_of_stoc_fact_cl boolean,
    da_nu_postcalcul boolean,
    prez_of_stoc_av_exp boolean,
    prez_of_stoc_bte boolean,
    prez_of_stoc_bc boolean,
    pret_fact_cl_cu_tva boolean,
    pret_nir_cu_tva boolean,
    pret_cmd_client_cu_tva boolean,
    da_nu_tva_neexigibil boolean,
    da_nu_list_fact_pr_ctl boolean,
    da_nu_list_fact_neop_stoc boolean,
    da_nu_bon_pe_calc boolean,
    da_nu_cmd_pe_extrasb boolean,
    da_nu_fact_pe_calc boolean,
    da_nu_fact_autocopy boolean,
    da_nu_aviz_autocopy boolean,
    da_nu_nir_in_mag_dest boolean,
    da_nu_politica_pret_punct_lucru boolean,
    da_nu_nota_c_fara_restrictie boolean,
    da_nu_mon_cont_tip_doc boolean,
    da_nu_balanta_pe_obiective boolean,
    da_nu_rezervare_stoc boolean,
    da_nu_contare_avz_c boolean,
    da_nu_contare_nirad boolean,
    da_nu_autoinchidere_cmd_client boolean,
    da_nu_autoinchidere_cmd_furn boolean,
    da_nu_institutie_publica boolean,
    da_nu_balanta_pe_subunitati boolean,
    da_nu_b_casa_stoc boolean,
    da_nu_b_casa_articol boolean,
    da_nu_salarii_in_postcalcul boolean,
    da_nu_turism_in_comision boolean,
    da_nu_confirmare_comanda boolean,
    da_nu_micro_intreprindere boolean,
    da_nu_tva_nededus_cont_separat boolean,
    formula_calcul_penalitati integer,
    rotunjire_avans integer,
    rotunjire_lichidare integer,
    nr_pers_hand_suta_ang double precision,
    proc_avans_co double precision,
    proc_avans double precision,
    proc_diminuare_bugetari double precision,
    proc_impozit_profit double precision,
    proc_deductibilitate double precision,
    norma double precision,
    val_limita_casa_lei double precision,
    proc_penaliz_intirziere double precision,
    cod_forma_proprietate double precision,
    cod_forma_organizare double precision,
    cod_tip_societate double precision,
    cod_siruta double precision,
    reg_comert_data date,
    reg_comert_data_suc date,
    data_incep_activitate date,
    data_gen_fact date,
    data_denominare date,
    data_avans date,
    data_lichidare date
);

-- Documents: invoices (FactCI issued to customers, FactCE received from suppliers) and receipt
-- documents (Ch_INC for money received, Ch_PL for money paid). A receipt document points at the
-- invoice it pays, and keeps the receipt number of the log row it was made from.
CREATE TABLE doc (
    id bigserial PRIMARY KEY,
    data_doc date NOT NULL,
    tip_doc varchar(7) NOT NULL,
    nr_doc varchar(15) NOT NULL,
    val_mon double precision NOT NULL DEFAULT 0,
    moneda varchar(3),
    partener varchar(100),
    emitent varchar(100),
    doc_platit_id bigint REFERENCES doc (id),
    nr_ch_inc_log text,
    data_ins timestamp NOT NULL DEFAULT now()
);
-- The invoices of a number, latest first per type: the invoice a receipt pays, with what the
-- receipt log shows of it and what the intake checks a receipt against, and the balance view's
-- own row of it, all read from the index alone and from the same pages.
CREATE INDEX doc_invoice_nr_idx ON doc (nr_doc, tip_doc, data_doc DESC) INCLUDE (id, val_mon, partener, moneda)
    WHERE tip_doc IN ('FactCI', 'FactCE');
-- A document by date, type and number: a log row's receipt document.
CREATE INDEX doc_data_tip_nr_idx ON doc (data_doc, tip_doc, nr_doc) INCLUDE (id, val_mon, moneda);
-- One receipt document per date, type and number, whatever two sessions do at once: the receipt
-- log finds a receipt's document by these three alone. Numbers that differ only in letter case
-- are one receipt's, so they are one document's too.
CREATE UNIQUE INDEX doc_receipt_uq ON doc (data_doc, tip_doc, lower(nr_doc)) WHERE tip_doc IN ('Ch_INC', 'Ch_PL');
CREATE INDEX doc_platit_idx ON doc (doc_platit_id) WHERE doc_platit_id IS NOT NULL;

-- What is still to be received (or paid) on each invoice: its value less the receipt documents
-- that pay it, with their sign and in the invoice's direction. An issued invoice (FactCI) is paid
-- by receipts (Ch_INC, positive) and refunded by payments (Ch_PL, negative); a received one
-- (FactCE) the other way round. Summed in exact decimals and rounded to the cent, so that a paid
-- invoice shows 0, not what binary fractions leave over; an invoice nothing pays shows its value,
-- without the decimal arithmetic.
CREATE VIEW view_doc_com_rest_curent AS
SELECT f.id,
       f.data_doc,
       f.tip_doc,
       f.nr_doc,
       f.val_mon,
       CASE WHEN paying.total IS NULL THEN f.val_mon
            ELSE round(f.val_mon::numeric - CASE WHEN f.tip_doc = 'FactCE' THEN -1 ELSE 1 END * paying.total,
                       2)::double precision
       END AS rest_mon_com
FROM doc f
CROSS JOIN LATERAL (SELECT sum(p.val_mon::numeric) AS total
                    FROM doc p
                    WHERE p.doc_platit_id = f.id
                      AND p.tip_doc IN ('Ch_INC', 'Ch_PL')) paying
WHERE f.tip_doc IN ('FactCI', 'FactCE');

-- Text as a person sees it: without the white space at either end that a cell can carry unseen
-- (the no-break space and the other Unicode spaces, and the zero-width characters, included).
-- Nearly every text begins and ends with a visible ASCII character, and is then left as it is:
-- trimming with the whole list costs several times as much.
CREATE FUNCTION zuv_trim(p text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE
    WHEN ascii(p) BETWEEN 33 AND 126 AND ascii(right(p, 1)) BETWEEN 33 AND 126 THEN p
    ELSE btrim(p, E' \t\n\r\f\v\u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a\u200b\u2028\u2029\u202f\u205f\u3000\ufeff')
END;

-- A receipt number as a person reads it: trimmed, without the characters that show nothing (the
-- zero-width ones, the soft hyphen), and with each run of spaces of any kind inside (the no-break
-- space included) one plain space. "CH 001" and the same with a no-break space or two spaces read
-- the same on screen, as "CH001" and "CH\u200b001" with a zero-width space do: one number each.
-- Numbers are recorded so. Nearly all are plain ASCII with single spaces, and need only their
-- edge spaces taken off.
CREATE FUNCTION zuv_receipt_text(p text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE
    WHEN p !~ '[^ -~]|  ' THEN btrim(p, ' ')
    ELSE btrim(regexp_replace(
                   regexp_replace(p, E'[\u00ad\u180e\u200b\u200c\u200d\u2060\ufeff]', '', 'g'),
                   E'[ \t\n\v\f\r\u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+', ' ', 'g'), ' ')
END;

-- A receipt number as receipts are told apart: as a person reads it, without regard to letter
-- case. "D1", "d1" and "D1 " are one receipt.
CREATE FUNCTION zuv_receipt_key(p text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN lower(zuv_receipt_text(p));

-- The number of a receipt's document: the last 15 characters of its receipt number as a person
-- reads it.
CREATE FUNCTION zuv_receipt_doc_nr(p text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN right(zuv_receipt_text(p), 15);

-- The receipt document type a signed amount takes, as the receipt log joins it (NULL falls to
-- payments).
CREATE FUNCTION zuv_receipt_doc_type(amount double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN amount >= 0 THEN 'Ch_INC' ELSE 'Ch_PL' END;

-- Receipts and payments taken in from workbooks, one row per workbook row. The receipt date and
-- number identify a receipt; a repeated one is recorded all the same, with the problem noted in
-- err_ins_zuv, so the table has no unique key.
CREATE TABLE log_incasari_deb_cred_diversi (
    data_log timestamp NOT NULL DEFAULT now(),
    data_ch_inc date,
    nr_ch_inc text,
    order_id text,
    suma_incasata double precision,
    moneda text,
    partener_ch_inc text,
    cont_sintetic text,
    cont_analitic text,
    debitor_creditor text,
    nr_fact_zuv text,
    nume_fisier text,
    err_ins_zuv text
);
-- The receipts of a date whose document numbers could meet: the same receipt again (its key's
-- last 15 characters), or another whose document would carry the same number. Short whatever the
-- receipt number's length, so that no number is too long to be recorded.
CREATE INDEX log_incasari_data_nr15_idx ON log_incasari_deb_cred_diversi
    (data_ch_inc, lower(zuv_receipt_doc_nr(nr_ch_inc)));
-- The receipts without problems of an invoice number, which may still be waiting for their
-- documents: what an intake counts as paid already before it weighs a new receipt of it.
CREATE INDEX log_incasari_fact_idx ON log_incasari_deb_cred_diversi (nr_fact_zuv) WHERE err_ins_zuv IS NULL;
-- The rows recorded since a moment: the client reads back what its intake recorded among them,
-- whatever the size of the log.
CREATE INDEX log_incasari_data_log_idx ON log_incasari_deb_cred_diversi (data_log);

-- Every intake writes this row once, so that under an isolation level that keeps one snapshot for
-- the whole transaction, an intake that another one overtook fails instead of missing its rows.
CREATE TABLE log_incasari_deb_cred_diversi_preluari (
    nr_preluari bigint NOT NULL
);
INSERT INTO log_incasari_deb_cred_diversi_preluari VALUES (0);

-- The limits of what is taken in: a receipt number longer than any a receipts workbook holds, an
-- amount beyond any invoice's, more decimals than money has.
CREATE FUNCTION zuv_max_receipt_nr_length() RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN 100;
CREATE FUNCTION zuv_max_amount() RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN 999999999999.99;

-- What is wrong with an amount read, or NULL: beyond any invoice, or finer than money.
CREATE FUNCTION zuv_amount_value_problem(amount numeric, shown text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE
    WHEN amount IS NULL THEN 'Lipseste suma incasata.'
    WHEN abs(amount) > zuv_max_amount()
        THEN format('Suma incasata "%s" depaseste %s.', shown, replace(zuv_max_amount()::text, '.', ','))
    WHEN amount <> round(amount, 2) THEN format('Suma incasata "%s" are mai mult de doua zecimale.', shown)
END;

-- What is wrong with a receipt number (trimmed), or NULL.
CREATE FUNCTION zuv_receipt_nr_problem(nr text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE
    WHEN coalesce(nr, '') = '' THEN 'Lipseste numarul incasarii.'
    WHEN length(nr) > zuv_max_receipt_nr_length()
        THEN format('Numarul incasarii are %s de caractere; cel mult %s sunt primite.',
                    length(nr), zuv_max_receipt_nr_length())
END;

-- What is wrong with a currency (trimmed; shown as it was written), or NULL: a receipt document
-- holds three characters, and a receipt without a currency cannot be told from one in another.
CREATE FUNCTION zuv_currency_problem(currency text, shown text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE
    WHEN coalesce(currency, '') = '' THEN 'Lipseste moneda incasarii.'
    WHEN length(currency) > 3 THEN format('Moneda "%s" are mai mult de 3 caractere.', shown)
END;

-- A receipt in one currency does not pay an invoice in another one to one: what is wrong, or NULL.
-- Letter case and the edge spaces of the invoice's currency aside.
CREATE FUNCTION zuv_invoice_currency_problem(currency text, invoice_currency text, invoice_type text,
                                             invoice_nr text, invoice_date date) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE
    WHEN lower(currency) IS DISTINCT FROM lower(zuv_trim(invoice_currency)) THEN
        format('Moneda incasarii (%s) nu este moneda facturii %s %s din %s (%s).', currency, invoice_type,
               invoice_nr, to_char(invoice_date, 'DD.MM.YYYY'), coalesce(nullif(zuv_trim(invoice_currency), ''), 'fara moneda'))
END;

-- A receipt of nothing pays nothing; a zero in the workbook is a cell left unfilled more often.
CREATE FUNCTION zuv_zero_amount_problem() RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN 'Suma incasata este 0.';

-- What is wrong with a receipt's date, or NULL: a receipt is not dated after the day it is taken
-- in or generated, nor before 1900; such a date is a typing error (2204 for 2024).
CREATE FUNCTION zuv_receipt_date_problem(d date) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE
    WHEN d > current_date THEN format('Data incasarii %s este dupa ziua de azi.', to_char(d, 'DD.MM.YYYY'))
    WHEN d < date '1900-01-01' THEN format('Data incasarii %s este inainte de 1900.', to_char(d, 'DD.MM.YYYY'))
END;

-- What is wrong with what a receipt leaves on its invoice, or NULL: a rest beyond zero (paid more
-- than the invoice asks) or beyond the invoice's value (refunded more than was paid). It may be
-- right (an advance, a repayment), so it is noted for the accountant to confirm, by clearing the
-- note, or to correct.
CREATE FUNCTION zuv_invoice_rest_problem(invoice_type text, invoice_nr text, invoice_date date,
                                         invoice_value double precision, rest numeric) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE
    WHEN rest NOT BETWEEN least(0, invoice_value::numeric) AND greatest(0, invoice_value::numeric) THEN
        format('Incasarea ar duce restul facturii %s %s din %s la %s (valoarea facturii %s); daca plata este corecta, '
               'stergeti aceasta nota si importati incasarea.',
               invoice_type, invoice_nr, to_char(invoice_date, 'DD.MM.YYYY'), replace(trim_scale(round(rest, 2))::text, '.', ','),
               replace(trim_scale(invoice_value::numeric)::text, '.', ','))
END;

-- The invoice of a number and type that a receipt pays when the number has several: the
-- latest-dated; with whether another one has its date, and, when `partners_differ`, the names of
-- the partners when they are more than one (names that differ only in letter case or edge spaces
-- are one partner's).
CREATE TYPE zuv_invoice AS (id bigint, val_mon double precision, moneda varchar(3), data_doc date,
                            tie boolean, partners text);
CREATE FUNCTION zuv_latest_invoice(nr text, tip text, partners_differ boolean) RETURNS zuv_invoice
LANGUAGE sql STABLE PARALLEL SAFE
RETURN (
    SELECT ROW(t.id, t.val_mon, t.moneda, t.data_doc,
               EXISTS (SELECT FROM doc d
                       WHERE d.nr_doc = nr AND d.tip_doc = tip AND d.tip_doc IN ('FactCI', 'FactCE')
                         AND d.data_doc = t.data_doc AND d.id <> t.id),
               CASE WHEN partners_differ THEN (
                   SELECT CASE WHEN count(DISTINCT lower(zuv_trim(coalesce(d.partener, '')))) > 1
                               THEN string_agg(DISTINCT zuv_trim(coalesce(d.partener, '')), ', ') END
                   FROM doc d
                   WHERE d.nr_doc = nr AND d.tip_doc = tip AND d.tip_doc IN ('FactCI', 'FactCE')) END)::zuv_invoice
    FROM (SELECT d.id, d.val_mon, d.moneda, d.data_doc
          FROM doc d
          WHERE d.nr_doc = nr AND d.tip_doc = tip AND d.tip_doc IN ('FactCI', 'FactCE')
          ORDER BY d.data_doc DESC, d.id DESC
          LIMIT 1) t);

-- Records a workbook's rows in the receipt log. The argument is a JSON array with one object per
-- row (keys dataDoc, nrDoc, orderId, sumaIncasata, moneda, partenerDoc, contSintetic,
-- contAnalitic, debCred, nrFactZuv, numeFisier). Anything that is not such an array is refused
-- whole; a row with problems is recorded with them in err_ins_zuv, and with no amount when its
-- amount is one of them. Receipt numbers are recorded as a person reads them (zuv_receipt_text),
-- invoice numbers and currencies trimmed. Besides what a row can be told of by itself, a row is
-- noted when it is a copy of a receipt already taken in, when its document's number would be
-- another receipt's, when its currency is not its invoice's, when its invoice cannot be told
-- (two types, two partners, two of the latest date), and when it would take its invoice beyond
-- zero or beyond its value. One call is one transaction. Returns the number of rows recorded.
CREATE FUNCTION o_incasari_deb_cred_diversi_log_ins(pjsonincasdebcred text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    payload json;
    detail text;
    not_object bigint;
    recorded integer;
BEGIN
    BEGIN
        payload := pjsonincasdebcred::json;
    EXCEPTION WHEN invalid_text_representation OR untranslatable_character THEN
        GET STACKED DIAGNOSTICS detail = PG_EXCEPTION_DETAIL;
        RAISE EXCEPTION 'Datele primite nu sunt JSON valid: %', SQLERRM || coalesce(' (' || nullif(detail, '') || ')', '');
    END;
    IF payload IS NULL OR json_typeof(payload) <> 'array' THEN
        RAISE EXCEPTION 'Datele primite trebuie sa fie o lista JSON de incasari.';
    END IF;

    -- Intakes run one at a time, so that the check for receipts already in the log cannot miss a
    -- row that a concurrent intake is recording. Under read committed each statement below sees
    -- what the intake before committed; under an isolation level that keeps the transaction's
    -- first snapshot, writing the shared row fails if another intake committed since.
    PERFORM pg_advisory_xact_lock(hashtext('o_incasari_deb_cred_diversi_log_ins'));
    BEGIN
        UPDATE log_incasari_deb_cred_diversi_preluari SET nr_preluari = nr_preluari + 1;
    EXCEPTION WHEN serialization_failure THEN
        RAISE EXCEPTION 'O alta preluare de incasari s-a incheiat in timp ce aceasta astepta; nimic nu a fost inregistrat. Reluati preluarea.';
    END;

    -- One statement over all the rows. Each stage ends in OFFSET 0 so that what it works out is
    -- worked out once a row, not again wherever a later stage uses it. The elements are read one
    -- at a time: json_to_recordset would keep a table of keys for every element until the end,
    -- several times the payload.
    BEGIN
        WITH
        parsed AS (
            SELECT e.ordinality AS pos, r."dataDoc" AS raw_date, r."nrDoc" AS raw_nr, r."orderId" AS order_id,
                   r."sumaIncasata" AS raw_amount, r.moneda AS raw_currency, r."partenerDoc" AS partener,
                   r."contSintetic" AS cont_sintetic, r."contAnalitic" AS cont_analitic, r."debCred" AS deb_cred,
                   r."numeFisier" AS fisier,
                   zuv_trim(r."dataDoc") AS date_t, zuv_receipt_text(r."nrDoc") AS nr, zuv_trim(r."sumaIncasata") AS amount_t,
                   zuv_trim(r.moneda) AS currency, zuv_trim(r."nrFactZuv") AS fact
            FROM json_array_elements(payload) WITH ORDINALITY AS e
            CROSS JOIN LATERAL json_to_record(e.value) AS r(
                "dataDoc" text, "nrDoc" text, "orderId" text, "sumaIncasata" text, moneda text, "partenerDoc" text,
                "contSintetic" text, "contAnalitic" text, "debCred" text, "nrFactZuv" text, "numeFisier" text)
            OFFSET 0
        ),
        -- Dates are day.month.year, optionally with a time of day, or ISO year-month-day; amounts
        -- an optional sign, digits, ',' or '.' as the decimal separator, an optional exponent,
        -- read exactly so that their decimals can be counted. The shapes nearly every row has
        -- (dd.mm.yyyy; digits with at most a minus sign and a separator) are told without a
        -- regular expression, which costs several times as much.
        shaped AS (
            SELECT p.*, translate(p.date_t, '0123456789', '') AS date_shape,
                   translate(p.amount_t, '0123456789', '') AS amount_shape
            FROM parsed p
            OFFSET 0
        ),
        read AS (
            SELECT p.*,
                   CASE WHEN length(p.date_t) = 10 AND p.date_shape = '..' AND substr(p.date_t, 3, 1) = '.'
                             AND substr(p.date_t, 6, 1) = '.'
                            THEN ARRAY[substr(p.date_t, 7, 4)::integer, substr(p.date_t, 4, 2)::integer,
                                       substr(p.date_t, 1, 2)::integer]
                        WHEN p.date_t ~ '^[0-9]{1,2}\.[0-9]{1,2}\.[0-9]{4}([ \t]+[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?)?$'
                            THEN ARRAY[left(split_part(p.date_t, '.', 3), 4)::integer, split_part(p.date_t, '.', 2)::integer,
                                       split_part(p.date_t, '.', 1)::integer]
                        WHEN p.date_t ~ '^[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}([ T][0-9]{1,2}:[0-9]{2}(:[0-9]{2}(\.[0-9]+)?)?)?$'
                            THEN ARRAY[split_part(p.date_t, '-', 1)::integer, split_part(p.date_t, '-', 2)::integer,
                                       left(split_part(p.date_t, '-', 3), 2)::integer]
                   END AS ymd,
                   CASE WHEN length(p.amount_shape) < length(p.amount_t)
                             AND (p.amount_shape IN ('', ',', '.') OR (p.amount_shape IN ('-', '-,', '-.') AND left(p.amount_t, 1) = '-'))
                            THEN replace(p.amount_t, ',', '.')::numeric
                        WHEN p.amount_t ~* '^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)(e[+-]?[0-9]{1,4})?$'
                            THEN replace(p.amount_t, ',', '.')::numeric
                   END AS v_amount,
                   inv.n AS inv_n, inv.two_types AS inv_two_types, inv.tip AS inv_tip, inv.id AS inv_id,
                   inv.val_mon AS inv_val, inv.moneda AS inv_cur, inv.data_doc AS inv_date,
                   CASE WHEN inv.n > 1 AND NOT inv.two_types THEN zuv_latest_invoice(p.fact, inv.tip, inv.partners_differ) END AS latest
            FROM shaped p
            -- The invoices of the number, told whole by one look at the invoice index when there
            -- is one (nearly always); the rest are looked at again.
            CROSS JOIN LATERAL (
                SELECT count(*) AS n, min(d.tip_doc) <> max(d.tip_doc) AS two_types, max(d.tip_doc) AS tip,
                       min(coalesce(d.partener, '')) <> max(coalesce(d.partener, '')) AS partners_differ,
                       max(d.id) AS id, max(d.val_mon) AS val_mon, max(d.moneda) AS moneda, max(d.data_doc) AS data_doc
                FROM doc d
                WHERE d.nr_doc = p.fact AND d.tip_doc IN ('FactCI', 'FactCE')
            ) inv
            OFFSET 0
        ),
        -- What each row can be told of by itself, and the invoice it pays: the only invoice of its
        -- number, or the latest-dated when they are all of one type and one partner.
        checked AS (
            SELECT r.*,
                   CASE WHEN r.ymd[1] BETWEEN 1 AND 9999 AND r.ymd[2] BETWEEN 1 AND 12 AND r.ymd[3] >= 1
                             AND r.ymd[3] <= CASE WHEN r.ymd[2] IN (4, 6, 9, 11) THEN 30
                                                  WHEN r.ymd[2] <> 2 THEN 31
                                                  WHEN r.ymd[1] % 4 = 0 AND (r.ymd[1] % 100 <> 0 OR r.ymd[1] % 400 = 0) THEN 29
                                                  ELSE 28 END
                            THEN make_date(r.ymd[1], r.ymd[2], r.ymd[3])
                   END AS v_date,
                   CASE WHEN coalesce(r.amount_t, '') = '' THEN 'Lipseste suma incasata.'
                        WHEN r.v_amount IS NULL THEN format('Suma incasata "%s" nu poate fi citita.', r.raw_amount)
                        -- A single separator followed by exactly three digits after one to three
                        -- others may separate thousands as well as decimals: never guessed.
                        WHEN length(r.amount_t) BETWEEN 5 AND 8 AND substr(r.amount_t, length(r.amount_t) - 3, 1) IN (',', '.')
                             AND r.amount_t ~ '^[+-]?[1-9][0-9]{0,2}[.,][0-9]{3}$'
                            THEN format('Suma incasata "%s" poate insemna %s sau %s; scrieti-o fara separator de mii sau cu doua zecimale.',
                                        r.raw_amount, regexp_replace(r.amount_t, '[.,]', ''),
                                        replace(trim_scale(r.v_amount)::text, '.', ','))
                        ELSE zuv_amount_value_problem(r.v_amount, r.raw_amount)
                   END AS amount_problem,
                   r.inv_tip AS invoice_type,
                   CASE WHEN r.inv_n = 0 THEN format('Factura "%s" nu exista in ZUV.', coalesce(r.fact, ''))
                        WHEN r.inv_two_types THEN
                            format('Factura "%s" exista si ca FactCI, si ca FactCE; nu se stie pe care o plateste incasarea.', r.fact)
                        WHEN (r.latest).partners IS NOT NULL THEN
                            format('Factura "%s" exista ca %s la mai multi parteneri (%s); nu se stie pe care o plateste incasarea.',
                                   r.fact, r.inv_tip, (r.latest).partners)
                        WHEN (r.latest).tie THEN
                            format('Factura "%s" exista de mai multe ori ca %s din %s; nu se stie pe care o plateste incasarea.',
                                   r.fact, r.inv_tip, to_char((r.latest).data_doc, 'DD.MM.YYYY'))
                   END AS invoice_problem,
                   CASE WHEN r.inv_n = 1 THEN r.inv_id ELSE (r.latest).id END AS invoice_id,
                   CASE WHEN r.inv_n = 1 THEN r.inv_val ELSE (r.latest).val_mon END AS invoice_value,
                   CASE WHEN r.inv_n = 1 THEN r.inv_cur ELSE (r.latest).moneda END AS invoice_currency,
                   CASE WHEN r.inv_n = 1 THEN r.inv_date ELSE (r.latest).data_doc END AS invoice_date
            FROM read r
            OFFSET 0
        ),
        judged AS (
            SELECT c.pos, c.v_date, c.nr, c.order_id, c.currency, c.partener, c.cont_sintetic, c.cont_analitic,
                   c.deb_cred, c.fact, c.fisier,
                   lower(c.nr) AS nr_key,
                   right(c.nr, 15) AS doc_nr,
                   CASE WHEN c.amount_problem IS NULL THEN c.v_amount END AS amount,
                   zuv_receipt_doc_type(CASE WHEN c.amount_problem IS NULL THEN c.v_amount END::double precision) AS doc_type,
                   c.invoice_id, c.invoice_type, c.invoice_value, c.invoice_date,
                   array_remove(ARRAY[
                       CASE WHEN c.v_date IS NULL THEN
                           CASE WHEN coalesce(c.date_t, '') = '' THEN 'Lipseste data incasarii.'
                                ELSE format('Data incasarii "%s" nu poate fi citita.', c.raw_date) END
                       ELSE zuv_receipt_date_problem(c.v_date)
                       END,
                       c.amount_problem,
                       CASE WHEN c.amount_problem IS NULL AND c.v_amount = 0 THEN zuv_zero_amount_problem() END,
                       zuv_receipt_nr_problem(c.nr),
                       zuv_currency_problem(c.currency, c.raw_currency),
                       c.invoice_problem,
                       CASE WHEN c.invoice_problem IS NULL AND length(c.currency) BETWEEN 1 AND 3
                                 AND c.currency IS DISTINCT FROM c.invoice_currency THEN
                           zuv_invoice_currency_problem(c.currency, c.invoice_currency, c.invoice_type, c.fact,
                                                        c.invoice_date)
                       END], NULL) AS problems
            FROM checked c
            OFFSET 0
        ),
        -- A receipt taken in before, or earlier in this workbook, without problems of its own, is
        -- the receipt; a later copy is noted. Another receipt of the same date and type whose
        -- document would carry the same number (the last 15 characters of both numbers) that was
        -- there first keeps the number; this one is noted. Only rows without problems are weighed.
        -- The log rarely holds such a receipt, so what it holds is only asked when it does.
        met AS (
            SELECT j.*,
                   j.problems = '{}' AND EXISTS (
                       SELECT FROM log_incasari_deb_cred_diversi l
                       WHERE l.data_ch_inc = j.v_date
                         AND lower(zuv_receipt_doc_nr(l.nr_ch_inc)) = lower(j.doc_nr)
                         AND coalesce(l.err_ins_zuv, '') = '') AS in_log
            FROM judged j
            OFFSET 0
        ),
        copies AS (
            SELECT m.*,
                   m.problems = '{}' AND
                       CASE WHEN m.in_log THEN EXISTS (
                           SELECT FROM log_incasari_deb_cred_diversi l
                           WHERE l.data_ch_inc = m.v_date
                             AND lower(zuv_receipt_doc_nr(l.nr_ch_inc)) = lower(m.doc_nr)
                             AND coalesce(l.err_ins_zuv, '') = ''
                             AND zuv_receipt_key(l.nr_ch_inc) = m.nr_key) ELSE false END AS copy_log,
                   m.problems = '{}' AND count(*) FILTER (WHERE m.problems = '{}') OVER (
                       PARTITION BY m.v_date, m.nr_key ORDER BY m.pos
                       ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) > 0 AS copy_file,
                   -- The receipt's first row in the workbook, which a later copy there names.
                   first_value(m.pos) OVER (PARTITION BY m.v_date, m.nr_key, m.problems = '{}'
                                            ORDER BY m.pos) AS first_pos,
                   first_value(m.nr) OVER (PARTITION BY m.v_date, m.nr_key, m.problems = '{}'
                                           ORDER BY m.pos) AS first_nr,
                   CASE WHEN m.in_log THEN (
                       SELECT zuv_trim(l.nr_ch_inc)
                       FROM log_incasari_deb_cred_diversi l
                       WHERE l.data_ch_inc = m.v_date
                         AND lower(zuv_receipt_doc_nr(l.nr_ch_inc)) = lower(m.doc_nr)
                         AND coalesce(l.err_ins_zuv, '') = ''
                         AND zuv_receipt_key(l.nr_ch_inc) <> m.nr_key
                         AND zuv_receipt_doc_type(l.suma_incasata) = m.doc_type
                       ORDER BY l.data_log
                       LIMIT 1) END AS log_taken_by
            FROM met m
        ),
        copied AS (
            SELECT c.*, c.copy_log OR c.copy_file AS copy FROM copies c
        ),
        collisions AS (
            SELECT k.*,
                   CASE WHEN k.problems = '{}' AND NOT k.copy THEN coalesce(
                       k.log_taken_by,
                       first_value(k.nr) OVER (PARTITION BY k.v_date, k.doc_type, lower(k.doc_nr), k.problems = '{}' AND NOT k.copy
                                               ORDER BY k.pos))
                   END AS taken_by
            FROM copied k
        ),
        -- What each receipt would leave on its invoice: the invoice's value less, in its direction,
        -- the documents that pay it already, the receipts of the log without problems still
        -- waiting for theirs, and those of this workbook up to this one. Only receipts that are
        -- otherwise without problems count, and are weighed.
        settled AS (
            SELECT w.*,
                   CASE WHEN w.clean THEN
                       w.invoice_value::numeric - CASE WHEN w.invoice_type = 'FactCE' THEN -1 ELSE 1 END * (
                           sum(w.amount) FILTER (WHERE w.clean) OVER (PARTITION BY w.invoice_id ORDER BY w.pos
                                                                      ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)
                           + coalesce((SELECT sum(u.amount)
                                       FROM (SELECT p.val_mon::numeric AS amount
                                             FROM doc p
                                             WHERE p.doc_platit_id = w.invoice_id AND p.tip_doc IN ('Ch_INC', 'Ch_PL')
                                             UNION ALL
                                             SELECT l.suma_incasata::numeric
                                             FROM log_incasari_deb_cred_diversi l
                                             WHERE l.nr_fact_zuv = w.fact AND l.err_ins_zuv IS NULL
                                               AND NOT EXISTS (
                                                   SELECT FROM doc d
                                                   WHERE d.data_doc = l.data_ch_inc
                                                     AND d.tip_doc = zuv_receipt_doc_type(l.suma_incasata)
                                                     AND d.tip_doc IN ('Ch_INC', 'Ch_PL')
                                                     AND lower(d.nr_doc) = lower(zuv_receipt_doc_nr(l.nr_ch_inc)))) u), 0))
                   END AS rest_after
            FROM (SELECT k.*, k.problems = '{}' AND NOT k.copy AND (k.taken_by IS NULL OR lower(k.taken_by) = k.nr_key) AS clean
                  FROM collisions k) w
        )
        INSERT INTO log_incasari_deb_cred_diversi (
            data_log, data_ch_inc, nr_ch_inc, order_id, suma_incasata, moneda, partener_ch_inc,
            cont_sintetic, cont_analitic, debitor_creditor, nr_fact_zuv, nume_fisier, err_ins_zuv)
        SELECT now(), c.v_date, c.nr, c.order_id, c.amount::double precision, c.currency, c.partener,
               c.cont_sintetic, c.cont_analitic, c.deb_cred, c.fact, c.fisier,
               nullif(array_to_string(c.problems
                   || CASE WHEN c.copy_log THEN format('Incasarea din %s cu numarul %s exista deja in log.',
                                                       to_char(c.v_date, 'DD.MM.YYYY'), c.nr)
                           WHEN c.copy THEN format('Incasarea din %s cu numarul %s apare mai devreme in acelasi fisier (randul %s, cu numarul %s).',
                                                   to_char(c.v_date, 'DD.MM.YYYY'), c.nr, c.first_pos + 1, c.first_nr) END
                   || CASE WHEN lower(c.taken_by) <> c.nr_key THEN
                          format('Incasarea din %s cu numarul %s ar primi acelasi numar de document (%s %s) ca incasarea %s.',
                                 to_char(c.v_date, 'DD.MM.YYYY'), c.nr, c.doc_type, c.doc_nr, c.taken_by) END
                   || zuv_invoice_rest_problem(c.invoice_type, c.fact, c.invoice_date, c.invoice_value, c.rest_after),
                   ' '), '')
        FROM settled c
        ORDER BY c.pos;
        GET DIAGNOSTICS recorded = ROW_COUNT;
    EXCEPTION
        WHEN invalid_parameter_value THEN
            SELECT min(e.ordinality) INTO not_object
            FROM json_array_elements(payload) WITH ORDINALITY AS e
            WHERE json_typeof(e.value) <> 'object';
            IF not_object IS NULL THEN
                RAISE;
            END IF;
            RAISE EXCEPTION 'Elementul % al listei nu este un obiect JSON.', not_object;
        WHEN untranslatable_character THEN
            GET STACKED DIAGNOSTICS detail = PG_EXCEPTION_DETAIL;
            RAISE EXCEPTION 'Datele primite nu sunt JSON valid: %', SQLERRM || coalesce(' (' || nullif(detail, '') || ')', '');
    END;
    RETURN recorded;
END;
$$;

-- Creates the receipt document for the logged receipt with this date and number, issued by
-- pemitent: Ch_INC for an amount >= 0, Ch_PL otherwise, numbered with the receipt number's last
-- 15 characters, paying the latest-dated FactCI/FactCE invoice of the logged invoice number.
-- Raises an error when there is no such log row, when it has problems noted or has since been
-- edited into one of the problems an intake notes, when its document exists already (whatever
-- the letter case of its number), when another receipt's document holds its number or would, or
-- when it is a later copy of another receipt of the log. Returns the new document's id.
CREATE FUNCTION o_generare_incasare_deb_cred_diversi(pemitent text, pdatachinc date, pnrchinc text)
RETURNS bigint
LANGUAGE plpgsql AS $$
DECLARE
    r log_incasari_deb_cred_diversi%ROWTYPE;
    v_receipt text;
    v_problem text;
    v_tip varchar(7);
    v_nr varchar(15);
    v_other_nr text;
    v_existing doc%ROWTYPE;
    v_fact doc%ROWTYPE;
    v_other doc%ROWTYPE;
    v_partners_differ boolean;
    v_tie boolean;
    v_id bigint;
BEGIN
    IF pdatachinc IS NULL OR coalesce(zuv_trim(pnrchinc), '') = '' THEN
        RAISE EXCEPTION 'Data si numarul incasarii sunt obligatorii.';
    END IF;
    v_receipt := format('Incasarea din %s cu numarul %s', to_char(pdatachinc, 'DD.MM.YYYY'), pnrchinc);
    -- The same receipt, or two receipts whose documents would share a number, generated by two
    -- sessions at once: the second waits, then finds the document. The key is the date as a
    -- number and the document number, whatever the session's date style.
    PERFORM pg_advisory_xact_lock(hashtext('o_generare_incasare_deb_cred_diversi'),
                                  hashtext(to_char(pdatachinc, 'YYYYMMDD') || '|' || lower(zuv_receipt_doc_nr(pnrchinc))));

    -- Of rows logged twice, the one without problems is the receipt.
    SELECT * INTO r
    FROM log_incasari_deb_cred_diversi l
    WHERE l.data_ch_inc = pdatachinc AND l.nr_ch_inc = pnrchinc
    ORDER BY coalesce(l.err_ins_zuv, '') <> '', l.data_log
    LIMIT 1;
    IF NOT FOUND THEN
        RAISE EXCEPTION '% nu exista in log.', v_receipt;
    END IF;
    IF coalesce(r.err_ins_zuv, '') <> '' THEN
        RAISE EXCEPTION '% are probleme si nu poate fi importata: %', v_receipt, r.err_ins_zuv;
    END IF;
    -- A row edited in the log after its intake is checked again as the intake would.
    v_problem := coalesce(zuv_receipt_nr_problem(zuv_receipt_text(r.nr_ch_inc)),
                          zuv_receipt_date_problem(r.data_ch_inc),
                          zuv_amount_value_problem(r.suma_incasata::numeric, r.suma_incasata::text),
                          CASE WHEN r.suma_incasata = 0 THEN zuv_zero_amount_problem() END,
                          zuv_currency_problem(zuv_trim(r.moneda), r.moneda));
    IF v_problem IS NOT NULL THEN
        RAISE EXCEPTION '% nu poate fi importata: %', v_receipt, v_problem;
    END IF;

    v_tip := zuv_receipt_doc_type(r.suma_incasata);
    v_nr := zuv_receipt_doc_nr(r.nr_ch_inc);
    SELECT * INTO v_existing
    FROM doc d
    WHERE d.data_doc = r.data_ch_inc AND d.tip_doc = v_tip AND d.tip_doc IN ('Ch_INC', 'Ch_PL')
      AND lower(d.nr_doc) = lower(v_nr);
    IF FOUND THEN
        IF v_existing.nr_ch_inc_log IS NULL OR zuv_receipt_key(v_existing.nr_ch_inc_log) = zuv_receipt_key(r.nr_ch_inc) THEN
            RAISE EXCEPTION '% este deja importata (documentul % %).', v_receipt, v_tip, v_existing.nr_doc;
        END IF;
        RAISE EXCEPTION '% nu poate fi importata: documentul % % din % este al incasarii %, care are aceleasi ultime 15 caractere.',
            v_receipt, v_tip, v_existing.nr_doc, to_char(pdatachinc, 'DD.MM.YYYY'), v_existing.nr_ch_inc_log;
    END IF;

    -- As the intake judged it, for a row whose note was cleared or whose number was edited since:
    -- an earlier receipt of the log without problems is the receipt, or keeps its document's
    -- number.
    SELECT l.nr_ch_inc INTO v_other_nr
    FROM log_incasari_deb_cred_diversi l
    WHERE l.data_ch_inc = r.data_ch_inc
      AND lower(zuv_receipt_doc_nr(l.nr_ch_inc)) = lower(v_nr)
      AND coalesce(l.err_ins_zuv, '') = ''
      AND l.nr_ch_inc IS DISTINCT FROM r.nr_ch_inc
      AND (zuv_receipt_key(l.nr_ch_inc) = zuv_receipt_key(r.nr_ch_inc) OR zuv_receipt_doc_type(l.suma_incasata) = v_tip)
      AND l.data_log <= r.data_log
    ORDER BY l.data_log
    LIMIT 1;
    IF FOUND AND zuv_receipt_key(v_other_nr) = zuv_receipt_key(r.nr_ch_inc) THEN
        RAISE EXCEPTION '% nu poate fi importata: este o copie a incasarii % din log.', v_receipt, v_other_nr;
    ELSIF FOUND THEN
        RAISE EXCEPTION '% nu poate fi importata: ar primi acelasi numar de document (% %) ca incasarea %.',
            v_receipt, v_tip, v_nr, v_other_nr;
    END IF;

    SELECT * INTO v_fact
    FROM doc d
    WHERE d.nr_doc = zuv_trim(r.nr_fact_zuv) AND d.tip_doc = 'FactCI'
    ORDER BY d.data_doc DESC, d.id DESC
    LIMIT 1;
    SELECT * INTO v_other
    FROM doc d
    WHERE d.nr_doc = zuv_trim(r.nr_fact_zuv) AND d.tip_doc = 'FactCE'
    ORDER BY d.data_doc DESC, d.id DESC
    LIMIT 1;
    IF v_fact.id IS NOT NULL AND v_other.id IS NOT NULL THEN
        RAISE EXCEPTION '% nu poate fi importata: factura "%" este ambigua (FactCI % din % si FactCE % din %).',
            v_receipt, r.nr_fact_zuv, v_fact.nr_doc, to_char(v_fact.data_doc, 'DD.MM.YYYY'),
            v_other.nr_doc, to_char(v_other.data_doc, 'DD.MM.YYYY');
    END IF;
    IF v_fact.id IS NULL THEN
        v_fact := v_other;
    END IF;
    IF v_fact.id IS NULL THEN
        RAISE EXCEPTION '% nu poate fi importata: factura "%" nu exista in ZUV.', v_receipt, coalesce(r.nr_fact_zuv, '');
    END IF;
    -- The invoices of one number and type are one partner's, and one of them is the latest, or
    -- which one is paid cannot be told; checked here too, for invoices added since the intake.
    SELECT min(lower(zuv_trim(coalesce(d.partener, '')))) <> max(lower(zuv_trim(coalesce(d.partener, '')))),
           count(*) FILTER (WHERE d.data_doc = v_fact.data_doc) > 1
    INTO v_partners_differ, v_tie
    FROM doc d
    WHERE d.nr_doc = v_fact.nr_doc AND d.tip_doc = v_fact.tip_doc AND d.tip_doc IN ('FactCI', 'FactCE');
    IF v_partners_differ THEN
        RAISE EXCEPTION '% nu poate fi importata: factura "%" exista ca % la mai multi parteneri (%).',
            v_receipt, v_fact.nr_doc, v_fact.tip_doc,
            (zuv_latest_invoice(v_fact.nr_doc, v_fact.tip_doc, true)).partners;
    END IF;
    IF v_tie THEN
        RAISE EXCEPTION '% nu poate fi importata: factura "%" exista de mai multe ori ca % din %.',
            v_receipt, v_fact.nr_doc, v_fact.tip_doc, to_char(v_fact.data_doc, 'DD.MM.YYYY');
    END IF;
    v_problem := zuv_invoice_currency_problem(zuv_trim(r.moneda), v_fact.moneda, v_fact.tip_doc, v_fact.nr_doc,
                                              v_fact.data_doc);
    IF v_problem IS NOT NULL THEN
        RAISE EXCEPTION '% nu poate fi importata: %', v_receipt, v_problem;
    END IF;

    BEGIN
        INSERT INTO doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener, emitent, doc_platit_id, nr_ch_inc_log)
        VALUES (r.data_ch_inc, v_tip, v_nr, r.suma_incasata, zuv_trim(r.moneda),
                left(coalesce(v_fact.partener, r.partener_ch_inc), 100), left(pemitent, 100), v_fact.id,
                zuv_receipt_text(r.nr_ch_inc))
        RETURNING id INTO v_id;
    EXCEPTION WHEN unique_violation THEN
        -- Another session made it meanwhile, under an isolation level that did not let this one see it.
        RAISE EXCEPTION '% este deja importata (documentul % %).', v_receipt, v_tip, v_nr;
    END;
    RETURN v_id;
END;
$$;

-- A receipt's document is made from its log row's date, number, amount, currency and invoice,
-- and the receipt log finds it again by the first three. Once it exists, those cannot change, nor
-- the row be removed: the document would be shown by no row, and generated a second time. The
-- row's other texts stay editable. A noted copy of the receipt beside the row may be corrected or
-- removed. Texts written in are kept as the intake keeps them, and a cleared note is no note.
CREATE FUNCTION zuv_log_row_guard() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_doc doc%ROWTYPE;
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF NEW.nr_ch_inc IS DISTINCT FROM OLD.nr_ch_inc THEN
            NEW.nr_ch_inc := zuv_receipt_text(NEW.nr_ch_inc);
        END IF;
        IF NEW.moneda IS DISTINCT FROM OLD.moneda THEN
            NEW.moneda := zuv_trim(NEW.moneda);
        END IF;
        IF NEW.nr_fact_zuv IS DISTINCT FROM OLD.nr_fact_zuv THEN
            NEW.nr_fact_zuv := zuv_trim(NEW.nr_fact_zuv);
        END IF;
        IF NEW.err_ins_zuv IS DISTINCT FROM OLD.err_ins_zuv AND zuv_trim(NEW.err_ins_zuv) = '' THEN
            NEW.err_ins_zuv := NULL;
        END IF;
        IF NEW.data_ch_inc IS NOT DISTINCT FROM OLD.data_ch_inc AND NEW.nr_ch_inc IS NOT DISTINCT FROM OLD.nr_ch_inc
           AND NEW.suma_incasata IS NOT DISTINCT FROM OLD.suma_incasata AND NEW.moneda IS NOT DISTINCT FROM OLD.moneda
           AND NEW.nr_fact_zuv IS NOT DISTINCT FROM OLD.nr_fact_zuv THEN
            RETURN NEW;
        END IF;
    END IF;

    SELECT d.* INTO v_doc
    FROM doc d
    WHERE d.data_doc = OLD.data_ch_inc
      AND d.tip_doc = zuv_receipt_doc_type(OLD.suma_incasata) AND d.tip_doc IN ('Ch_INC', 'Ch_PL')
      AND lower(d.nr_doc) = lower(zuv_receipt_doc_nr(OLD.nr_ch_inc))
      AND (d.nr_ch_inc_log IS NULL OR zuv_receipt_key(d.nr_ch_inc_log) = zuv_receipt_key(OLD.nr_ch_inc));
    IF FOUND AND (coalesce(OLD.err_ins_zuv, '') = '' OR (
            SELECT count(*)
            FROM log_incasari_deb_cred_diversi l
            WHERE l.data_ch_inc = OLD.data_ch_inc
              AND lower(zuv_receipt_doc_nr(l.nr_ch_inc)) = lower(v_doc.nr_doc)
              AND zuv_receipt_key(l.nr_ch_inc) = zuv_receipt_key(OLD.nr_ch_inc)
              AND zuv_receipt_doc_type(l.suma_incasata) = v_doc.tip_doc) < 2) THEN
        IF TG_OP = 'DELETE' THEN
            RAISE EXCEPTION 'Incasarea din % cu numarul % are documentul % % si nu poate fi stearsa din log.',
                to_char(OLD.data_ch_inc, 'DD.MM.YYYY'), OLD.nr_ch_inc, v_doc.tip_doc, v_doc.nr_doc;
        END IF;
        RAISE EXCEPTION 'Incasarea din % cu numarul % are documentul % %; data, numarul, suma, moneda si factura ei nu mai pot fi schimbate.',
            to_char(OLD.data_ch_inc, 'DD.MM.YYYY'), OLD.nr_ch_inc, v_doc.tip_doc, v_doc.nr_doc;
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END;
$$;
CREATE TRIGGER log_incasari_document_guard
    BEFORE UPDATE OR DELETE ON log_incasari_deb_cred_diversi
    FOR EACH ROW EXECUTE FUNCTION zuv_log_row_guard();
