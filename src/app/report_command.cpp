#include "app/report_command.h"

#include "app/leave_to_the_system.h"
#include "app/server_reader.h"
#include "app/terminal_progress.h"
#include "core/bank/bank_reader.h"
#include "core/bank/settings_reader.h"
#include "core/base/parallel.h"
#include "core/export/class_report.h"
#include "core/export/csv_writer.h"
#include "core/export/report_tables.h"
#include "core/export/xlsx_writer.h"
#include "core/review/mistakes.h"
#include "core/review/results_query.h"
#include "core/tables/view_tables.h"
#include "core/text/output_file.h"
#include "core/text/text_file.h"
#include "report/class_report_pdf.h"
#include "report/mistakes_pdf.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTextStream>

#include <optional>

namespace kvizard {

namespace {

enum class Format { csv, xlsx, pdf };

std::optional<Format> format_of(const QString &output)
{
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix == u"csv")
        return Format::csv;
    if (suffix == u"xlsx")
        return Format::xlsx;
    if (suffix == u"pdf")
        return Format::pdf;
    return std::nullopt;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString one_line(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text;
}

// The lines a reader could not read, as --check prints its warnings.
void warn_unreadable(QTextStream &err, const QString &path, const UnreadableLines &lines)
{
    for (const UnreadableLine &line : lines.listed)
        err << native(path) << ':' << line.line << ": предупреждение: " << line.reason << '\n';
    const qint64 more = lines.count - qint64(lines.listed.size());
    if (more > 0)
        err << native(path) << ": предупреждение: и ещё строк, которые не прочитаны: " << more << '\n';
}

// Whether an attempt's bank (as its record names it) is the one asked for:
// the same path as written, or once made absolute, or the same file; a
// name without a folder names any bank file of that name.
bool same_bank(const QString &recorded, const QString &asked)
{
    if (recorded == asked)
        return true;
    if (!asked.contains(u'/'))
        return file_name_of(recorded) == asked;
    const QFileInfo a(recorded);
    const QFileInfo b(asked);
    if (QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath()))
        return true;
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

QStringList sorted(const QSet<QString> &names)
{
    QStringList list(names.cbegin(), names.cend());
    list.sort();
    return list;
}

int usage(QTextStream &err, const QString &message)
{
    err << "kvizard: " << message << '\n';
    return 2;
}

int failure(QTextStream &err, const QString &message)
{
    err << "kvizard: " << message << '\n';
    return 1;
}

// same_bank() of each bank a record names, looked at once.
class BankMatch {
public:
    explicit BankMatch(QString asked) : asked_(std::move(asked)) {}

    bool operator()(const QString &recorded)
    {
        auto found = seen_.find(recorded);
        if (found == seen_.end())
            found = seen_.insert(recorded, same_bank(recorded, asked_));
        return *found;
    }

private:
    QString asked_;
    QHash<QString, bool> seen_;
};

std::optional<QString> usage_error(const ReportRequest &request)
{
    if (request.output.isEmpty())
        return QStringLiteral("для --report нужен --output FILE: файл .csv, .xlsx или .pdf");
    if (request.items && request.matrix)
        return QStringLiteral("--items и --matrix не задаются вместе: выберите одно");
    if (request.mistakes && (request.items || request.matrix))
        return QStringLiteral("--mistakes не задаётся вместе с --items или --matrix: выберите одно");
    if (request.classes && (request.items || request.matrix || request.mistakes))
        return QStringLiteral("--classes не задаётся вместе с --items, --matrix или --mistakes: выберите одно");
    if (request.summary && (request.items || request.matrix))
        return QStringLiteral("--summary не задаётся вместе с --items или --matrix: выберите одно");
    if (int(request.classes) + int(request.mistakes) + int(request.summary) + int(request.topics) > 1)
        return QStringLiteral("--classes, --mistakes, --summary и --topics не задаются вместе: выберите одно");
    if (request.topics && (request.items || request.matrix))
        return QStringLiteral("--topics не задаётся вместе с --items или --matrix: выберите одну таблицу");
    if (request.selections.size() > 1)
        return QStringLiteral("задайте не больше одного из --first, --last, --best, --all");
    const std::optional<Format> format = format_of(request.output);
    if (!format)
        return QStringLiteral("формат %1 не понятен по расширению: нужно .csv, .xlsx или .pdf")
            .arg(native(request.output));
    if (*format == Format::pdf && (request.items || request.matrix))
        return QStringLiteral("отчёт в PDF — журнал с показателями и вопросами; --items и --matrix пишутся в .csv "
                              "или .xlsx");
    if (request.classes && *format == Format::pdf)
        return QStringLiteral("таблица классов (--classes) пишется в .csv или .xlsx, а не в %1")
            .arg(native(request.output));
    if (request.mistakes && *format != Format::pdf)
        return QStringLiteral("работа над ошибками (--mistakes) пишется только в .pdf, а не в %1")
            .arg(native(request.output));
    if (*format == Format::pdf && request.summary)
        return QStringLiteral("сводка --summary пишется в .csv или .xlsx, а не в .pdf (её показатели есть и в отчёте "
                              "по тесту)");
    if (*format == Format::pdf && request.topics)
        return QStringLiteral("таблица тем пишется в .csv или .xlsx, не в .pdf");
    return std::nullopt;
}

// The class list and the exclusions named, as read_inputs() takes them.
std::optional<ResultsData> checked_extras(ResultsData data, const ReportRequest &request, QTextStream &err);

// Reads the attempts of the school's server that the login may read, or
// says on err why they cannot be read.
std::optional<ResultsData> read_server_inputs(const ReportRequest &request, const TeachersServer &server,
                                              const Outcome<Settings> &settings, QTextStream &err,
                                              TerminalProgress *progress)
{
    if (!server.error.isEmpty()) {
        failure(err, server.error);
        return std::nullopt;
    }
    ResultsSources sources;
    if (settings)
        sources.default_name = settings.value().default_name;
    sources.class_list_path = request.class_list;
    sources.exclusion_files = request.exclusions;
    ReadProgress shown;
    if (progress)
        shown = [progress](qint64 done, qint64 total) { progress->read(done, total); };
    ResultsData data = read_server_results(server.connection, {}, sources, shown);
    if (progress)
        progress->finish();
    if (!data.log_error.isEmpty()) {
        failure(err, QStringLiteral("не удалось прочитать результаты с сервера: %1").arg(data.log_error));
        return std::nullopt;
    }
    for (const LogPart &part : data.parts)
        warn_unreadable(err, part.records_path + QStringLiteral(", класс ") + part.class_name, part.records_unreadable);
    return checked_extras(std::move(data), request, err);
}

// Reads the log, the records beside it and the banks they name, or says
// on err why they cannot be read.
std::optional<ResultsData> read_inputs(const ReportRequest &request, const QString &settings_path, QTextStream &err,
                                       TerminalProgress *progress)
{
    ResultsSources sources;
    const Outcome<Settings> settings = read_settings(settings_path);
    const TeachersServer server =
        teachers_server(request.logs, settings_path,
                        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), request.server_settings);
    if (server.used)
        return read_server_inputs(request, server, settings, err, progress);
    if (request.logs.isEmpty()) {
        if (!settings) {
            err << native(settings_path) << ": " << one_line(settings.failure().message) << '\n';
            return std::nullopt;
        }
        sources.log_path = settings.value().log_path;
    } else {
        const LogList named = logs_named(request.logs);
        if (!named.error.isEmpty()) {
            failure(err, named.error);
            return std::nullopt;
        }
        sources.log_path = named.logs.first();
        sources.more_logs = named.logs.mid(1);
    }
    if (settings)
        sources.default_name = settings.value().default_name;
    sources.class_list_path = request.class_list;
    sources.exclusion_files = request.exclusions;

    ReadProgress shown;
    if (progress)
        shown = [progress](qint64 done, qint64 total) { progress->read(done, total); };
    ResultsData data = load_results(sources, shown);
    if (progress)
        progress->finish();
    for (const LogPart &part : data.parts) {
        if (!part.log_error.isEmpty()) {
            failure(err,
                    QStringLiteral("не удалось прочитать файл учёта результатов %1: %2")
                        .arg(native(part.log_path), part.log_error));
            return std::nullopt;
        }
        warn_unreadable(err, part.log_path, part.log_unreadable);
        if (!part.records_error.isEmpty()) {
            failure(err,
                    QStringLiteral("не удалось прочитать файл ответов %1: %2")
                        .arg(native(part.records_path), part.records_error));
            return std::nullopt;
        }
        warn_unreadable(err, part.records_path, part.records_unreadable);
    }
    return checked_extras(std::move(data), request, err);
}

std::optional<ResultsData> checked_extras(ResultsData data, const ReportRequest &request, QTextStream &err)
{
    if (data.class_list) {
        const QString &error = data.class_list->error;
        // A list found beside the log that cannot be read stops only what
        // is made of it; the other tables are written, and the teacher told.
        if (!error.isEmpty() && (request.summary || !request.class_list.isEmpty())) {
            failure(
                err,
                QStringLiteral("не удалось прочитать список класса %1: %2").arg(native(data.class_list->path), error));
            return std::nullopt;
        }
        if (!error.isEmpty())
            err << "kvizard: предупреждение: не удалось прочитать список класса " << native(data.class_list->path)
                << ": " << error << "; отчёт составлен без него\n";
        for (const UnreadableLine &line : data.class_list->warnings)
            err << native(data.class_list->path) << ':' << line.line << ": предупреждение: " << line.reason << '\n';
    }
    // A file of exclusions that cannot be read leaves nothing out, and the
    // teacher is told; a file named that is not there is an error.
    for (const QString &path : request.exclusions)
        if (!QFileInfo(path).isFile()) {
            failure(err, QStringLiteral("нет файла исключённых попыток %1").arg(native(path)));
            return std::nullopt;
        }
    for (const ExclusionFile &file : data.exclusion_files) {
        if (!file.error.isEmpty())
            err << "kvizard: предупреждение: не удалось прочитать файл исключённых попыток " << native(file.path)
                << ": " << file.error << '\n';
        warn_unreadable(err, file.path, file.unreadable);
    }
    return data;
}

// Whether a journal row is a saved attempt with its record: what names
// the banks of a report. An unsaved attempt is left to the results window.
bool saved_record(const JournalRow &row)
{
    return row.has_record && row.kind != RowKind::unsaved;
}

// The saved records of the journal, for the bank they name; they point
// into it.
std::vector<const Attempt *> records_of(const Journal &journal)
{
    std::vector<const Attempt *> records;
    for (size_t k = 0; k < journal.rows.size(); ++k)
        if (saved_record(journal.rows[k]))
            records.push_back(&journal.attempts[k]);
    return records;
}

// The bank a record names that is the one asked for, of the newest such
// record; empty when none is.
QString asked_bank(const Journal &journal, const QString &asked)
{
    BankMatch of_the_bank(asked);
    const Attempt *newest = nullptr;
    for (size_t k = 0; k < journal.rows.size(); ++k) {
        const Attempt &attempt = journal.attempts[k];
        if (saved_record(journal.rows[k]) && of_the_bank(attempt.bank_path)
            && (!newest || saved_order(attempt.saved) >= saved_order(newest->saved)))
            newest = &attempt;
    }
    return newest ? newest->bank_path : QString();
}

// What the teacher should know of the records before reading the report:
// banks of one file name, and records the figures leave out or take
// though they disagree or have no log line. The notes of the file say the
// same.
void warn_records(QTextStream &err, const ResultsView &view)
{
    for (const QString &name : sorted(shared_file_names(view.data->banks)))
        err << "kvizard: предупреждение: банков с именем файла " << name
            << " несколько, это разные банки; в отчёте каждый назван полным путём\n";
    const RowCounts counts = count_rows(*view.data, view.shown);
    const auto warn = [&err](QString note, bool taken, const char *option) {
        note[0] = note[0].toLower();
        err << "kvizard: предупреждение: " << note;
        if (!taken)
            err << " (учесть: " << option << ')';
        err << '\n';
    };
    if (counts.inconsistent > 0)
        warn(inconsistent_note(counts.inconsistent, view.query.inconsistent), view.query.inconsistent,
             "--include-inconsistent");
    if (counts.unlogged > 0)
        warn(unlogged_note(counts.unlogged, view.query.unlogged), view.query.unlogged, "--include-unlogged");
    if (!view.left_out.empty()) {
        QString note = excluded_note(view.left_out);
        note[0] = note[0].toLower();
        err << "kvizard: " << note << '\n';
    }
}

} // namespace

bool report_is_pdf(const QString &output)
{
    return format_of(output) == Format::pdf;
}

int run_report(const ReportRequest &request, const QString &settings_path, QTextStream &out, QTextStream &err,
               TerminalProgress *progress)
{
    if (const std::optional<QString> message = usage_error(request))
        return usage(err, *message);
    const Format format = *format_of(request.output);
    // A link, a device or a folder at --output, before anything is read.
    if (const std::optional<QString> refused = output_refusal(request.output, request.force))
        return usage(err, QStringLiteral("--output: %1 — %2").arg(native(request.output), *refused));
    std::optional<ResultsData> read = read_inputs(request, settings_path, err, progress);
    if (!read)
        return 1;
    const auto data = std::make_shared<const ResultsData>(std::move(*read));
    // None of the files read is the one written, whatever names it.
    QStringList inputs{settings_path};
    for (const LogPart &part : data->parts)
        inputs << part.log_path << part.records_path;
    for (const ExclusionFile &file : data->exclusion_files)
        inputs << file.path;
    for (const BankFile &bank : data->banks)
        inputs << bank.path;
    if (data->class_list)
        inputs << data->class_list->path;
    if (const std::optional<QString> refused = output_refusal(request.output, request.force, inputs))
        return usage(err, QStringLiteral("--output: %1 — %2").arg(native(request.output), *refused));
    const bool of_questions = request.items || request.matrix || request.mistakes || request.topics;
    if (of_questions && !data->records_off.isEmpty())
        return failure(
            err, QStringLiteral("вопросы и ответы берутся из файла ответов, а его нет: %1").arg(data->records_off));

    // The bank of the query: the one asked for, or where the figures need
    // one of several, the bank of the record saved last; where the records
    // name one bank, the figures are of it, as in the results window.
    ResultsQuery query;
    const bool of_one_bank =
        request.regrade || format == Format::pdf || of_questions || request.summary || request.classes;
    if (!request.bank.isEmpty()) {
        const QString bank = asked_bank(data->journal, request.bank);
        if (bank.isEmpty()) {
            QStringList banks;
            for (const BankFile &file : data->banks)
                banks.append(file.path);
            QString message = QStringLiteral("в файле ответов %1 нет попыток по банку %2")
                                  .arg(native(data->records_path), native(request.bank));
            if (!banks.isEmpty())
                message += QStringLiteral("; банки в записях: ") + banks.join(QStringLiteral(", "));
            return failure(err, message);
        }
        query.filter.bank = bank;
    } else if (of_one_bank && data->banks.size() > 1) {
        // The bank most attempts were taken from; the teacher is told which,
        // and what else there is.
        const std::vector<BankAttempts> banks = banks_by_attempts(records_of(data->journal));
        if (!banks.empty()) {
            query.filter.bank = banks.front().bank_path;
            QStringList others;
            for (size_t k = 1; k < banks.size(); ++k)
                others << QStringLiteral("%1 (%2)").arg(native(banks[k].bank_path)).arg(banks[k].attempts);
            err << "kvizard: в записях несколько банков; взят банк " << native(banks.front().bank_path)
                << ", попыток: " << banks.front().attempts << "; другие: " << others.join(QStringLiteral(", "))
                << ". Другой банк выбирают через --bank\n";
        }
    }
    if (request.regrade) {
        const BankFile *bank = query.filter.bank ? data->bank(*query.filter.bank)
            : data->banks.size() == 1            ? &data->banks.front()
                                                 : nullptr;
        if (!bank)
            return failure(err, QStringLiteral("пересчитывать нечего: в файле ответов нет попыток"));
        if (!bank->bank)
            return failure(err,
                           QStringLiteral("не удалось прочитать банк %1 для пересчёта: %2")
                               .arg(native(bank->path), one_line(bank->error)));
    }
    query.selection = request.selections.isEmpty() ? default_selection : request.selections.first();
    query.regrade = request.regrade;
    query.inconsistent = request.inconsistent;
    query.unlogged = request.unlogged;
    query.matrix = request.matrix;
    query.topics = request.topics || format == Format::pdf;
    ResultsView view = run_query(data, query);
    warn_records(err, view);
    // The topics are the groups of the bank's file as it is now.
    if (request.topics && view.bank && !view.bank->bank)
        return failure(err,
                       QStringLiteral("темы — группы вопросов банка, а банк %1 не читается: %2")
                           .arg(native(view.bank->path), one_line(view.bank->error)));
    if (progress) {
        // The warnings before the line that replaces them.
        err.flush();
        progress->step(QStringLiteral("kvizard: составляется %1…").arg(native(request.output)));
    }

    QByteArray bytes;
    QString what;
    if (request.mistakes) {
        const std::vector<MistakeSheet> sheets = mistake_sheets(view, view.shown);
        if (sheets.empty())
            return failure(err,
                           QStringLiteral("работу над ошибками печатать не для кого: нет попыток учеников с "
                                          "записью ответов"));
        bytes = mistakes_pdf(sheets);
        if (bytes.isEmpty())
            return failure(err, QStringLiteral("не удалось составить %1").arg(native(request.output)));
        what = QStringLiteral("работа над ошибками (листов: %1)").arg(sheets.size());
    } else if (format == Format::pdf) {
        ClassReport report = class_report(view, view.shown);
        qint64 without_record = 0;
        for (const JournalRow &row : data->journal.rows)
            without_record += row.has_record ? 0 : 1;
        if (query.filter.bank && without_record > 0)
            report.notes.append(QStringLiteral("Строк файла учёта без записи ответов: %1. Их банк не известен, в "
                                               "журнал отчёта они не вошли.")
                                    .arg(without_record));
        PageProgress pages;
        if (progress)
            pages = [&](int page, int total) {
                progress->step(QStringLiteral("kvizard: составляется %1: страница %2 из %3")
                                   .arg(native(request.output))
                                   .arg(page)
                                   .arg(total));
            };
        bytes = class_report_pdf(report, pages);
        what = QStringLiteral("отчёт по тесту (строк журнала: %1)").arg(report.journal_attempts);
        // A school's journal is a million cells.
        leave_to_the_system(report);
    } else {
        const ViewTable which = request.items ? ViewTable::questions
            : request.matrix                  ? ViewTable::matrix
            : request.summary                 ? ViewTable::summary
            : request.topics                  ? ViewTable::topics
            : request.classes                 ? ViewTable::classes
                                              : ViewTable::journal;
        if (format == Format::csv) {
            // The rows written as they are made: a school's journal is
            // never held as cells. Its rows (and the matrix's) are made in
            // pieces at once, each a text of its own, joined behind the
            // first, which has room for them all.
            give_back_free_memory();
            const qsizetype expected = which == ViewTable::journal ? qsizetype(view.shown.size()) : 0;
            CsvRows rows(expected);
            std::vector<CsvRows> later;
            const PieceSink sink{
                [&later, expected](size_t pieces) {
                    // Each piece's room taken once, as the rows' is: the
                    // smaller buffers it outgrew would stay in its thread's heap.
                    for (size_t k = 1; k < pieces; ++k)
                        later.emplace_back(expected / qsizetype(pieces) + 1);
                },
                [&rows, &later](size_t piece, TableRow &row) { (piece == 0 ? rows : later[piece - 1]).add(row); }};
            const Table table = view_file_table(view, which, nullptr, std::min<size_t>(usable_cores(), 6), sink);
            for (CsvRows &piece : later)
                rows.append(std::move(piece));
            later.clear();
            what = QStringLiteral("таблица «%1» (строк: %2)").arg(table.name).arg(rows.count());
            bytes = csv_bytes(table, std::move(rows));
        } else {
            const Table table = view_file_table(view, which);
            what = QStringLiteral("таблица «%1» (строк: %2)").arg(table.name).arg(table.rows.size());
            const Outcome<QByteArray> workbook = xlsx_bytes(table);
            if (!workbook)
                return failure(err,
                               QStringLiteral("не удалось составить %1: %2")
                                   .arg(native(request.output), workbook.failure().message));
            bytes = workbook.value();
        }
    }

    if (progress)
        progress->finish();
    // The file holds the class's names and results: the teacher's alone.
    if (const std::optional<QString> error = write_output(request.output, bytes, Readers::owner))
        return failure(err, QStringLiteral("не удалось записать %1: %2").arg(native(request.output), *error));
    out << "Записан файл " << native(request.output) << ": " << what << '\n';
    leave_to_the_system(view);
    return 0;
}

} // namespace kvizard
