#include "app/report_command.h"

#include "core/bank/bank_reader.h"
#include "core/bank/settings_reader.h"
#include "core/export/class_report.h"
#include "core/export/csv_writer.h"
#include "core/export/report_tables.h"
#include "core/export/xlsx_writer.h"
#include "core/records/answer_record.h"
#include "core/records/log_reader.h"
#include "core/text/text_file.h"
#include "report/class_report_pdf.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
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

// The bank's grades in the order of its scale, where the bank can still
// be read; else none, and the grades come in the order of the ratings.
std::vector<QString> grade_order_of(const QString &bank_path)
{
    if (bank_path.isEmpty() || !is_ordinary_file(bank_path))
        return {};
    const Outcome<TestBank> bank = read_bank(bank_path, {});
    if (!bank)
        return {};
    const TestBank &read = bank.value();
    return std::vector<QString>(read.grade_names.begin() + 1, read.grade_names.end());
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

bool write_file(const QString &path, const QByteArray &bytes, QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool report_is_pdf(const QString &output)
{
    return format_of(output) == Format::pdf;
}

int run_report(const ReportRequest &request, const QString &settings_path, QTextStream &out, QTextStream &err)
{
    if (request.logs.size() > 1)
        return usage(err, QStringLiteral("--report принимает не больше одного файла учёта результатов"));
    if (request.output.isEmpty())
        return usage(err, QStringLiteral("для --report нужен --output FILE: файл .csv, .xlsx или .pdf"));
    if (request.items && request.matrix)
        return usage(err, QStringLiteral("--items и --matrix не задаются вместе: выберите одно"));
    if (request.selections.size() > 1)
        return usage(err, QStringLiteral("задайте не больше одного из --first, --last, --best, --all"));
    const std::optional<Format> format = format_of(request.output);
    if (!format)
        return usage(err, QStringLiteral("формат %1 не понятен по расширению: нужно .csv, .xlsx или .pdf")
                              .arg(native(request.output)));
    if (*format == Format::pdf && (request.items || request.matrix))
        return usage(err, QStringLiteral("отчёт в PDF — журнал с показателями и вопросами; --items и --matrix "
                                         "пишутся в .csv или .xlsx"));

    // The log, and the name that belongs to no student.
    QString log_path;
    QString default_name;
    const Outcome<Settings> settings = read_settings(settings_path);
    if (request.logs.isEmpty()) {
        if (!settings) {
            err << native(settings_path) << ": " << one_line(settings.failure().message) << '\n';
            return 1;
        }
        log_path = settings.value().log_path;
    } else {
        log_path = request.logs.first();
    }
    if (settings)
        default_name = settings.value().default_name;

    const LogFile log = read_log_file(log_path, QLocale::system());
    if (!log.error.isEmpty())
        return failure(err, QStringLiteral("не удалось прочитать файл учёта результатов %1: %2")
                                .arg(native(log_path), log.error));
    warn_unreadable(err, log_path, log.unreadable);

    const QString records_path = answer_record_path(log_path);
    RecordFile records;
    const std::optional<QString> records_off = records_off_reason(log_path);
    if (!records_off) {
        records = read_answer_records(records_path);
        if (!records.error.isEmpty())
            return failure(err, QStringLiteral("не удалось прочитать файл ответов %1: %2")
                                    .arg(native(records_path), records.error));
        warn_unreadable(err, records_path, records.unreadable);
    } else if (request.items || request.matrix) {
        return failure(err, QStringLiteral("вопросы и ответы берутся из файла ответов, а его нет: %1").arg(*records_off));
    }

    // The bank of the question table, the matrix and the report.
    const QString bank = request.bank.isEmpty() ? newest_bank(records.attempts) : request.bank;
    std::vector<Attempt> of_bank;
    for (const Attempt &attempt : records.attempts)
        if (same_bank(attempt.bank_path, bank))
            of_bank.push_back(attempt);
    const bool uses_bank = *format == Format::pdf || request.items || request.matrix;
    if (uses_bank && !request.bank.isEmpty() && of_bank.empty()) {
        QStringList banks;
        for (const Attempt &attempt : records.attempts)
            if (!banks.contains(attempt.bank_path))
                banks.append(attempt.bank_path);
        QString message = QStringLiteral("в файле ответов %1 нет попыток по банку %2")
                              .arg(native(records_path), native(request.bank));
        if (!banks.isEmpty())
            message += QStringLiteral("; банки в записях: ") + banks.join(QStringLiteral(", "));
        return failure(err, message);
    }
    const QString bank_path = of_bank.empty() ? QString() : of_bank.back().bank_path;

    const std::optional<Selection> chosen =
        request.selections.isEmpty() ? std::nullopt : std::optional<Selection>(request.selections.first());
    const Selection statistics_selection = chosen.value_or(default_selection);
    const Selection journal_selection = chosen.value_or(Selection::all);
    const std::vector<JournalRow> journal = join_journal(log.entries, records.attempts);

    QByteArray bytes;
    QString what;
    if (*format == Format::pdf) {
        // The Журнал of the report is the bank's rows; lines without a
        // record have no bank, and go in only where nothing has one.
        std::vector<JournalRow> rows;
        qint64 without_record = 0;
        for (const JournalRow &row : journal) {
            if (!row.record)
                ++without_record;
            if (bank_path.isEmpty() || (row.record && same_bank(row.record->bank_path, bank)))
                rows.push_back(row);
        }
        const AttemptSet attempts = select_attempts(of_bank, statistics_selection, default_name);
        ClassReport report = class_report(bank_path, select_journal(rows, journal_selection, default_name), attempts,
                                          statistics_selection, grade_order_of(bank_path), false);
        if (records_off)
            report.notes.append(QStringLiteral("Ответы учеников не записываются (%1): в отчёте только журнал.")
                                    .arg(*records_off));
        else if (!bank_path.isEmpty() && without_record > 0)
            report.notes.append(QStringLiteral("Строк файла учёта без записи ответов: %1. Их банк не известен, "
                                               "в журнал отчёта они не вошли.")
                                    .arg(without_record));
        bytes = class_report_pdf(report);
        what = QStringLiteral("отчёт по тесту (строк журнала: %1)").arg(report.journal_attempts);
    } else {
        Table table;
        if (request.items) {
            table = question_table(question_statistics(select_attempts(of_bank, statistics_selection, default_name)));
        } else if (request.matrix) {
            table = answer_matrix(select_attempts(of_bank, statistics_selection, default_name));
        } else {
            table = journal_table(select_journal(journal, journal_selection, default_name));
        }
        what = QStringLiteral("таблица «%1» (строк: %2)").arg(table.name).arg(table.rows.size());
        if (*format == Format::csv) {
            bytes = csv_bytes(table);
        } else {
            const Outcome<QByteArray> workbook = xlsx_bytes(table);
            if (!workbook)
                return failure(err, QStringLiteral("не удалось составить %1: %2")
                                        .arg(native(request.output), workbook.failure().message));
            bytes = workbook.value();
        }
    }

    QString error;
    if (!write_file(request.output, bytes, error))
        return failure(err, QStringLiteral("не удалось записать %1: %2").arg(native(request.output), error));
    out << "Записан файл " << native(request.output) << ": " << what << '\n';
    return 0;
}

} // namespace kvizard
