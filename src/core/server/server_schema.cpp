#include "core/server/server_schema.h"

#include "core/server/published_schema.h"
#include <QRegularExpression>

namespace kvizard {

namespace {

// The roles, where the cluster lacks them: roles belong to the cluster,
// and another database of it may hold a schema of ours already.
const char16_t create_roles[] = uR"sql(
DO $roles$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'kvizard_owner') THEN
        CREATE ROLE kvizard_owner NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'kvizard_student') THEN
        CREATE ROLE kvizard_student NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'kvizard_teacher') THEN
        CREATE ROLE kvizard_teacher NOLOGIN;
    END IF;
END
$roles$)sql";

// A student's machine sends a record at a time: a short statement, and a
// classroom's connections at most. Role settings hold for a session of
// the role itself; the submitting function sets its own time-out for the
// logins that are members.
const char16_t student_limits[] = uR"sql(ALTER ROLE kvizard_student CONNECTION LIMIT 200)sql";
const char16_t student_timeout[] = uR"sql(ALTER ROLE kvizard_student SET statement_timeout = '10s')sql";

// Everything of the schema belongs to kvizard_owner, which logs in as no
// one: the submitting function runs with its rights, and its default
// privileges keep EXECUTE of every later function from PUBLIC (a default
// that a schema's own defaults cannot take away).
const char16_t create_schema[] = uR"sql(CREATE SCHEMA kvizard AUTHORIZATION kvizard_owner)sql";
const char16_t schema_private[] = uR"sql(REVOKE ALL ON SCHEMA kvizard FROM PUBLIC)sql";
const char16_t schema_usage[] = uR"sql(GRANT USAGE ON SCHEMA kvizard TO kvizard_student, kvizard_teacher)sql";
const char16_t default_no_execute[] =
    uR"sql(ALTER DEFAULT PRIVILEGES FOR ROLE kvizard_owner REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC)sql";
const char16_t default_no_tables[] =
    uR"sql(ALTER DEFAULT PRIVILEGES FOR ROLE kvizard_owner IN SCHEMA kvizard REVOKE ALL ON TABLES FROM PUBLIC)sql";
const char16_t as_owner[] = uR"sql(SET LOCAL ROLE kvizard_owner)sql";

const char16_t create_version[] = uR"sql(
CREATE TABLE kvizard.schema_version (
    single boolean PRIMARY KEY DEFAULT true CHECK (single),
    version integer NOT NULL
))sql";
const char16_t first_version[] = uR"sql(INSERT INTO kvizard.schema_version (version) VALUES (0))sql";

const char16_t create_grants[] = uR"sql(
CREATE TABLE kvizard.class_grants (
    login name NOT NULL,
    class_name text NOT NULL CHECK (char_length(class_name) BETWEEN 1 AND 100),
    granted timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (login, class_name)
))sql";

// A record as the answer record file holds it, whole, and beside it the
// fields that the teacher's queries select and sort by.
const char16_t create_attempts[] = uR"sql(
CREATE TABLE kvizard.attempts (
    attempt_id text NOT NULL,
    save integer NOT NULL,
    class_name text NOT NULL,
    state text NOT NULL,
    saved timestamptz NOT NULL,
    name text NOT NULL,
    points bigint NOT NULL,
    maximum bigint NOT NULL,
    rating double precision NOT NULL,
    grade text NOT NULL,
    bank_sha256 text NOT NULL,
    log_line text NOT NULL,
    record jsonb NOT NULL,
    received timestamptz NOT NULL DEFAULT now(),
    sender name NOT NULL DEFAULT session_user,
    PRIMARY KEY (attempt_id, save)
))sql";
const char16_t attempts_by_class[] = uR"sql(CREATE INDEX attempts_by_class ON kvizard.attempts (class_name, saved))sql";

const char16_t create_banks[] = uR"sql(
CREATE TABLE kvizard.published_banks (
    sha256 text PRIMARY KEY CHECK (sha256 ~ '^[0-9a-f]{64}$'),
    questions jsonb NOT NULL,
    published timestamptz NOT NULL DEFAULT now(),
    publisher name NOT NULL DEFAULT session_user
))sql";

// A teacher reads the attempts of the classes granted to the login, and
// those grants alone.
const char16_t grants_secured[] = uR"sql(ALTER TABLE kvizard.class_grants ENABLE ROW LEVEL SECURITY)sql";
const char16_t attempts_secured[] = uR"sql(ALTER TABLE kvizard.attempts ENABLE ROW LEVEL SECURITY)sql";
const char16_t own_grants[] = uR"sql(
CREATE POLICY own_grants ON kvizard.class_grants FOR SELECT TO kvizard_teacher
    USING (login = session_user))sql";
const char16_t granted_classes[] = uR"sql(
CREATE POLICY granted_classes ON kvizard.attempts FOR SELECT TO kvizard_teacher
    USING (class_name IN (SELECT g.class_name FROM kvizard.class_grants g WHERE g.login = session_user)))sql";
const char16_t teacher_reads[] =
    uR"sql(GRANT SELECT ON kvizard.class_grants, kvizard.attempts, kvizard.published_banks TO kvizard_teacher)sql";
const char16_t teacher_publishes[] = uR"sql(GRANT INSERT ON kvizard.published_banks TO kvizard_teacher)sql";

// A refusal of a submitted record: SQLSTATE KV001, with the reason.
const char16_t create_refuse[] = uR"sql(
CREATE FUNCTION kvizard.refuse(field text, reason text) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $fn$
BEGIN
    IF field IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'KV001', MESSAGE = reason;
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'KV001', MESSAGE = format('поле «%s»: %s', field, reason);
END
$fn$)sql";

const char16_t create_text_field[] = uR"sql(
CREATE FUNCTION kvizard.text_field(item jsonb, key text, label text, longest integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $fn$
BEGIN
    IF NOT item ? key THEN
        PERFORM kvizard.refuse(label, 'нет поля');
    END IF;
    IF jsonb_typeof(item -> key) <> 'string' THEN
        PERFORM kvizard.refuse(label, 'ожидался текст');
    END IF;
    IF char_length(item ->> key) > longest THEN
        PERFORM kvizard.refuse(label, format('длиннее %s знаков', longest));
    END IF;
    RETURN item ->> key;
END
$fn$)sql";

const char16_t create_integer_field[] = uR"sql(
CREATE FUNCTION kvizard.integer_field(item jsonb, key text, label text, lowest numeric, highest numeric)
RETURNS bigint
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    value numeric;
BEGIN
    IF NOT item ? key THEN
        PERFORM kvizard.refuse(label, 'нет поля');
    END IF;
    IF jsonb_typeof(item -> key) <> 'number' THEN
        PERFORM kvizard.refuse(label, 'ожидалось число');
    END IF;
    value := (item ->> key)::numeric;
    IF value <> trunc(value) THEN
        PERFORM kvizard.refuse(label, 'ожидалось целое число');
    END IF;
    IF value < lowest OR value > highest THEN
        PERFORM kvizard.refuse(label, format('ожидалось число от %s до %s', lowest, highest));
    END IF;
    RETURN value::bigint;
END
$fn$)sql";

// The submitting function: the one thing a student's login may do. It
// checks every field of the record before it writes anything, and writes
// with one statement, so that a refusal leaves nothing behind.
const char16_t create_submit[] = uR"sql(
CREATE OR REPLACE FUNCTION kvizard.submit_attempt(record_text text, class_text text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
SET statement_timeout = '10s'
AS $fn$
DECLARE
    rec jsonb;
    question jsonb;
    label text;
    key text;
    record_format bigint;
    attempt text;
    record_state text;
    record_save bigint;
    saved_text text;
    saved_at timestamptz;
    record_points bigint;
    record_maximum bigint;
    record_rating double precision;
    offered_count integer;
    position integer := 0;
    chosen bigint;
    earned bigint;
    worth bigint;
    earned_sum bigint := 0;
    old_record jsonb;
    old_class text;
BEGIN
    IF record_text IS NULL THEN
        PERFORM kvizard.refuse(NULL, 'запись не передана');
    END IF;
    IF octet_length(record_text) > 1048576 THEN
        PERFORM kvizard.refuse(NULL, 'запись длиннее 1 МиБ');
    END IF;
    BEGIN
        rec := record_text::jsonb;
    EXCEPTION WHEN others THEN
        PERFORM kvizard.refuse(NULL, 'запись не читается как JSON');
    END;
    IF jsonb_typeof(rec) <> 'object' THEN
        PERFORM kvizard.refuse(NULL, 'запись — не объект JSON');
    END IF;
    FOR key IN SELECT jsonb_object_keys(rec) LOOP
        IF key NOT IN ('format', 'program', 'attempt', 'state', 'save', 'saved', 'log_line', 'name',
                       'default_name', 'bank', 'bank_sha256', 'time_limit', 'minutes_used', 'points',
                       'maximum', 'rating', 'rating_text', 'grade', 'questions') THEN
            PERFORM kvizard.refuse(left(key, 100), 'неизвестное поле');
        END IF;
    END LOOP;

    IF class_text IS NULL OR class_text = '' THEN
        PERFORM kvizard.refuse(NULL, 'класс не указан');
    END IF;
    IF char_length(class_text) > 100 THEN
        PERFORM kvizard.refuse(NULL, 'название класса длиннее 100 знаков');
    END IF;

    record_format := kvizard.integer_field(rec, 'format', 'format', 2, 2);
    PERFORM kvizard.text_field(rec, 'program', 'program', 64);
    attempt := kvizard.text_field(rec, 'attempt', 'attempt', 32);
    IF attempt !~ '^[0-9a-f]{32}$' THEN
        PERFORM kvizard.refuse('attempt', 'ожидались 32 строчные шестнадцатеричные цифры');
    END IF;
    record_state := kvizard.text_field(rec, 'state', 'state', 8);
    IF record_state NOT IN ('finished', 'saved') THEN
        PERFORM kvizard.refuse('state', 'ожидалось «finished» или «saved»');
    END IF;
    record_save := kvizard.integer_field(rec, 'save', 'save', 0, 2147483647);
    IF (record_state = 'finished') <> (record_save = 0) THEN
        PERFORM kvizard.refuse('save', '0 только в записи завершённого теста (state «finished»)');
    END IF;
    saved_text := kvizard.text_field(rec, 'saved', 'saved', 25);
    IF saved_text !~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)$' THEN
        PERFORM kvizard.refuse('saved', 'ожидалось время ISO 8601 со смещением');
    END IF;
    BEGIN
        saved_at := saved_text::timestamptz;
    EXCEPTION WHEN others THEN
        PERFORM kvizard.refuse('saved', 'такого времени нет');
    END;
    IF kvizard.text_field(rec, 'log_line', 'log_line', 4000) = '' AND record_state = 'saved' THEN
        PERFORM kvizard.refuse('log_line', 'пустая строка в записи сохранения');
    END IF;
    PERFORM kvizard.text_field(rec, 'name', 'name', 200);
    PERFORM kvizard.text_field(rec, 'default_name', 'default_name', 200);
    PERFORM kvizard.text_field(rec, 'bank', 'bank', 4096);
    IF kvizard.text_field(rec, 'bank_sha256', 'bank_sha256', 64) !~ '^([0-9a-f]{64})?$' THEN
        PERFORM kvizard.refuse('bank_sha256', 'ожидались 64 строчные шестнадцатеричные цифры');
    END IF;
    PERFORM kvizard.integer_field(rec, 'time_limit', 'time_limit', 0, 100000);
    PERFORM kvizard.integer_field(rec, 'minutes_used', 'minutes_used', 0, 100000);
    record_points := kvizard.integer_field(rec, 'points', 'points', -9007199254740992, 9007199254740992);
    record_maximum := kvizard.integer_field(rec, 'maximum', 'maximum', 0, 9007199254740992);
    IF record_points > record_maximum THEN
        PERFORM kvizard.refuse('points', 'больше наибольшего возможного (maximum)');
    END IF;
    IF NOT rec ? 'rating' THEN
        PERFORM kvizard.refuse('rating', 'нет поля');
    END IF;
    IF jsonb_typeof(rec -> 'rating') <> 'number' THEN
        PERFORM kvizard.refuse('rating', 'ожидалось число');
    END IF;
    IF (rec ->> 'rating')::numeric NOT BETWEEN -100000 AND 100 THEN
        PERFORM kvizard.refuse('rating', 'ожидалось число не больше 100');
    END IF;
    record_rating := (rec ->> 'rating')::double precision;
    PERFORM kvizard.text_field(rec, 'rating_text', 'rating_text', 32);
    PERFORM kvizard.text_field(rec, 'grade', 'grade', 100);

    IF NOT rec ? 'questions' THEN
        PERFORM kvizard.refuse('questions', 'нет поля');
    END IF;
    IF jsonb_typeof(rec -> 'questions') <> 'array' THEN
        PERFORM kvizard.refuse('questions', 'ожидался список');
    END IF;
    IF jsonb_array_length(rec -> 'questions') > 1000 THEN
        PERFORM kvizard.refuse('questions', 'больше 1000 вопросов');
    END IF;
    FOR question IN SELECT jsonb_array_elements(rec -> 'questions') LOOP
        position := position + 1;
        label := format('questions[%s]', position);
        IF jsonb_typeof(question) <> 'object' THEN
            PERFORM kvizard.refuse(label, 'ожидался объект');
        END IF;
        FOR key IN SELECT jsonb_object_keys(question) LOOP
            IF key NOT IN ('number', 'line', 'identity', 'offered', 'chosen', 'earned') THEN
                PERFORM kvizard.refuse(label || '.' || left(key, 100), 'неизвестное поле');
            END IF;
        END LOOP;
        PERFORM kvizard.integer_field(question, 'number', label || '.number', 0, 2147483647);
        PERFORM kvizard.integer_field(question, 'line', label || '.line', 0, 9007199254740992);
        IF kvizard.text_field(question, 'identity', label || '.identity', 64) !~ '^[0-9a-f]{64}$' THEN
            PERFORM kvizard.refuse(label || '.identity', 'ожидались 64 строчные шестнадцатеричные цифры');
        END IF;
        IF NOT question ? 'offered' THEN
            PERFORM kvizard.refuse(label || '.offered', 'нет поля');
        END IF;
        IF jsonb_typeof(question -> 'offered') <> 'array' THEN
            PERFORM kvizard.refuse(label || '.offered', 'ожидался список');
        END IF;
        offered_count := jsonb_array_length(question -> 'offered');
        IF offered_count < 1 OR offered_count > 99 THEN
            PERFORM kvizard.refuse(label || '.offered', 'ожидалось от 1 до 99 ответов');
        END IF;
        FOR i IN 0 .. offered_count - 1 LOOP
            PERFORM kvizard.integer_field(jsonb_build_object('p', question -> 'offered' -> i), 'p',
                                          format('%s.offered[%s]', label, i + 1), -32768, 32767);
        END LOOP;
        chosen := kvizard.integer_field(question, 'chosen', label || '.chosen', 0, offered_count);
        earned := kvizard.integer_field(question, 'earned', label || '.earned', -2147483648, 2147483647);
        @RESCORE_QUESTION@
    END LOOP;
    @RESCORE_ATTEMPT@

    IF NOT EXISTS (SELECT FROM kvizard.class_grants g WHERE g.class_name = class_text) THEN
        PERFORM kvizard.refuse(NULL, format('класс «%s» не выдан ни одному учителю (kvizard --server-grant)',
                                            class_text));
    END IF;

    INSERT INTO kvizard.attempts (attempt_id, save, class_name, state, saved, name, points, maximum, rating,
                                  grade, bank_sha256, log_line, record)
    VALUES (attempt, record_save, class_text, record_state, saved_at, rec ->> 'name', record_points,
            record_maximum, record_rating, rec ->> 'grade', rec ->> 'bank_sha256', rec ->> 'log_line', rec)
    ON CONFLICT (attempt_id, save) DO NOTHING;
    IF FOUND THEN
        RETURN 'stored';
    END IF;
    SELECT a.record, a.class_name INTO old_record, old_class
        FROM kvizard.attempts a WHERE a.attempt_id = attempt AND a.save = record_save;
    IF old_record = rec AND old_class = class_text THEN
        RETURN 'already stored';
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'KV002', MESSAGE = 'запись с этим номером уже получена с другими данными';
END
$fn$)sql";

// From version 2 the function scores the attempt again from the points
// offered and the answers chosen, as the program scores it.
const char16_t rescore_question[] = uR"sql(
        worth := CASE WHEN chosen = 0 THEN 0 ELSE (question -> 'offered' ->> (chosen::integer - 1))::bigint END;
        IF earned <> worth THEN
            PERFORM kvizard.refuse(label || '.earned', format('ответ %s стоит %s, а не %s', chosen, worth, earned));
        END IF;
        earned_sum := earned_sum + earned;)sql";
const char16_t rescore_attempt[] = uR"sql(
    IF earned_sum <> record_points THEN
        PERFORM kvizard.refuse('points', format('за ответы %s, а не %s', earned_sum, record_points));
    END IF;
    IF abs(record_rating - CASE WHEN record_maximum = 0 THEN 0 ELSE record_points * 100.0 / record_maximum END)
           > 0.001 THEN
        PERFORM kvizard.refuse('rating', format('%s из %s баллов не дают рейтинг %s', record_points,
                                                record_maximum, record_rating));
    END IF;)sql";

const char16_t no_public_execute[] = uR"sql(
REVOKE EXECUTE ON FUNCTION kvizard.refuse(text, text), kvizard.text_field(jsonb, text, text, integer),
    kvizard.integer_field(jsonb, text, text, numeric, numeric), kvizard.submit_attempt(text, text) FROM PUBLIC)sql";
const char16_t student_submits[] =
    uR"sql(GRANT EXECUTE ON FUNCTION kvizard.submit_attempt(text, text) TO kvizard_student)sql";

// From version 5 a statement that adds attempts tells those listening on
// kvizard_attempts that there are new ones, and nothing else: any role may
// listen to any channel, so the teacher's window reads the attempts again
// through its own row-level security. A notice goes at most once a second:
// PostgreSQL commits the transactions that notify one at a time, so a
// notice from every submission held the server to a third of its rate.
// The one row says when the last notice went; a submission within the
// second after it sends none, and the listening window reads once more a
// little later (ServerListener). A clock set back sends one at once
// rather than wait for the old time.
const char16_t create_notify[] = uR"sql(
CREATE TABLE kvizard.attempts_notice (sent timestamptz NOT NULL);
INSERT INTO kvizard.attempts_notice VALUES ('-infinity');
CREATE FUNCTION kvizard.notify_attempts() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
BEGIN
    UPDATE kvizard.attempts_notice SET sent = clock_timestamp()
        WHERE sent < clock_timestamp() - interval '1 second' OR sent > clock_timestamp();
    IF FOUND THEN
        PERFORM pg_notify('kvizard_attempts', '');
    END IF;
    RETURN NULL;
END
$fn$)sql";
const char16_t attempts_notify[] = uR"sql(
CREATE TRIGGER attempts_notify AFTER INSERT ON kvizard.attempts
    FOR EACH STATEMENT EXECUTE FUNCTION kvizard.notify_attempts())sql";

const char16_t version_1[] = uR"sql(UPDATE kvizard.schema_version SET version = 1)sql";
const char16_t version_2[] = uR"sql(UPDATE kvizard.schema_version SET version = 2)sql";
const char16_t version_3[] = uR"sql(UPDATE kvizard.schema_version SET version = 3)sql";
const char16_t version_5[] = uR"sql(UPDATE kvizard.schema_version SET version = 5)sql";

// From version 3 the fields and the questions are checked and rescored
// first all at once, without a call of a checking function for each field,
// which took most of a submission's time. This only tells whether every
// field and question is whole, each of its conditions a subset of what the
// checks one at a time refuse; where one is not, those run as before and
// refuse with their reason. For the fields, each cast stands behind a CASE
// that has seen the type, since SQL evaluates AND and OR in no fixed order.
// A hexadecimal identity is its length and no other character: a bounded
// repetition such as [0-9a-f]{64} makes PostgreSQL's regular expressions
// slow, a tenth of a submission.
const char16_t fields_at_once[] = uR"sql(
    fields_whole := CASE
        WHEN (rec - ARRAY['format', 'program', 'attempt', 'state', 'save', 'saved', 'log_line', 'name',
                          'default_name', 'bank', 'bank_sha256', 'time_limit', 'minutes_used', 'points',
                          'maximum', 'rating', 'rating_text', 'grade', 'questions']) <> '{}'::jsonb THEN false
        WHEN class_text IS NULL OR class_text = '' OR char_length(class_text) > 100 THEN false
        WHEN NOT (@WHOLE(rec -> 'format', 2, 2)@) THEN false
        WHEN NOT (@TEXT('program', 64)@) THEN false
        WHEN NOT (@TEXT('attempt', 32)@) THEN false
        WHEN char_length(rec ->> 'attempt') <> 32 OR (rec ->> 'attempt') ~ '[^0-9a-f]' THEN false
        WHEN NOT (@TEXT('state', 8)@) THEN false
        WHEN (rec ->> 'state') NOT IN ('finished', 'saved') THEN false
        WHEN NOT (@WHOLE(rec -> 'save', 0, 2147483647)@) THEN false
        WHEN ((rec ->> 'state') = 'finished') <> ((rec ->> 'save')::numeric = 0) THEN false
        WHEN NOT (@TEXT('saved', 25)@) THEN false
        WHEN (rec ->> 'saved') !~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)$' THEN false
        WHEN NOT (@TEXT('log_line', 4000)@) THEN false
        WHEN (rec ->> 'log_line') = '' AND (rec ->> 'state') = 'saved' THEN false
        WHEN NOT (@TEXT('name', 200)@ AND @TEXT('default_name', 200)@ AND @TEXT('bank', 4096)@) THEN false
        WHEN NOT (@TEXT('bank_sha256', 64)@) THEN false
        WHEN char_length(rec ->> 'bank_sha256') NOT IN (0, 64) OR (rec ->> 'bank_sha256') ~ '[^0-9a-f]' THEN false
        WHEN NOT (@WHOLE(rec -> 'time_limit', 0, 100000)@ AND @WHOLE(rec -> 'minutes_used', 0, 100000)@) THEN false
        WHEN NOT (@WHOLE(rec -> 'points', -9007199254740992, 9007199254740992)@) THEN false
        WHEN NOT (@WHOLE(rec -> 'maximum', 0, 9007199254740992)@) THEN false
        WHEN (rec ->> 'points')::numeric > (rec ->> 'maximum')::numeric THEN false
        WHEN jsonb_typeof(rec -> 'rating') IS DISTINCT FROM 'number' THEN false
        WHEN (rec ->> 'rating')::numeric NOT BETWEEN -100000 AND 100 THEN false
        WHEN NOT (@TEXT('rating_text', 32)@ AND @TEXT('grade', 100)@) THEN false
        WHEN jsonb_typeof(rec -> 'questions') IS DISTINCT FROM 'array' THEN false
        ELSE jsonb_array_length(rec -> 'questions') <= 1000
    END;
    IF fields_whole THEN
        record_format := (rec ->> 'format')::numeric::bigint;
        attempt := rec ->> 'attempt';
        record_state := rec ->> 'state';
        record_save := (rec ->> 'save')::numeric::bigint;
        saved_text := rec ->> 'saved';
        BEGIN
            saved_at := saved_text::timestamptz;
        EXCEPTION WHEN others THEN
            PERFORM kvizard.refuse('saved', 'такого времени нет');
        END;
        record_points := (rec ->> 'points')::numeric::bigint;
        record_maximum := (rec ->> 'maximum')::numeric::bigint;
        record_rating := (rec ->> 'rating')::double precision;
    ELSE
)sql";

// The questions go through jsonb_to_recordset into columns whose types
// are the fields' ranges, in one call: a cast that fails (a fraction, a
// number out of range, an object for a number) throws, and the block
// takes it for a question that is not whole. A typed column takes "5" for
// 5, though, so the text of the questions tells the types: with every key
// present, a whole question has 14 quotation marks (its six keys and the
// identity, which is hexadecimal), and '"identity": "' once. Another
// string or key adds at least two marks, and a key that ends in
// '"identity"' with a string adds five for its one '"identity": "' (in the
// text a mark inside a string is escaped), where an identity that is not
// a string takes away two and one: the counts cannot both come out even.
// This was 4 times as fast as a CASE of jsonb operators for each question.
const char16_t questions_at_once[] = uR"sql(
    BEGIN
        SELECT coalesce(bool_and(coalesce(q.number >= 0 AND q.line BETWEEN 0 AND 9007199254740992
                                              AND char_length(q.identity) = 64 AND q.identity !~ '[^0-9a-f]'
                                              AND array_ndims(q.offered) = 1
                                              AND cardinality(q.offered) BETWEEN 1 AND 99
                                              AND array_position(q.offered, NULL) IS NULL
                                              AND q.chosen BETWEEN 0 AND cardinality(q.offered)
                                              AND q.earned = CASE WHEN q.chosen = 0 THEN 0
                                                  ELSE q.offered[q.chosen] END,
                                          false)),
                        true),
               sum(q.earned), count(*)
            INTO questions_whole, earned_sum, question_count
            FROM jsonb_to_recordset(rec -> 'questions')
                AS q(number integer, line bigint, identity text, offered smallint[], chosen integer, earned integer);
        IF questions_whole THEN
            questions_text := (rec -> 'questions')::text;
            questions_whole :=
                octet_length(questions_text) - octet_length(replace(questions_text, '"', '')) = 14 * question_count
                AND octet_length(questions_text) - octet_length(replace(questions_text, '"identity": "', ''))
                    = 13 * question_count;
        END IF;
    EXCEPTION WHEN others THEN
        questions_whole := false;
    END;
    earned_sum := coalesce(earned_sum, 0);
    IF NOT questions_whole THEN
        earned_sum := 0;
)sql";

QString text(const char16_t *sql)
{
    return QString::fromUtf16(sql).trimmed();
}

// The submitting function of a version: 1 checks the fields, 2 rescores
// too. Replacing it keeps its owner and its privileges.
QString submit_function(int version)
{
    QString sql = text(create_submit);
    sql.replace(QStringLiteral("@RESCORE_QUESTION@"), version >= 2 ? text(rescore_question) : QString());
    sql.replace(QStringLiteral("@RESCORE_ATTEMPT@"), version >= 2 ? text(rescore_attempt) : QString());
    if (version >= 3) {
        sql.replace(
            QStringLiteral("    earned_sum bigint := 0;\n"),
            QStringLiteral("    earned_sum bigint := 0;\n    fields_whole boolean;\n    questions_whole boolean;\n"
                           "    question_count bigint;\n    questions_text text;\n"));
        // The checks one at a time run only where the query found a field
        // or a question that is not whole.
        const QString fields = QStringLiteral("    FOR key IN SELECT jsonb_object_keys(rec) LOOP");
        const QString questions =
            QStringLiteral("    FOR question IN SELECT jsonb_array_elements(rec -> 'questions') LOOP");
        const QString loop_end = QStringLiteral("    END LOOP;\n");
        const qsizetype questions_end =
            sql.indexOf(loop_end, sql.indexOf(QStringLiteral("earned_sum := earned_sum + earned;"))) + loop_end.size();
        sql.insert(questions_end, QStringLiteral("    END IF;\n"));
        sql.insert(sql.indexOf(questions),
                   QStringLiteral("    END IF;\n") + QString::fromUtf16(questions_at_once).mid(1));
        sql.insert(sql.indexOf(fields), QString::fromUtf16(fields_at_once).mid(1));
        // A string of at most n characters, text_field's conditions; a
        // whole number in [lowest, highest], integer_field's.
        const QRegularExpression text_field(QStringLiteral("@TEXT\\(('[a-z_0-9]+'), ([0-9]+)\\)@"));
        sql.replace(text_field,
                    QStringLiteral("CASE WHEN jsonb_typeof(rec -> \\1) = 'string' THEN "
                                   "char_length(rec ->> \\1) <= \\2 ELSE false END"));
        const QRegularExpression whole(QStringLiteral("@WHOLE\\(([^@]*), ([^,@]*), ([^,@]*)\\)@"));
        sql.replace(whole,
                    QStringLiteral("CASE WHEN jsonb_typeof(\\1) = 'number' THEN (\\1)::numeric = trunc((\\1)::numeric) "
                                   "AND (\\1)::numeric BETWEEN \\2 AND \\3 ELSE false END"));
    }
    return sql;
}

} // namespace

QString server_schema_exists()
{
    return QStringLiteral("SELECT to_regclass('kvizard.schema_version') IS NOT NULL");
}

QString server_version_query()
{
    // FOR UPDATE: two upgrades at once wait for each other.
    return QStringLiteral("SELECT version FROM kvizard.schema_version FOR UPDATE");
}

QStringList server_upgrade(int from, int to)
{
    QStringList statements;
    if (from < 1 && to >= 1) {
        for (const char16_t *sql : {create_roles,      student_limits,    student_timeout,    create_schema,
                                    schema_private,    schema_usage,      default_no_execute, default_no_tables,
                                    as_owner,          create_version,    first_version,      create_grants,
                                    create_attempts,   attempts_by_class, create_banks,       grants_secured,
                                    attempts_secured,  own_grants,        granted_classes,    teacher_reads,
                                    teacher_publishes, create_refuse,     create_text_field,  create_integer_field})
            statements << text(sql);
        statements << submit_function(1);
        for (const char16_t *sql : {no_public_execute, student_submits, version_1})
            statements << text(sql);
    }
    if (from < 2 && to >= 2) {
        if (from >= 1)
            statements << text(as_owner);
        statements << submit_function(2) << text(version_2);
    }
    if (from < 3 && to >= 3) {
        if (from >= 1)
            statements << text(as_owner);
        statements << submit_function(3) << text(version_3);
    }
    if (from < 4 && to >= 4)
        statements << publishing_upgrade();
    if (from < 5 && to >= 5) {
        statements << text(as_owner);
        for (const char16_t *sql : {create_notify, attempts_notify, version_5})
            statements << text(sql);
    }
    return statements;
}

QString server_grant_statement()
{
    return QStringLiteral("INSERT INTO kvizard.class_grants (login, class_name) VALUES (?, ?) "
                          "ON CONFLICT DO NOTHING");
}

QString server_login_query()
{
    return QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ? AND rolcanlogin");
}

QString server_submit_statement()
{
    return QStringLiteral("SELECT kvizard.submit_attempt(?, ?)");
}

QString server_submit_call()
{
    return QStringLiteral("SELECT kvizard.submit_attempt($1, $2)");
}

} // namespace kvizard
