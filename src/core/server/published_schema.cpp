/*
 * Holds the SQL that brings the server's schema to version 4 and the statements that clients send
 * to it. publishing_upgrade() gives the upgrade as a list to be run in order within one
 * transaction. Published banks are split into questions by one function; a trigger then compares
 * each inserted attempt with them and stores the differences. Journal lines and exclusions have
 * tables and functions of their own. Teachers write through functions that run with the owner's
 * rights and know the caller by session_user, and read the tables through row policies based on
 * class grants.
 */
#include "core/server/published_schema.h"

namespace kvizard {

namespace {

// SET LOCAL lasts until the transaction ends, so this statement has to share one transaction with
// the rest. It makes kvizard_owner the owner of everything created after it, and the SECURITY
// DEFINER functions below run with that role's rights.
const char16_t as_owner[] = uR"sql(SET LOCAL ROLE kvizard_owner)sql";

// Each question of a published bank, found by its identity: an attempt's
// positions are looked up here as they arrive.
const char16_t create_questions[] = uR"sql(
CREATE TABLE kvizard.published_questions (
    bank_sha256 text NOT NULL REFERENCES kvizard.published_banks (sha256),
    number integer NOT NULL CHECK (number >= 1),
    identity text NOT NULL CHECK (identity ~ '^[0-9a-f]{64}$'),
    offered smallint[] NOT NULL,
    PRIMARY KEY (bank_sha256, number)
))sql";
// The primary key begins with bank_sha256 and does not serve a search by identity alone. The index
// is not unique, since several published versions of a bank may hold the same question.
const char16_t questions_by_identity[] =
    uR"sql(CREATE INDEX published_questions_by_identity ON kvizard.published_questions (identity))sql";

// A bank goes in through the function alone, which checks what it is
// given: a teacher's login could otherwise store any points under any
// SHA-256.
const char16_t teacher_inserts_no_bank[] = uR"sql(REVOKE INSERT ON kvizard.published_banks FROM kvizard_teacher)sql";

// The size is tested before the text is parsed, and every field before anything is stored; the
// steps after a check count on kvizard.refuse() not returning. DO NOTHING leaves FOUND false for a
// known SHA-256: an equal list then answers 'already stored', a different one raises KV002. The
// lists are compared as jsonb, so spacing and the order of keys make no difference, but the order
// of questions does. WITH ORDINALITY keeps the points in the order of the answers. With pg_temp
// last in search_path, temporary objects do not hide others of the same name.
const char16_t create_publish[] = uR"sql(
CREATE FUNCTION kvizard.publish_bank(sha_text text, questions_text text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
SET statement_timeout = '60s'
AS $fn$
DECLARE
    list jsonb;
    question jsonb;
    label text;
    key text;
    position integer := 0;
    offered_count integer;
    old_list jsonb;
BEGIN
    IF sha_text IS NULL OR sha_text !~ '^[0-9a-f]{64}$' THEN
        PERFORM kvizard.refuse('sha256', 'ожидались 64 строчные шестнадцатеричные цифры');
    END IF;
    IF questions_text IS NULL THEN
        PERFORM kvizard.refuse(NULL, 'вопросы не переданы');
    END IF;
    IF octet_length(questions_text) > 16777216 THEN
        PERFORM kvizard.refuse(NULL, 'список вопросов длиннее 16 МиБ');
    END IF;
    BEGIN
        list := questions_text::jsonb;
    EXCEPTION WHEN others THEN
        PERFORM kvizard.refuse(NULL, 'вопросы не читаются как JSON');
    END;
    IF jsonb_typeof(list) <> 'array' THEN
        PERFORM kvizard.refuse('questions', 'ожидался список');
    END IF;
    IF jsonb_array_length(list) > 100000 THEN
        PERFORM kvizard.refuse('questions', 'больше 100000 вопросов');
    END IF;
    FOR question IN SELECT jsonb_array_elements(list) LOOP
        position := position + 1;
        label := format('questions[%s]', position);
        IF jsonb_typeof(question) <> 'object' THEN
            PERFORM kvizard.refuse(label, 'ожидался объект');
        END IF;
        FOR key IN SELECT jsonb_object_keys(question) LOOP
            IF key NOT IN ('number', 'identity', 'offered') THEN
                PERFORM kvizard.refuse(label || '.' || left(key, 100), 'неизвестное поле');
            END IF;
        END LOOP;
        PERFORM kvizard.integer_field(question, 'number', label || '.number', 1, 2147483647);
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
        IF offered_count > 9 THEN
            PERFORM kvizard.refuse(label || '.offered', 'больше 9 ответов');
        END IF;
        FOR i IN 0 .. offered_count - 1 LOOP
            PERFORM kvizard.integer_field(jsonb_build_object('p', question -> 'offered' -> i), 'p',
                                          format('%s.offered[%s]', label, i + 1), -32768, 32767);
        END LOOP;
    END LOOP;
    IF (SELECT count(DISTINCT q ->> 'number') FROM jsonb_array_elements(list) q) <> jsonb_array_length(list) THEN
        PERFORM kvizard.refuse('questions', 'номер вопроса повторяется');
    END IF;

    INSERT INTO kvizard.published_banks (sha256, questions) VALUES (sha_text, list)
    ON CONFLICT (sha256) DO NOTHING;
    IF NOT FOUND THEN
        SELECT b.questions INTO old_list FROM kvizard.published_banks b WHERE b.sha256 = sha_text;
        IF old_list = list THEN
            RETURN 'already stored';
        END IF;
        RAISE EXCEPTION USING ERRCODE = 'KV002', MESSAGE = 'банк с этим SHA-256 уже опубликован с другими вопросами';
    END IF;
    INSERT INTO kvizard.published_questions (bank_sha256, number, identity, offered)
    SELECT sha_text, (q ->> 'number')::integer, q ->> 'identity',
           ARRAY(SELECT p.x::smallint FROM jsonb_array_elements_text(q -> 'offered') WITH ORDINALITY AS p(x, n)
                 ORDER BY p.n)
    FROM jsonb_array_elements(list) q;
    RETURN 'stored';
END
$fn$)sql";

// The positions of an attempt whose question a bank was published with,
// under points that no published version of it offers: the sign of a bank
// edited on the student's machine. The attempt is kept; the teacher sees
// the mark.
const char16_t create_mismatches[] = uR"sql(
CREATE TABLE kvizard.points_mismatches (
    attempt_id text NOT NULL,
    save integer NOT NULL,
    position integer NOT NULL,
    identity text NOT NULL,
    offered smallint[] NOT NULL,
    published smallint[] NOT NULL,
    PRIMARY KEY (attempt_id, save, position),
    FOREIGN KEY (attempt_id, save) REFERENCES kvizard.attempts (attempt_id, save) ON DELETE CASCADE
))sql";

// Filled as each attempt is inserted, by the submitting function or
// anything else that inserts; published is the latest published version's
// points. Most attempts have no question published: one scan of the index
// for all their identities tells, before any points are read. Each lookup
// after it goes through the index by identity, a question at a time: as a
// join, the planner hashed every published question for each attempt.
const char16_t create_mark_function[] = uR"sql(
CREATE FUNCTION kvizard.mark_points_mismatches() RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $fn$
BEGIN
    IF NOT EXISTS (SELECT FROM kvizard.published_questions p
                   WHERE p.identity = ANY (ARRAY(SELECT e ->> 'identity'
                                                 FROM jsonb_array_elements(NEW.record -> 'questions') e))) THEN
        RETURN NULL;
    END IF;
    INSERT INTO kvizard.points_mismatches (attempt_id, save, position, identity, offered, published)
    SELECT NEW.attempt_id, NEW.save, m.position, m.identity, m.offered, m.latest
    FROM (SELECT k.position, k.identity, k.latest,
                 ARRAY(SELECT o.x::smallint FROM jsonb_array_elements_text(k.item -> 'offered') WITH ORDINALITY
                       AS o(x, n) ORDER BY o.n) AS offered
          FROM (SELECT e.position::integer AS position, e.item ->> 'identity' AS identity, e.item,
                       (SELECT p.offered FROM kvizard.published_questions p
                        JOIN kvizard.published_banks b ON b.sha256 = p.bank_sha256
                        WHERE p.identity = e.item ->> 'identity'
                        ORDER BY b.published DESC, p.bank_sha256
                        LIMIT 1) AS latest
                FROM jsonb_array_elements(NEW.record -> 'questions') WITH ORDINALITY AS e(item, position)
                OFFSET 0) k
          WHERE k.latest IS NOT NULL
          OFFSET 0) m
    WHERE (SELECT count(*) FROM kvizard.published_questions p
           WHERE p.identity = m.identity AND p.offered = m.offered) = 0;
    RETURN NULL;
END
$fn$)sql";
// The trigger runs after the insert because a mark refers to the attempt's row by foreign key, and
// the function's NULL result is ignored at that stage. Say the versions of a question were
// published with points {0,1,2} and later {0,2,1}: an attempt with {0,1,2} gets no mark, while one
// with {0,3,1} gets a mark whose published column holds {0,2,1}. A question that was never
// published gets none.
const char16_t create_mark_trigger[] = uR"sql(
CREATE TRIGGER points_checked AFTER INSERT ON kvizard.attempts
FOR EACH ROW EXECUTE FUNCTION kvizard.mark_points_mismatches())sql";

// A teacher reads the marks of the attempts it may read: the policy's
// query of kvizard.attempts is itself under that table's policy.
const char16_t mismatches_secured[] = uR"sql(ALTER TABLE kvizard.points_mismatches ENABLE ROW LEVEL SECURITY)sql";
// Both the attempt and the save are matched, since one attempt may have several saves and each has
// marks of its own.
const char16_t own_mismatches[] = uR"sql(
CREATE POLICY granted_attempts ON kvizard.points_mismatches FOR SELECT TO kvizard_teacher
    USING (EXISTS (SELECT FROM kvizard.attempts a
                   WHERE a.attempt_id = points_mismatches.attempt_id AND a.save = points_mismatches.save)))sql";

// The log's lines that have no record (a log from before the records, a
// record file lost), as kvizard --server-import brings them: the line and
// its four fields. Two equal lines of one log are told apart by their
// order among the equal ones.
const char16_t create_journal_lines[] = uR"sql(
CREATE TABLE kvizard.journal_lines (
    class_name text NOT NULL,
    line_sha256 text NOT NULL,
    occurrence integer NOT NULL CHECK (occurrence >= 1),
    log_line text NOT NULL,
    date_text text NOT NULL,
    time_text text NOT NULL,
    name text NOT NULL,
    rating_text text NOT NULL,
    received timestamptz NOT NULL DEFAULT now(),
    sender name NOT NULL DEFAULT session_user,
    PRIMARY KEY (class_name, line_sha256, occurrence)
))sql";
// Once row security is on, a role under it sees no rows until a policy lets them through. The
// table's owner is not held by it, so functions running as the owner have to check the class
// themselves.
const char16_t journal_lines_secured[] = uR"sql(ALTER TABLE kvizard.journal_lines ENABLE ROW LEVEL SECURITY)sql";
// Grants are looked up by session_user, the login that connected. It stays the same inside
// SECURITY DEFINER functions, where current_user becomes the owner.
const char16_t granted_journal_lines[] = uR"sql(
CREATE POLICY granted_classes ON kvizard.journal_lines FOR SELECT TO kvizard_teacher
    USING (class_name IN (SELECT g.class_name FROM kvizard.class_grants g WHERE g.login = session_user)))sql";

// The administrator's: EXECUTE is granted to no role, so only the schema's
// owner and the superusers call it.
const char16_t create_keep_line[] = uR"sql(
CREATE FUNCTION kvizard.keep_journal_line(class_text text, line_text text, occurrence_number integer,
                                          date_field text, time_field text, name_field text, rating_field text)
RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $fn$
DECLARE
    line_digest text;
    old kvizard.journal_lines;
BEGIN
    IF class_text IS NULL OR class_text = '' THEN
        PERFORM kvizard.refuse(NULL, 'класс не указан');
    END IF;
    IF char_length(class_text) > 100 THEN
        PERFORM kvizard.refuse(NULL, 'название класса длиннее 100 знаков');
    END IF;
    IF line_text IS NULL OR line_text = '' THEN
        PERFORM kvizard.refuse('log_line', 'пустая строка');
    END IF;
    IF char_length(line_text) > 4000 THEN
        PERFORM kvizard.refuse('log_line', 'длиннее 4000 знаков');
    END IF;
    IF occurrence_number IS NULL OR occurrence_number < 1 THEN
        PERFORM kvizard.refuse('occurrence', 'ожидалось число от 1');
    END IF;
    IF date_field IS NULL OR char_length(date_field) > 64 THEN
        PERFORM kvizard.refuse('date', 'ожидался текст не длиннее 64 знаков');
    END IF;
    IF time_field IS NULL OR char_length(time_field) > 64 THEN
        PERFORM kvizard.refuse('time', 'ожидался текст не длиннее 64 знаков');
    END IF;
    IF name_field IS NULL OR char_length(name_field) > 200 THEN
        PERFORM kvizard.refuse('name', 'ожидался текст не длиннее 200 знаков');
    END IF;
    IF rating_field IS NULL OR rating_field !~ '^-?\d{1,12}(\.\d{1,6})?$' THEN
        PERFORM kvizard.refuse('rating', 'ожидалось число, как его пишет журнал');
    END IF;
    IF NOT EXISTS (SELECT FROM kvizard.class_grants g WHERE g.class_name = class_text) THEN
        PERFORM kvizard.refuse(NULL, format('класс «%s» не выдан ни одному учителю (kvizard --server-grant)',
                                            class_text));
    END IF;

    line_digest := encode(sha256(convert_to(line_text, 'UTF8')), 'hex');
    INSERT INTO kvizard.journal_lines (class_name, line_sha256, occurrence, log_line, date_text, time_text, name,
                                       rating_text)
    VALUES (class_text, line_digest, occurrence_number, line_text, date_field, time_field, name_field, rating_field)
    ON CONFLICT (class_name, line_sha256, occurrence) DO NOTHING;
    IF FOUND THEN
        RETURN 'stored';
    END IF;
    SELECT * INTO old FROM kvizard.journal_lines j
        WHERE j.class_name = class_text AND j.line_sha256 = line_digest AND j.occurrence = occurrence_number;
    IF old.log_line = line_text AND old.date_text = date_field AND old.time_text = time_field
       AND old.name = name_field AND old.rating_text = rating_field THEN
        RETURN 'already stored';
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'KV002', MESSAGE = 'строка с этим номером уже получена с другими данными';
END
$fn$)sql";

// The attempts each teacher leaves out of the figures, as the files of
// exclusions hold them: an attempt by its id, a journal line by its text.
// A teacher sees and changes its own alone, of the granted classes alone.
const char16_t create_exclusions[] = uR"sql(
CREATE TABLE kvizard.exclusions (
    login name NOT NULL DEFAULT session_user,
    target text NOT NULL,
    attempt_id text,
    log_line text,
    class_name text NOT NULL,
    reason text NOT NULL CHECK (char_length(reason) <= 1000),
    excluded timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (login, target),
    CHECK ((attempt_id IS NULL) <> (log_line IS NULL))
))sql";
// Here too the policy governs direct reading only. exclude_attempt() and include_attempt() run as
// the owner, past the policy, and keep to the caller's rows by the login column.
const char16_t exclusions_secured[] = uR"sql(ALTER TABLE kvizard.exclusions ENABLE ROW LEVEL SECURITY)sql";
// The class must still be granted when the row is read: after a grant is withdrawn, the teacher's
// exclusions for that class stay stored but are no longer shown.
const char16_t own_exclusions[] = uR"sql(
CREATE POLICY own_exclusions ON kvizard.exclusions FOR SELECT TO kvizard_teacher
    USING (login = session_user
           AND class_name IN (SELECT g.class_name FROM kvizard.class_grants g WHERE g.login = session_user)))sql";

// The class of an attempt or of a journal line that the session's login
// may read, or a refusal: another class's attempt and one that is not
// there are refused alike.
const char16_t create_excluded_class[] = uR"sql(
CREATE FUNCTION kvizard.granted_class_of(attempt_text text, line_text text) RETURNS text
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, pg_temp
AS $fn$
DECLARE
    found_class text;
BEGIN
    IF (attempt_text IS NULL OR attempt_text = '') = (line_text IS NULL OR line_text = '') THEN
        PERFORM kvizard.refuse(NULL, 'укажите попытку или строку журнала, одно из двух');
    END IF;
    IF attempt_text IS NOT NULL AND attempt_text <> '' THEN
        SELECT a.class_name INTO found_class FROM kvizard.attempts a
            JOIN kvizard.class_grants g ON g.class_name = a.class_name AND g.login = session_user
            WHERE a.attempt_id = attempt_text LIMIT 1;
    ELSE
        SELECT j.class_name INTO found_class FROM kvizard.journal_lines j
            JOIN kvizard.class_grants g ON g.class_name = j.class_name AND g.login = session_user
            WHERE j.line_sha256 = encode(sha256(convert_to(line_text, 'UTF8')), 'hex') AND j.log_line = line_text
            ORDER BY j.class_name LIMIT 1;
    END IF;
    IF found_class IS NULL THEN
        PERFORM kvizard.refuse(NULL, format('такой попытки нет среди классов, выданных входу «%s»', session_user));
    END IF;
    RETURN found_class;
END
$fn$)sql";

// granted_class_of() comes first and refuses unless exactly one of attempt and line is given and
// its class is granted to the login. The target is the attempt's id, or 'line:' with the line's
// SHA-256, which keeps the key short however long the line is. A null attempt_text fails the
// comparison with '' and so falls to the line's branch. The login comes from the column's default.
// Excluding the same target again replaces its reason and time, so a login has one row for each
// target.
const char16_t create_exclude[] = uR"sql(
CREATE FUNCTION kvizard.exclude_attempt(attempt_text text, line_text text, reason_text text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $fn$
DECLARE
    found_class text;
BEGIN
    IF char_length(coalesce(reason_text, '')) > 1000 THEN
        PERFORM kvizard.refuse('reason', 'длиннее 1000 знаков');
    END IF;
    found_class := kvizard.granted_class_of(attempt_text, line_text);
    INSERT INTO kvizard.exclusions (target, attempt_id, log_line, class_name, reason)
    VALUES (CASE WHEN attempt_text <> '' THEN attempt_text
                 ELSE 'line:' || encode(sha256(convert_to(line_text, 'UTF8')), 'hex') END,
            nullif(attempt_text, ''), CASE WHEN attempt_text <> '' THEN NULL ELSE line_text END, found_class,
            coalesce(reason_text, ''))
    ON CONFLICT (login, target) DO UPDATE SET reason = EXCLUDED.reason, excluded = EXCLUDED.excluded;
    RETURN 'stored';
END
$fn$)sql";

// The target must be built exactly as exclude_attempt() builds it, or the row would not be found.
// The test of login matters: the function runs as the owner, so without it the exclusions of other
// teachers for the same attempt would go too. Including an attempt that was not excluded is no
// error and answers 'not excluded'. The class is checked first, so an exclusion whose class is no
// longer granted cannot be removed this way.
const char16_t create_include[] = uR"sql(
CREATE FUNCTION kvizard.include_attempt(attempt_text text, line_text text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $fn$
BEGIN
    PERFORM kvizard.granted_class_of(attempt_text, line_text);
    DELETE FROM kvizard.exclusions e
        WHERE e.login = session_user
          AND e.target = CASE WHEN attempt_text <> '' THEN attempt_text
                              ELSE 'line:' || encode(sha256(convert_to(line_text, 'UTF8')), 'hex') END;
    RETURN CASE WHEN FOUND THEN 'removed' ELSE 'not excluded' END;
END
$fn$)sql";

// PostgreSQL lets PUBLIC execute a new function by default, so each function made above is closed
// here, and the grants below open some of them again. granted_class_of() needs no grant, as its
// callers run as the owner. The trigger's function needs none either: that right is checked when
// the trigger is created, not when it fires. The argument types must follow the definitions, since
// they are part of a function's identity.
const char16_t no_public_execute[] = uR"sql(
REVOKE EXECUTE ON FUNCTION kvizard.publish_bank(text, text), kvizard.mark_points_mismatches(),
    kvizard.keep_journal_line(text, text, integer, text, text, text, text), kvizard.granted_class_of(text, text),
    kvizard.exclude_attempt(text, text, text), kvizard.include_attempt(text, text) FROM PUBLIC)sql";
// Teachers have no right to write to kvizard.exclusions itself; the two functions are their way to
// change it.
const char16_t teacher_excludes[] = uR"sql(
GRANT EXECUTE ON FUNCTION kvizard.exclude_attempt(text, text, text), kvizard.include_attempt(text, text)
    TO kvizard_teacher)sql";
const char16_t teacher_publishes[] =
    uR"sql(GRANT EXECUTE ON FUNCTION kvizard.publish_bank(text, text) TO kvizard_teacher)sql";
// SELECT opens the tables, and the policies then narrow the rows of the marks, the journal lines
// and the exclusions. published_questions gets no policy here, so a teacher reads the questions of
// every published bank. Without this grant the policies alone would give no access.
const char16_t teacher_reads[] =
    uR"sql(GRANT SELECT ON kvizard.published_questions, kvizard.points_mismatches, kvizard.journal_lines,
    kvizard.exclusions TO kvizard_teacher)sql";

// Kept last, so that the schema calls itself version 4 only after every other statement has gone
// through.
const char16_t version_4[] = uR"sql(UPDATE kvizard.schema_version SET version = 4)sql";

} // namespace

// The caller runs the statements one by one, in this order and in one transaction; a failure part
// way then leaves the earlier schema as it was.
QStringList publishing_upgrade()
{
    QStringList statements;
    // The order follows what each statement needs: a table before its index, policies and row
    // security, the marking function before its trigger, journal_lines before the function that
    // declares a variable of its row type, and the functions before their rights are changed. A
    // new statement belongs between as_owner and version_4. Function bodies contain semicolons, so
    // the statements stay separate entries and are not cut out of one script. trimmed() takes off
    // the line break that opens most of the raw strings.
    for (const char16_t *sql : {as_owner,
                                create_questions,
                                questions_by_identity,
                                teacher_inserts_no_bank,
                                create_publish,
                                create_mismatches,
                                create_mark_function,
                                create_mark_trigger,
                                mismatches_secured,
                                own_mismatches,
                                create_journal_lines,
                                journal_lines_secured,
                                granted_journal_lines,
                                create_keep_line,
                                create_exclusions,
                                exclusions_secured,
                                own_exclusions,
                                create_excluded_class,
                                create_exclude,
                                create_include,
                                no_public_execute,
                                teacher_publishes,
                                teacher_excludes,
                                teacher_reads,
                                version_4})
        statements << QString::fromUtf16(sql).trimmed();
    return statements;
}

QString server_publish_statement()
{
    // The values are the file's SHA-256 in lowercase hex and the questions as JSON text. Sending
    // the same bank again is harmless: the answer is then 'already stored' instead of 'stored'.
    return QStringLiteral("SELECT kvizard.publish_bank(?, ?)");
}

QString server_may_publish_query()
{
    // to_regprocedure() gives NULL for a function that does not exist, where a cast to
    // regprocedure would fail. So a server without publish_bank() answers with the login, false
    // and false, and one where the login lacks the right answers with the login, true and false.
    return QStringLiteral("SELECT session_user, to_regprocedure('kvizard.publish_bank(text, text)') IS NOT NULL, "
                          "coalesce(has_function_privilege(to_regprocedure('kvizard.publish_bank(text, text)'), "
                          "'EXECUTE'), false)");
}

QString server_points_mismatches_query()
{
    // The arrays come as text, {0,1,2} as "0,1,2", first the attempt's own points and then the
    // published ones. Positions count from 1. There is no condition on the class, because the
    // table's policy already limits a teacher to granted attempts.
    return QStringLiteral("SELECT m.attempt_id, m.save, m.position, array_to_string(m.offered, ','), "
                          "array_to_string(m.published, ',') FROM kvizard.points_mismatches m "
                          "ORDER BY m.attempt_id, m.save, m.position");
}

QString server_may_import_query()
{
    // An import needs the right to both functions, one for journal lines and one for attempts with
    // records. If either is missing, the AND gives NULL or false, and coalesce() makes that false.
    return QStringLiteral(
        "SELECT session_user, coalesce(has_function_privilege(to_regprocedure('kvizard.keep_journal_line(text, text, "
        "integer, text, text, text, text)'), 'EXECUTE') AND has_function_privilege(to_regprocedure("
        "'kvizard.submit_attempt(text, text)'), 'EXECUTE'), false)");
}

QString server_exclude_statement()
{
    // The values are the attempt's id, the log line and the reason. One of the first two must be
    // empty or null and the other filled; a null reason is stored as empty text.
    return QStringLiteral("SELECT kvizard.exclude_attempt(?, ?, ?)");
}

QString server_include_statement()
{
    // Takes the same attempt or line that was given when excluding. A line must match to the
    // character, since it is found by its hash and its text.
    return QStringLiteral("SELECT kvizard.include_attempt(?, ?)");
}

QString server_exclusions_query()
{
    // The four columns are those exclusions_of_rows() expects, and it tells an attempt from a line
    // by which text is empty, hence the coalesce() calls. The time is turned to UTC and marked Z
    // so that Qt reads it as such: 12:00 at +03 is sent as 09:00:00Z. There is no condition on the
    // login: for a teacher the policy supplies it, while a role that row security does not hold
    // gets everyone's rows.
    return QStringLiteral("SELECT coalesce(e.attempt_id, ''), coalesce(e.log_line, ''), e.reason, "
                          "to_char(e.excluded AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') "
                          "FROM kvizard.exclusions e ORDER BY e.excluded, e.target");
}

QString server_class_granted_query()
{
    // Gives one row, true or false, whoever holds the grant. keep_journal_line() refuses a class
    // that has no grant, so this tells beforehand whether a class's lines can be taken.
    return QStringLiteral("SELECT EXISTS (SELECT FROM kvizard.class_grants g WHERE g.class_name = ?)");
}

QString server_journal_line_statement()
{
    // The values are the class, the whole line, its occurrence, then the date, time, name and
    // rating as text. Two equal lines of one log go as occurrences 1 and 2; numbered alike, the
    // second would be answered 'already stored' and lost. Counting the same way on each import
    // lets it be repeated without doubling lines. The same line and occurrence with other fields
    // raises KV002.
    return QStringLiteral("SELECT kvizard.keep_journal_line(?, ?, ?, ?, ?, ?, ?)");
}

} // namespace kvizard
