#include "app/exchange_commands.h"

#include "app/check_command.h"
#include "app/diagnostic_print.h"
#include "app/leave_to_the_system.h"
#include "core/bank/bank_reader.h"
#include "core/bank/check_notes.h"
#include "core/exchange/aiken_reader.h"
#include "core/exchange/answer_order.h"
#include "core/exchange/exchange_messages.h"
#include "core/exchange/exchange_text.h"
#include "core/exchange/gift_reader.h"
#include "core/exchange/gift_writer.h"
#include "core/exchange/html_text.h"
#include "core/exchange/import_bank.h"
#include "core/exchange/moodle_xml_reader.h"
#include "core/exchange/moodle_xml_writer.h"
#include "core/text/output_file.h"
#include "core/text/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <variant>

namespace kvizard {

namespace {

using namespace exchange;

struct Usage {
    QString problem;
};

struct ImportRequest {
    QString input;
    QString output;
    std::optional<ExchangeFormat> format;
    TextEncoding encoding = TextEncoding::utf8;
    std::optional<InputEncoding> input_encoding;
    std::optional<qint32> length;
    std::optional<qint16> time;
    bool keep_order = false;
    bool force = false;
};

struct ExportRequest {
    QString bank;
    QString output;
    ExchangeFormat format = ExchangeFormat::gift;
    bool force = false;
};

std::optional<qint32> whole_number(const QString &text, qint32 low, qint32 high)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

std::variant<ImportRequest, ExportRequest, Usage> request_of(const ExchangeArguments &a)
{
    const bool importing = a.import_file.has_value();
    const bool exporting = a.export_bank.has_value();
    if (importing == exporting)
        return Usage{importing ? QStringLiteral("--import и --export не даются вместе")
                               : QStringLiteral("--format, --encoding, --length, --time и --force даются вместе с "
                                                "--import или --export")};
    if (!a.positional.isEmpty())
        return Usage{QStringLiteral("лишние аргументы: ") + a.positional.join(u' ')};
    const QString output = a.output.value_or(QString());
    if (output.isEmpty())
        return Usage{importing ? QStringLiteral("--import требует --output BANK, файл банка, который будет записан")
                               : QStringLiteral("--export требует --output FILE.gift или --output FILE.xml")};
    if (exporting) {
        if (a.format || a.encoding || a.length || a.time)
            return Usage{QStringLiteral("--format, --encoding, --length и --time даются с --import; формат --export "
                                        "определяет расширение файла после --output")};
        if (a.keep_order)
            return Usage{QStringLiteral("--keep-order даётся с --import; --export пишет ответы в порядке банка")};
        ExportRequest request{*a.export_bank, output, ExchangeFormat::gift, a.force};
        if (output.endsWith(QLatin1StringView(".xml"), Qt::CaseInsensitive))
            request.format = ExchangeFormat::moodle_xml;
        else if (!output.endsWith(QLatin1StringView(".gift"), Qt::CaseInsensitive))
            return Usage{QStringLiteral("--export пишет GIFT или Moodle XML: файл после --output должен кончаться на "
                                        ".gift или .xml, а не «%1»")
                             .arg(output)};
        return request;
    }

    ImportRequest request;
    request.input = *a.import_file;
    request.output = output;
    request.keep_order = a.keep_order;
    request.force = a.force;
    if (a.format) {
        const QString format = a.format->trimmed().toLower();
        if (format == u"gift")
            request.format = ExchangeFormat::gift;
        else if (format == u"aiken")
            request.format = ExchangeFormat::aiken;
        else if (format == u"moodle-xml" || format == u"xml")
            request.format = ExchangeFormat::moodle_xml;
        else
            return Usage{QStringLiteral("--format бывает gift, aiken или moodle-xml, а не «%1»").arg(*a.format)};
    }
    if (a.encoding) {
        const QString encoding = a.encoding->trimmed().toLower();
        if (encoding == u"utf-8" || encoding == u"utf8")
            request.encoding = TextEncoding::utf8;
        else if (encoding == u"cp1251" || encoding == u"windows-1251")
            request.encoding = TextEncoding::windows_1251;
        else
            return Usage{QStringLiteral("--encoding бывает utf-8 или cp1251, а не «%1»").arg(*a.encoding)};
    }
    if (a.input_encoding) {
        const QString encoding = a.input_encoding->trimmed().toLower();
        if (encoding == u"utf-8" || encoding == u"utf8")
            request.input_encoding = InputEncoding::utf8;
        else if (encoding == u"cp1251" || encoding == u"windows-1251")
            request.input_encoding = InputEncoding::windows_1251;
        else if (encoding == u"cp1252" || encoding == u"windows-1252")
            request.input_encoding = InputEncoding::windows_1252;
        else if (encoding == u"utf-16" || encoding == u"utf16")
            request.input_encoding = InputEncoding::utf16;
        else
            return Usage{QStringLiteral("--input-encoding бывает utf-8, cp1251, cp1252 или utf-16, а не «%1»")
                             .arg(*a.input_encoding)};
    }
    if (a.length) {
        request.length = whole_number(*a.length, 1, std::numeric_limits<qint32>::max());
        if (!request.length)
            return Usage{
                QStringLiteral("--length — число вопросов в тесте, целое и больше 0, а не «%1»").arg(*a.length)};
    }
    if (a.time) {
        const auto minutes = whole_number(*a.time, 1, 32767);
        if (!minutes)
            return Usage{QStringLiteral("--time — минуты на весь тест, от 1 до 32767, а не «%1»").arg(*a.time)};
        request.time = qint16(*minutes);
    }
    return request;
}

// The whole of a file named on the command line, or the message why not.
// The bytes are read into one buffer of the file's size, in pieces, so
// that a file that grows meanwhile, or a pipe, is read no further than
// the largest question file.
Outcome<QByteArray> read_whole(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Diagnostic{path, 0, messages::input_missing(), {}};
    if (info.isDir())
        return Diagnostic{path, 0, messages::input_is_folder(), {}};
    if (info.size() > largest_question_file)
        return Diagnostic{path, 0, messages::file_too_large(largest_question_file), {}};
    QFile file;
    QString error;
    if (!open_ordinary_file(file, path, error))
        return Diagnostic{path, 0, messages::cannot_read(error), {}};
    constexpr qint64 piece = qint64(1) << 20;
    QByteArray bytes;
    bytes.reserve(info.size() + 1);
    for (;;) {
        const qsizetype had = bytes.size();
        const qint64 wanted = std::min(piece, largest_question_file + 1 - had);
        bytes.resize(had + wanted);
        const qint64 got = file.read(bytes.data() + had, wanted);
        if (got < 0)
            return Diagnostic{path, 0, messages::cannot_read(file.errorString()), {}};
        bytes.resize(had + got);
        if (bytes.size() > largest_question_file)
            return Diagnostic{path, 0, messages::file_too_large(largest_question_file), {}};
        if (got == 0)
            break;
    }
    return bytes;
}

// Whether the output may be written: not the file read, not a folder, and
// not there unless it may be replaced.
std::optional<Diagnostic> refuse_output(const QString &path, bool force, const QString &input = QString())
{
    if (!input.isEmpty() && same_file(path, input))
        return Diagnostic{path, 0, messages::output_is_input(), {}};
    const QFileInfo info(path);
    if (info.isDir())
        return Diagnostic{path, 0, messages::output_is_folder(), {}};
    // A device or a pipe is never replaced, even with --force.
    if (const std::optional<QString> special = output_refusal(path, true); special && info.exists())
        return Diagnostic{path, 0, *special, {}};
    if (info.exists() && !force)
        return Diagnostic{path, 0, messages::output_exists(), {}};
    return std::nullopt;
}

Diagnostic write_failure(const QString &path, const QString &reason)
{
    return Diagnostic{path, 0, messages::cannot_write(reason), {}};
}

// Writes the bytes as write_output() does, at the umask (students'
// machines read banks), replacing a file only with --force, and lets check
// read the file written before it takes the place of target.
std::optional<Diagnostic> write_exchange_file(const QString &target, const QByteArray &bytes, bool force,
                                              const std::function<std::optional<Diagnostic>(const QString &)> &check)
{
    std::optional<Diagnostic> refused;
    OutputOptions options{Readers::umask, force, {}};
    if (check)
        options.check = [&](const QString &written) {
            refused = check(written);
            return !refused;
        };
    const std::optional<OutputFailure> failed = write_output(target, bytes, options);
    if (!failed)
        return std::nullopt;
    if (refused)
        return refused;
    // Without --force a file that appeared meanwhile stays as it is.
    if (failed->exists)
        return refuse_output(target, false).value_or(write_failure(target, failed->reason));
    return write_failure(target, failed->reason);
}

// The questions of the file's bytes. A GIFT or Aiken file's bytes are let
// go once they are text, so that a large file is held once while it is
// read; Qt's XML reader decodes the bytes a piece at a time.
Outcome<ImportedQuestions> read_questions(QByteArray bytes, const ImportRequest &request, ExchangeFormat format,
                                          const HtmlToText &html, const WarningSink &warn)
{
    if (format == ExchangeFormat::moodle_xml) {
        // Qt's XML reader takes UTF-16 only with a byte order mark, or
        // little-endian: UTF-16 goes to it as UTF-8.
        std::optional<InputEncoding> encoding = request.input_encoding;
        if (!encoding && utf16_order(bytes.first(std::min(bytes.size(), notes::unusual_file_window))))
            encoding = InputEncoding::utf16;
        if (encoding)
            bytes = xml_in_utf8(bytes, *encoding);
        return read_moodle_xml(bytes, request.input, html, warn);
    }
    const Outcome<QString> text = decode_question_file(bytes, request.input, warn, request.input_encoding);
    bytes = QByteArray();
    if (!text)
        return text.failure();
    if (format == ExchangeFormat::aiken)
        return read_aiken(text.value(), request.input, warn);
    return read_gift(text.value(), request.input, html, warn);
}

int run_import(const ImportRequest &request, QTextStream &out, QTextStream &err)
{
    // Windows-1251 has no superscript or subscript characters.
    const HtmlToText html = html_to_text(request.encoding == TextEncoding::utf8 ? ScriptForm::unicode_where_possible
                                                                                : ScriptForm::spelled_out);
    const auto fail = [&err](const Diagnostic &failure) {
        print_diagnostic(err, failure);
        return 1;
    };
    if (auto refused = refuse_output(request.output, request.force, request.input))
        return fail(*refused);
    Outcome<QByteArray> bytes = read_whole(request.input);
    if (!bytes)
        return fail(bytes.failure());
    // Documents are told as such, whatever their name, unless the teacher
    // said how to read the file.
    if (!request.input_encoding)
        if (auto refused = refuse_unusual_file(bytes.value(), request.input))
            return fail(*refused);
    const std::optional<ExchangeFormat> format =
        request.format ? request.format : recognise_format(request.input, bytes.value());
    const bool format_by_content = !request.format && !format_of_name(request.input);
    if (!format)
        return fail(Diagnostic{request.input, 0, messages::format_not_recognised(), {}});
    const WarningSink warn = [&err](const Diagnostic &warning) { print_warning(err, warning); };
    Outcome<ImportedQuestions> questions =
        read_questions(std::exchange(bytes.value(), QByteArray()), request, *format, html, warn);
    if (!questions)
        return fail(questions.failure());

    ImportOptions options;
    options.test_length = request.length;
    options.time_limit = request.time;
    options.encoding = request.encoding;
    options.source_name = QFileInfo(request.input).fileName();
    options.format = *format;
    Outcome<NewBank> bank = make_bank(std::move(questions.value()), options, request.input, warn);
    if (!bank)
        return fail(bank.failure());
    qint32 rotated = 0;
    QByteArray bank_file;
    if (!request.keep_order) {
        // Ordered as it is written.
        OrderedBank ordered = ordered_bank_bytes(bank.value(), request.encoding);
        rotated = ordered.rotated;
        bank_file = std::move(ordered.bytes);
    } else {
        if (const std::optional<SlotBias> bias = slot_bias(slot_points(bank.value()))) {
            // The file's order, as asked for: the teacher hears what
            // --check will say of it.
            size_t q = 0;
            for (const NewGroup &group : bank.value().groups)
                for (const NewQuestion &question : group.questions)
                    if (q++ == bias->first)
                        warn(Diagnostic{
                            request.input, question.source_line, notes::best_answers_in_one_slot(*bias), {}});
        }
        bank_file = bank_bytes(bank.value(), request.encoding);
    }

    // The bank is read back as the program will read it before it takes
    // the place of the output.
    const auto reads_back = [&](const QString &written) -> std::optional<Diagnostic> {
        Outcome<TestBank> read = read_bank(written, {});
        const std::optional<qint64> differs =
            read ? first_difference(bank.value(), read.value()) : std::optional<qint64>(0);
        std::optional<Diagnostic> refused;
        if (differs) {
            refused = Diagnostic{request.input, *differs, messages::reads_back_otherwise(), {}};
            if (!read)
                refused->hints << read.failure().message;
        }
        // The bank read back, as the bank written below, is the system's
        // to free at exit.
        if (read)
            leave_to_the_system(read.value());
        return refused;
    };
    if (auto failed =
            write_exchange_file(request.output, std::exchange(bank_file, QByteArray()), request.force, reads_back))
        return fail(*failed);

    const NewBank &written = bank.value();
    out << "Записан банк " << request.output << ": вопросов " << written.total_questions() << ", групп "
        << written.groups.size() << "; вопросов в тесте " << written.test_length << ", минут на тест "
        << written.time_limit << ".\n";
    if (format_by_content)
        out << "Формат файла узнан по его содержимому: " << format_name(*format)
            << " (другой формат задаёт --format).\n";
    if (request.keep_order)
        out << "Ответы в порядке файла (--keep-order).\n";
    else if (rotated == 0)
        out << "Ответы переставлены по их тексту (порядок файла сохраняет --keep-order).\n";
    else
        out << "Ответы переставлены по их тексту; у " << rotated
            << (rotated % 10 == 1 && rotated % 100 != 11 ? " вопроса" : " вопросов")
            << " ещё и сдвинуты, чтобы лучший ответ не стоял слишком часто на одном месте (порядок файла сохраняет "
               "--keep-order).\n";
    if (written.skipped > 0)
        out << "Пропущено вопросов файла: " << written.skipped << " (почему — в предупреждениях выше).\n";
    leave_to_the_system(bank.value());
    return 0;
}

int run_export(const ExportRequest &request, QTextStream &out, QTextStream &err)
{
    const auto fail = [&err](const Diagnostic &failure) {
        print_diagnostic(err, failure);
        return 1;
    };
    if (auto refused = refuse_output(request.output, request.force, request.bank))
        return fail(*refused);
    // The bank is read as --check reads it, with its messages.
    const std::optional<CheckedBank> bank = read_checked_bank({request.bank}, QString(), err);
    if (!bank)
        return 1;
    const WarningSink warn = [&err](const Diagnostic &warning) { print_warning(err, warning); };
    const QByteArray bytes = request.format == ExchangeFormat::moodle_xml
        ? write_moodle_xml(bank->bank, request.bank, warn)
        : write_gift(bank->bank, request.bank, warn).toUtf8();
    if (auto failed = write_exchange_file(request.output, bytes, request.force, {}))
        return fail(*failed);
    out << "Записан файл " << request.output << " (" << format_name(request.format) << "): вопросов "
        << bank->bank.total_questions << ", групп " << bank->bank.group_count << ".\n";
    return 0;
}

} // namespace

int run_exchange(const ExchangeArguments &arguments, QTextStream &out, QTextStream &err)
{
    const auto request = request_of(arguments);
    if (const auto *usage = std::get_if<Usage>(&request)) {
        err << "kvizard: " << usage->problem << '\n';
        return 2;
    }
    if (const auto *import = std::get_if<ImportRequest>(&request))
        return run_import(*import, out, err);
    return run_export(std::get<ExportRequest>(request), out, err);
}

} // namespace kvizard
