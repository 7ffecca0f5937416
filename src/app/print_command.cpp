#include "app/print_command.h"

#include "app/check_command.h"
#include "core/bank/settings_reader.h"
#include "core/records/answer_record.h"
#include "core/session/paper_test.h"
#include "core/session/random_source.h"
#include "core/text/output_file.h"
#include "core/text/text_file.h"
#include "report/paper_pages.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <limits>

namespace kvizard {

namespace {

// More than any school prints at once; a typing slip beyond it would
// otherwise write pages for a long time.
constexpr qint32 most_variants = 999;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What is wrong with the command line, or nothing.
std::optional<QString> usage_error(const PrintRequest &request)
{
    if (request.banks.size() > 1)
        return QStringLiteral("kvizard: --print печатает по одной базе вопросов, а названо баз: %1")
            .arg(request.banks.size());
    if (request.output.isEmpty())
        return QStringLiteral("kvizard: --print: укажите файл PDF, в который печатать: --output ФАЙЛ.pdf");
    if (request.all && (request.variants || request.seed || request.answer_sheets || request.keys))
        return QStringLiteral("kvizard: --all печатает всю базу для проверки, без вариантов: --variants, --seed, "
                              "--answer-sheet и --key с ним не указывают");
    if (request.all && request.shuffle_answers)
        return QStringLiteral("kvizard: --shuffle-answers переставляет ответы в вариантах, а --all печатает базу без "
                              "вариантов: их не указывают вместе");
    return std::nullopt;
}

} // namespace

int run_print(const PrintRequest &request, const QString &settings_path, const SeedSource &fresh_seed, QTextStream &out,
              QTextStream &err)
{
    if (const auto error = usage_error(request)) {
        err << *error << '\n';
        return 2;
    }
    qint32 count = 1;
    if (request.variants) {
        bool ok = false;
        count = request.variants->toInt(&ok);
        if (!ok || count < 1 || count > most_variants) {
            err << "kvizard: --variants: число вариантов от 1 до " << most_variants << ", а не «" << *request.variants
                << "»\n";
            return 2;
        }
    }
    std::optional<quint64> seed;
    if (request.seed) {
        bool ok = false;
        seed = request.seed->toULongLong(&ok);
        if (!ok) {
            err << "kvizard: --seed: целое число от 0 до " << std::numeric_limits<quint64>::max() << ", а не «"
                << *request.seed << "»\n";
            return 2;
        }
    }

    // A link, a device or a folder at --output, before anything is read.
    if (const std::optional<QString> refused = output_refusal(request.output, request.force)) {
        err << "kvizard: --output: " << native(request.output) << " — " << *refused << '\n';
        return 2;
    }
    const auto checked = read_checked_bank(request.banks, settings_path, err);
    if (!checked)
        return 1;
    if (same_file(request.output, checked->path) || same_file(request.output, settings_path)) {
        err << "kvizard: --output: " << native(request.output)
            << " — это файл базы или настроек; укажите для PDF другой файл\n";
        return 2;
    }
    // Nor the results the settings name, though --print does not read them.
    if (const Outcome<Settings> settings = read_settings(settings_path)) {
        const QString &log = settings.value().log_path;
        if (same_file(request.output, log) || same_file(request.output, answer_record_path(log))) {
            err << "kvizard: --output: " << native(request.output)
                << " — это файл учёта результатов или ответов из настроек; укажите для PDF другой файл\n";
            return 2;
        }
    }

    const TestBank &bank = checked->bank;
    const QString bank_name = QFileInfo(checked->path).fileName();
    const bool seed_given = seed.has_value();
    if (!seed)
        seed = fresh_seed();

    // The pages are made in memory, then written as the teacher's alone
    // (they hold the keys).
    QByteArray pages;
    QBuffer file(&pages);
    file.open(QIODevice::WriteOnly);
    bool written = false;
    if (request.all) {
        written = write_proof_sheet(file, bank, bank_name);
    } else {
        Mt19937Random random;
        PaperTest test;
        test.variants = draw_variants(bank, count, *seed, random);
        if (request.shuffle_answers)
            shuffle_answers(bank, test.variants, *seed);
        test.answers_shuffled = request.shuffle_answers;
        test.answer_sheets = request.answer_sheets;
        test.keys = request.keys;
        test.seed = *seed;
        test.bank_name = bank_name;
        written = write_paper_test(file, bank, test);
    }
    file.close();
    const std::optional<QString> error =
        written ? write_output(request.output, pages, Readers::owner) : QStringLiteral("PDF не составлен");
    if (error) {
        err << "kvizard: не удалось записать " << native(request.output) << ": " << *error << '\n';
        return 1;
    }

    out << "Записан файл PDF: " << native(request.output) << '\n';
    if (!request.all && !seed_given)
        out << "Варианты вытянуты с --seed " << *seed
            << (request.shuffle_answers ? ": с этим числом и --shuffle-answers печатаются те же варианты\n"
                                        : ": с этим числом печатаются те же варианты\n");
    return 0;
}

} // namespace kvizard
