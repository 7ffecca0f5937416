// The teacher's statistics over a school's answer record file, beside the
// floor of the same job: reading the file line by line and parsing each
// line's JSON with QJsonDocument, keeping nothing. Each side runs once in a
// fresh process, as the results window reads the file once; the process
// reports its time and its peak resident set.
//
//   kvizard_results_bench [--records=DIR] [Google Benchmark flags]
//
// The record file (100,000 attempts of 20 questions) is generated into DIR
// (by default build-bench/records/) the first time it is needed, from a
// bank of 200 questions in 4 groups that scripts/generate-bank.py writes.
// bench/summary_results.py prints the figures against the goals.

#include "child_process.h"
#include "record_generator.h"

#include "core/bank/bank_reader.h"
#include "core/records/answer_record.h"
#include "core/results/scoring.h"
#include "core/session/question_draw.h"
#include "core/session/random_source.h"
#include "core/stats/attempt_selection.h"
#include "core/stats/statistics.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace kvizard {

namespace {

using bench::run_program;
using bench::status_kb;

constexpr qint32 bank_questions = 200;
constexpr qint32 bank_groups = 4;
constexpr qint32 test_length = 20;
constexpr qint32 attempt_count = 100000;
constexpr qint32 student_count = 3000;
constexpr quint64 seed = 20261222;
const QString default_name = bench::default_name();

std::string records_dir = KVIZARD_RECORDS_CACHE;

std::string bank_file()
{
    return records_dir + "/bank-" + std::to_string(bank_questions) + ".txt";
}

std::string records_file()
{
    return records_dir + "/records-" + std::to_string(attempt_count) + "x" + std::to_string(test_length) + ".jsonl";
}

// ---- the record file ----

// Generates the bank and the record file when missing; each is written to a
// side file first, so that an interrupted run leaves no half file behind.
bool ensure_records()
{
    const std::string path = records_file();
    if (QFileInfo::exists(QString::fromStdString(path)))
        return true;
    QDir().mkpath(QString::fromStdString(records_dir));
    const std::string bank = bank_file();
    if (!QFileInfo::exists(QString::fromStdString(bank))) {
        int status = 0;
        const std::string side = bank + ".part";
        run_program({"/usr/bin/env", "python3", KVIZARD_BANK_GENERATOR, std::to_string(bank_questions),
                     std::to_string(bank_groups)},
                    side.c_str(), status);
        if (status != 0 || std::rename(side.c_str(), bank.c_str()) != 0) {
            std::remove(side.c_str());
            return false;
        }
    }
    Outcome<TestBank> read = read_bank(QString::fromStdString(bank), {});
    const std::optional<QByteArray> sha256 = file_sha256(QString::fromStdString(bank));
    if (!read || !sha256)
        return false;
    std::fprintf(stderr, "generating %s\n", path.c_str());
    bench::RecordGenerator generator(std::move(read.value()), test_length,
                                     QStringLiteral("/srv/школа/география/bank-200.txt"), seed);
    generator.set_bank_sha256(*sha256);
    const std::string side = path + ".part";
    QFile out(QString::fromStdString(side));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool written = true;
    for (qint32 k = 0; k < attempt_count && written; ++k)
        written = out.write(record_line(generator.next())) >= 0;
    out.close();
    if (!written || out.error() != QFileDevice::NoError || std::rename(side.c_str(), path.c_str()) != 0) {
        std::remove(side.c_str());
        return false;
    }
    return true;
}

// ---- the fresh process ----

// The floor: the file's lines, read in the reader's pieces, each parsed by
// QJsonDocument and dropped. The number of objects parsed.
long parse_lines_floor(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qsizetype size = qsizetype(std::clamp<qint64>(file.size() + 1, 4096, qint64(1) << 18));
    QByteArray piece(size, Qt::Uninitialized);
    QByteArray line;
    long objects = 0;
    const auto parse = [&] {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        objects += document.isObject() ? 1 : 0;
        line.resize(0);
    };
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got <= 0)
            break;
        const char *at = piece.constData();
        const char *const end = at + got;
        while (at < end) {
            const auto *lf = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
            line.append(at, (lf ? lf : end) - at);
            if (!lf)
                break;
            parse();
            at = lf + 1;
        }
    }
    if (!line.isEmpty())
        parse();
    return objects;
}

long long nanoseconds_since(std::chrono::steady_clock::time_point start)
{
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

// The child's side: one variant on the record file, then its resident set
// at the start and at its highest (VmHWM, the new image's own high-water
// mark), how many attempts it read and how long the work took, and for the
// statistics how long each step took. The result stays alive to the end:
// the process ends with _exit(), since freeing is no part of the work.
int peak_child(const char *variant, const char *path_text)
{
    const QString path = QString::fromLocal8Bit(path_text);
    const long start_kb = status_kb("VmRSS");
    const auto started = std::chrono::steady_clock::now();
    long long steps[4] = {0, 0, 0, 0};
    long items = -1;
    long selected = 0;
    long questions = 0;
    if (std::strcmp(variant, "floor") == 0) {
        items = parse_lines_floor(path);
    } else {
        const Selection selection = std::strcmp(variant, "stats_all") == 0 ? Selection::all : default_selection;
        auto step = started;
        const RecordFile file = read_answer_records(path);
        steps[0] = nanoseconds_since(step);
        step = std::chrono::steady_clock::now();
        const AttemptSet set = select_attempts(file.attempts, selection, default_name);
        steps[1] = nanoseconds_since(step);
        step = std::chrono::steady_clock::now();
        const std::vector<QString> grades = {QStringLiteral("неудовлетворительно"), QStringLiteral("удовлетворительно"),
                                             QStringLiteral("хорошо"), QStringLiteral("отлично")};
        const TestStatistics test = test_statistics(set, grades);
        steps[2] = nanoseconds_since(step);
        step = std::chrono::steady_clock::now();
        const std::vector<QuestionStatistics> figures = question_statistics(set);
        steps[3] = nanoseconds_since(step);
        benchmark::DoNotOptimize(test.mean);
        items = file.error.isEmpty() && file.unreadable.count == 0 ? long(file.attempts.size()) : -1;
        selected = long(set.size());
        questions = long(figures.size());
    }
    const long long elapsed = nanoseconds_since(started);
    std::printf("%ld %ld %ld %ld %ld %lld %lld %lld %lld %lld\n", start_kb, status_kb("VmHWM"), items, selected,
                questions, elapsed, steps[0], steps[1], steps[2], steps[3]);
    std::fflush(stdout);
    _exit(items > 0 ? 0 : 1);
}

void bm_fresh_process(benchmark::State &state, const char *variant)
{
    if (!ensure_records()) {
        state.SkipWithError("the record file could not be generated");
        return;
    }
    long start_kb = 0, peak_kb = 0, items = 0, selected = 0, questions = 0;
    long long elapsed_ns = 0, steps[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        int status = 0;
        const std::string text =
            run_program({"/proc/self/exe", std::string("--kvizard-peak=") + variant, records_file()}, nullptr, status);
        if (status != 0
            || std::sscanf(text.c_str(), "%ld %ld %ld %ld %ld %lld %lld %lld %lld %lld", &start_kb, &peak_kb, &items,
                           &selected, &questions, &elapsed_ns, &steps[0], &steps[1], &steps[2], &steps[3])
                != 10) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        state.SetIterationTime(static_cast<double>(elapsed_ns) * 1e-9);
    }
    const double file_bytes = static_cast<double>(QFileInfo(QString::fromStdString(records_file())).size());
    state.counters["file_MB"] = file_bytes / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024;
    state.counters["start_MB"] = static_cast<double>(start_kb) / 1024;
    state.counters["attempts"] = static_cast<double>(items);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file_bytes));
    if (std::strcmp(variant, "floor") != 0) {
        state.counters["selected"] = static_cast<double>(selected);
        state.counters["questions"] = static_cast<double>(questions);
        const char *const names[] = {"read_ms", "select_ms", "test_ms", "questions_ms"};
        for (int k = 0; k < 4; ++k)
            state.counters[names[k]] = static_cast<double>(steps[k]) * 1e-6;
    }
}

void register_benchmarks()
{
    // The floor first: the same file, from the page cache either way once
    // generated.
    for (const char *variant : {"floor", "stats", "stats_all"})
        benchmark::RegisterBenchmark(("records/" + std::string(variant)).c_str(), bm_fresh_process, variant)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

} // namespace

} // namespace kvizard

int main(int argc, char **argv)
{
    return kvizard::bench::benchmark_main(argc, argv, "--records=", kvizard::records_dir, kvizard::peak_child,
                                          kvizard::register_benchmarks);
}
