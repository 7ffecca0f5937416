#include "app/check_command.h"

#include "app/diagnostic_print.h"
#include "app/leave_to_the_system.h"
#include "core/bank/answer_slots.h"
#include "core/bank/bank_reader.h"
#include "core/bank/check_notes.h"
#include "core/bank/messages.h"
#include "core/bank/settings_reader.h"
#include "core/records/answer_record.h"
#include "core/review/topic_results.h"
#include "core/text/text_conventions.h"
#include "core/text/text_file.h"

#include <QFile>
#include <QTextStream>

#include <memory>

namespace kvizard {

namespace {

// A warning for a file that is not text in either encoding, from its
// first bytes; whether it was given.
bool check_is_text(QTextStream &err, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray start = file.read(notes::unusual_file_window);
    const auto kind = notes::unusual_file(start);
    if (kind)
        print_warning(err, Diagnostic{path, 1, *kind, {notes::save_as_text()}});
    return !kind;
}

void print_summary(QTextStream &out, const TestBank &bank, const QString &path)
{
    out << "База: " << path << '\n';
    out << "Вопросов в базе: " << bank.total_questions << '\n';
    out << "Групп: " << bank.group_count << " (первые вопросы:";
    for (qint32 k = 1; k <= bank.group_count; ++k)
        out << (k > 1 ? ", " : " ") << bank.group_starts[k];
    out << ")\n";
    // The topics of the teacher's results, where the head names any.
    if (!bank.group_names.empty()) {
        const std::vector<QString> topics = topic_names(bank);
        out << "Темы групп:\n";
        for (size_t k = 0; k < topics.size(); ++k)
            out << "  " << (k + 1) << ": " << topics[k] << '\n';
    }
    out << "Вопросов в тесте: " << bank.test_length << '\n';
    out << "Время теста, минут: " << bank.time_limit << '\n';
    out << "Оценок: " << bank.grade_count << '\n';
    for (qint16 k = 1; k <= bank.grade_count; ++k)
        out << "  от " << bank.grade_thresholds[k] << "%: " << trim_spaces(bank.grade_names[k]) << '\n';
}

// A warning when one slot holds the best answer of most questions, at the
// first of them.
void warn_of_slot_bias(QTextStream &err, const TestBank &bank, const QString &path)
{
    if (const std::optional<SlotBias> bias = slot_bias(slot_points(bank)))
        print_warning(
            err, Diagnostic{path, bank.questions[bias->first + 1].line, notes::best_answers_in_one_slot(*bias), {}});
}

} // namespace

std::optional<CheckedBank> read_checked_bank(const QStringList &named, const QString &settings_path, QTextStream &err)
{
    const WarningSink warn = [&err](const Diagnostic &warning) { print_diagnostic(err, warning); };
    const WarningSink notes = [&err](const Diagnostic &warning) { print_warning(err, warning); };
    // Each file is looked at before it is read, so that its warning comes
    // before the messages that its bytes cause.
    QStringList not_text;
    const FileExists exists = [&err, &not_text](const QString &file) {
        const bool found = is_ordinary_file(file);
        if (found && !check_is_text(err, file))
            not_text << file;
        return found;
    };

    auto bank = [&]() -> Outcome<TestBank> {
        if (named.isEmpty())
            return read_test_bank(settings_path, exists, warn, notes);
        const QString &path = named.first();
        if (!exists(path))
            return Diagnostic{path, 0, messages::bank_missing(), {notes::bank_named_on_command_line()}};
        return read_bank(path, warn, notes);
    }();
    if (!bank) {
        // The hints of a file that is no text, the head as read among
        // them, would only quote its bytes.
        Diagnostic failure = bank.failure();
        if (not_text.contains(failure.file))
            failure.hints.clear();
        // A pipe or a device in the file's place is not "not found".
        if (const std::optional<QString> reason = not_an_ordinary_file(failure.file))
            failure.hints.prepend(*reason);
        print_diagnostic(err, failure);
        return std::nullopt;
    }
    const QString path = named.isEmpty() ? bank.value().database_path : named.first();
    return CheckedBank{std::move(bank.value()), path};
}

int run_check(const QStringList &args, const QString &settings_path, QTextStream &out, QTextStream &err)
{
    if (args.size() > 1) {
        err << "kvizard: --check takes at most one database file\n";
        return 2;
    }
    auto checked = read_checked_bank(args, settings_path, err);
    if (!checked)
        return 1;
    warn_of_slot_bias(err, checked->bank, checked->path);
    print_summary(out, checked->bank, checked->path);
    // The log is known from the settings alone; a bank named on the
    // command line is checked without them.
    if (args.isEmpty()) {
        if (const auto off = records_off_reason(checked->bank.log_path))
            out << "Ответы учеников не записываются: " << *off << '\n';
    }
    leave_to_the_system(checked->bank);
    return 0;
}

} // namespace kvizard
