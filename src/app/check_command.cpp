#include "app/check_command.h"

#include "core/bank/bank_reader.h"
#include "core/bank/messages.h"
#include "core/bank/settings_reader.h"
#include "core/text/text_conventions.h"
#include "core/text/text_file.h"

#include <QTextStream>

namespace kvizard {

namespace {

void print(QTextStream &err, const Diagnostic &diagnostic)
{
    QString message = diagnostic.message;
    message.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    err << diagnostic.file << ':';
    if (diagnostic.line > 0)
        err << diagnostic.line << ':';
    err << ' ' << message << '\n';
}

void print_summary(QTextStream &out, const TestBank &bank, const QString &path)
{
    out << "База: " << path << '\n';
    out << "Вопросов в базе: " << bank.total_questions << '\n';
    out << "Групп: " << bank.group_count << " (первые вопросы:";
    for (qint32 k = 1; k <= bank.group_count; ++k)
        out << (k > 1 ? ", " : " ") << bank.group_starts[k];
    out << ")\n";
    out << "Вопросов в тесте: " << bank.test_length << '\n';
    out << "Время теста, минут: " << bank.time_limit << '\n';
    out << "Оценок: " << bank.grade_count << '\n';
    for (qint16 k = 1; k <= bank.grade_count; ++k)
        out << "  от " << bank.grade_thresholds[k] << "%: " << trim_spaces(bank.grade_names[k]) << '\n';
}

} // namespace

int run_check(const QStringList &args, const QString &settings_path, QTextStream &out, QTextStream &err)
{
    if (args.size() > 1) {
        err << "kvizard: --check takes at most one database file\n";
        return 2;
    }
    const WarningSink warn = [&err](const Diagnostic &warning) { print(err, warning); };
    const FileExists exists = is_ordinary_file;

    QString path;
    auto bank = [&]() -> Outcome<TestBank> {
        if (args.isEmpty())
            return read_test_bank(settings_path, exists, warn);
        path = args.first();
        if (!exists(path))
            return Diagnostic{path, 0, messages::bank_missing()};
        return read_bank(path, warn);
    }();
    if (!bank) {
        print(err, bank.failure());
        return 1;
    }
    if (path.isEmpty())
        path = bank.value().database_path;
    print_summary(out, bank.value(), path);
    return 0;
}

} // namespace kvizard
