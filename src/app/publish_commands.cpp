#include "app/publish_commands.h"

#include "app/terminal_progress.h"
#include "core/records/answer_record.h"
#include "core/records/log_reader.h"
#include "core/review/bank_file.h"
#include "core/review/results_data.h"
#include "core/server/published_schema.h"
#include "core/server/server_import.h"
#include "core/server/server_schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

namespace kvizard {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

int cannot_connect(QTextStream &err, const QString &reason)
{
    err << "kvizard: не удалось подключиться к серверу: " << reason << '\n';
    return 1;
}

// Runs a prepared statement with values bound; the server's error where
// it fails.
std::optional<QSqlError> run(QSqlQuery &query, const QVariantList &values)
{
    for (qsizetype k = 0; k < values.size(); ++k)
        query.bindValue(int(k), values[k]);
    if (query.exec())
        return std::nullopt;
    return query.lastError();
}

// A refusal of one line, after which the others are still sent: the
// function's own (KV…), or the server's word on the line's data.
bool refuses_the_line(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    return state.startsWith(u"KV") || state.startsWith(u"22") || state.startsWith(u"23");
}

// The lines a reader could not read: none of them goes to the server.
qint64 report_unreadable(QTextStream &err, const QString &path, const UnreadableLines &lines)
{
    for (const UnreadableLine &line : lines.listed)
        err << native(path) << ':' << line.line << ": не отправлена на сервер: " << line.reason << '\n';
    const qint64 more = lines.count - qint64(lines.listed.size());
    if (more > 0)
        err << native(path) << ": не отправлено на сервер и ещё строк, которые не прочитаны: " << more << '\n';
    return lines.count;
}

// One log as read, with what it sends.
struct ImportedLog {
    QString path;
    QString records_path;
    QString class_name;
    ImportBatch batch;
    // Whether its files were read whole.
    bool whole = true;
};

// What the server said of a log's lines.
struct Sent {
    qint64 stored = 0;
    qint64 already = 0;
};

// One line to send: the statement, its values, and where the line is.
struct Item {
    QSqlQuery *query = nullptr;
    QVariantList values;
    const QString *file = nullptr;
    qint64 line = 0;
    Sent *sent = nullptr;
};

// The lines sent in one transaction.
constexpr size_t items_a_transaction = 500;

} // namespace

int run_publish(const std::vector<ConnectionKeyword> &connection, const QStringList &arguments, QTextStream &out,
                QTextStream &err)
{
    if (arguments.size() != 1) {
        err << "kvizard: --publish: укажите один файл банка: kvizard --publish BANK\n";
        return 2;
    }
    const QString &path = arguments.constFirst();
    // The reader's own message for a missing bank sends a student to the
    // settings; a teacher here named the file.
    if (!QFileInfo(path).isFile()) {
        err << "kvizard: нет файла банка " << native(path) << '\n';
        return 1;
    }
    const BankFile bank = read_bank_file(path);
    if (!bank.bank) {
        err << "kvizard: банк " << native(path) << " не прочитан: " << bank.error << '\n';
        return 1;
    }
    if (bank.sha256.isEmpty()) {
        err << "kvizard: не удалось прочитать файл банка " << native(path) << '\n';
        return 1;
    }
    const QByteArray questions = published_questions_json(*bank.bank);

    ServerConnection server;
    if (const auto failed = server.open(connection))
        return cannot_connect(err, *failed);
    QSqlQuery query(server.database());
    if (!query.exec(server_may_publish_query()) || !query.next()) {
        err << "kvizard: сервер отказал: " << server_error_text(query.lastError()) << '\n';
        return 1;
    }
    const QString login = query.value(0).toString();
    if (!query.value(1).toBool()) {
        err << "kvizard: на сервере нет схемы kvizard версии " << server_schema_version
            << " с публикацией банков: её создаёт или обновляет администратор (kvizard --server-init)\n";
        return 1;
    }
    if (!query.value(2).toBool()) {
        err << "kvizard: банк публикует учитель: у входа «" << login
            << "» нет роли kvizard_teacher (её выдаёт администратор: kvizard --server-grant)\n";
        return 1;
    }
    if (!query.prepare(server_publish_statement())) {
        err << "kvizard: сервер отказал: " << server_error_text(query.lastError()) << '\n';
        return 1;
    }
    if (const auto failed = run(query, {QString::fromLatin1(bank.sha256), QString::fromUtf8(questions)})) {
        err << "kvizard: сервер отказал: " << server_error_text(*failed) << '\n';
        return 1;
    }
    const bool stored = query.next() && query.value(0).toString() == u"stored";
    qint64 count = 0;
    for (qint32 number = 1; number <= bank.bank->total_questions; ++number)
        if (size_t(number) < bank.bank->questions.size() && bank.bank->questions[size_t(number)].line > 0)
            ++count;
    if (stored)
        out << "Банк " << native(path) << " опубликован: вопросов " << count << ", SHA-256 "
            << QString::fromLatin1(bank.sha256) << ".\n";
    else
        out << "Банк " << native(path) << " уже опубликован (SHA-256 " << QString::fromLatin1(bank.sha256)
            << "): ничего не изменено.\n";
    return 0;
}

int run_server_import(const std::vector<ConnectionKeyword> &connection, const QStringList &arguments, QTextStream &out,
                      QTextStream &err, TerminalProgress *progress)
{
    if (arguments.isEmpty()) {
        err << "kvizard: --server-import: укажите файлы учёта результатов: kvizard --server-import LOG…\n";
        return 2;
    }
    // A message goes on its own line, after the progress line is cleared.
    const auto say = [&]() -> QTextStream & {
        if (progress)
            progress->finish();
        return err;
    };
    const LogList named = logs_named(arguments);
    if (!named.error.isEmpty()) {
        say() << "kvizard: " << named.error << '\n';
        return 2;
    }

    // Everything is read first, so that a file that cannot be read is
    // told before anything goes.
    qint64 total_bytes = 0;
    for (const QString &log : named.logs) {
        total_bytes += std::max<qint64>(QFileInfo(log).size(), 0);
        total_bytes += std::max<qint64>(QFileInfo(answer_record_path(log)).size(), 0);
    }
    qint64 read_before = 0;
    // The messages said so far go out before the progress line is drawn
    // after them.
    const auto shown = [&](qint64 done, qint64) {
        if (progress) {
            err.flush();
            progress->read(read_before + done, total_bytes);
        }
    };
    bool whole = true;
    std::vector<ImportedLog> logs;
    const QLocale locale = QLocale::system();
    for (const QString &path : named.logs) {
        ImportedLog imported;
        imported.path = path;
        imported.records_path = answer_record_path(path);
        imported.class_name = class_of_log(path);
        const LogFile log = read_log_file(path, locale, shown);
        read_before += std::max<qint64>(QFileInfo(path).size(), 0);
        if (!log.error.isEmpty()) {
            say() << "kvizard: не удалось прочитать файл учёта результатов " << native(path) << ": " << log.error
                  << '\n';
            imported.whole = false;
        }
        imported.whole = report_unreadable(say(), path, log.unreadable) == 0 && imported.whole;
        RecordFile records;
        if (!records_off_reason(path)) {
            records = read_answer_records(imported.records_path, shown);
            if (!records.error.isEmpty()) {
                say() << "kvizard: не удалось прочитать файл ответов " << native(imported.records_path) << ": "
                      << records.error << '\n';
                imported.whole = false;
            }
            imported.whole = report_unreadable(say(), imported.records_path, records.unreadable) == 0 && imported.whole;
        }
        read_before += std::max<qint64>(QFileInfo(imported.records_path).size(), 0);
        imported.batch = import_batch(log, records, locale);
        whole = whole && imported.whole;
        logs.push_back(std::move(imported));
    }

    ServerConnection server;
    if (const auto failed = server.open(connection)) {
        return cannot_connect(say(), *failed);
    }
    {
        QSqlQuery query(server.database());
        if (!query.exec(server_may_import_query()) || !query.next()) {
            say() << "kvizard: сервер отказал: " << server_error_text(query.lastError()) << '\n';
            return 1;
        }
        if (!query.value(1).toBool()) {
            say() << "kvizard: файлы на сервер переносит администратор: у входа «" << query.value(0).toString()
                  << "» нет на это прав (или схема kvizard старой версии: kvizard --server-init)\n";
            return 1;
        }
    }
    QSqlDatabase db = server.database();
    QSqlQuery granted(db);
    QSqlQuery submit(db);
    QSqlQuery keep_line(db);
    for (const auto &[query, sql] :
         {std::pair{&granted, server_class_granted_query()}, std::pair{&submit, server_submit_statement()},
          std::pair{&keep_line, server_journal_line_statement()}})
        if (!query->prepare(sql)) {
            say() << "kvizard: сервер отказал: " << server_error_text(query->lastError()) << '\n';
            return 1;
        }

    qint64 total = 0;
    for (const ImportedLog &log : logs)
        total += qint64(log.batch.records.size() + log.batch.lines.size());
    qint64 done = 0;
    const auto step = [&] {
        ++done;
        if (!progress)
            return;
        err.flush();
        progress->step(
            QStringLiteral("kvizard: отправка на сервер: %1 %").arg(done * 100 / std::max<qint64>(total, 1)));
    };
    // Where the connection fails, what went stays and the rest is left to
    // the next run.
    const auto stopped = [&](const QSqlError &error) {
        say() << "kvizard: связь с сервером прервалась: " << server_error_text(error)
              << "; отправленное сохранено, остальное отправит та же команда ещё раз\n";
        return 1;
    };
    bool all_sent = whole;
    for (const ImportedLog &log : logs) {
        if (const auto failed = run(granted, {log.class_name}))
            return stopped(*failed);
        if (!granted.next() || !granted.value(0).toBool()) {
            say() << "kvizard: " << native(log.path) << ": класс «" << log.class_name
                  << "» не выдан ни одному учителю: сначала kvizard --server-grant LOGIN " << log.class_name << '\n';
            all_sent = false;
            done += qint64(log.batch.records.size() + log.batch.lines.size());
            continue;
        }
        Sent records, lines;
        std::vector<Item> items;
        items.reserve(log.batch.records.size() + log.batch.lines.size());
        for (const RecordToSend &record : log.batch.records)
            items.push_back({&submit,
                             {QString::fromUtf8(record.record), log.class_name},
                             &log.records_path,
                             record.line,
                             &records});
        for (const JournalLineToSend &line : log.batch.lines)
            items.push_back({&keep_line,
                             {log.class_name, line.text, line.occurrence, line.date_text, line.time_text, line.name,
                              line.rating_text},
                             &log.path,
                             line.line,
                             &lines});
        for (size_t first = 0; first < items.size(); first += items_a_transaction) {
            const size_t last = std::min(items.size(), first + items_a_transaction);
            // A transaction a batch: a commit waits for the disk, and a
            // school's years are many thousand lines. Where the server
            // refuses a line, the batch goes again a line at a time, so
            // that the others are kept and the refusal told.
            bool batch_refused = false;
            if (!db.transaction())
                return stopped(db.lastError());
            std::vector<bool> stored(last - first, false);
            for (size_t k = first; k < last && !batch_refused; ++k) {
                step();
                if (const auto failed = run(*items[k].query, items[k].values)) {
                    if (!refuses_the_line(*failed)) {
                        db.rollback();
                        return stopped(*failed);
                    }
                    batch_refused = true;
                    break;
                }
                stored[k - first] = items[k].query->next() && items[k].query->value(0).toString() == u"stored";
            }
            if (batch_refused) {
                db.rollback();
                done -= qint64(last - first);
                for (size_t k = first; k < last; ++k) {
                    step();
                    if (const auto failed = run(*items[k].query, items[k].values)) {
                        if (!refuses_the_line(*failed))
                            return stopped(*failed);
                        say() << native(*items[k].file) << ':' << items[k].line
                              << ": сервер отказал: " << server_error_text(*failed) << '\n';
                        all_sent = false;
                        continue;
                    }
                    const bool kept = items[k].query->next() && items[k].query->value(0).toString() == u"stored";
                    ++(kept ? items[k].sent->stored : items[k].sent->already);
                }
                continue;
            }
            if (!db.commit())
                return stopped(db.lastError());
            for (size_t k = first; k < last; ++k)
                ++(stored[k - first] ? items[k].sent->stored : items[k].sent->already);
        }
        if (progress)
            progress->finish();
        out << native(log.path) << ", класс " << log.class_name << ": записей ответов отправлено " << records.stored
            << ", уже были на сервере " << records.already << "; строк журнала без записи отправлено " << lines.stored
            << ", уже были " << lines.already << ".\n";
    }
    return all_sent ? 0 : 1;
}

} // namespace kvizard
