// --report over a school's record files, beside the floor of its reading:
// parsing each line of the same file with simdjson's DOM parser, keeping
// nothing. Each side runs as a process of its own, the report as the
// program itself (kvizard --report), once per repetition; the time is the
// process's from start to exit, the memory its peak resident set.
//
//   kvizard_report_bench [--records=DIR] [--attempts=N] [Google Benchmark flags]
//
// The record files (10,000 and 100,000 attempts of 40 questions, and N more
// when --attempts gives them, such as 1000000) and the log lines they join
// are generated into DIR (by default build-bench/records/) the first time
// they are needed, from a bank of 400 questions in 8 groups that
// scripts/generate-bank.py writes. bench/summary_report.py prints the
// figures against the goals.

#include "child_process.h"
#include "record_generator.h"

#include "core/bank/bank_reader.h"
#include "core/records/answer_record.h"

#include <benchmark/benchmark.h>

#include <simdjson.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace kvizard {

namespace {

using bench::run_program;

constexpr qint32 bank_questions = 400;
constexpr qint32 bank_groups = 8;
constexpr qint32 test_length = 40;
constexpr quint64 seed = 20270101;

std::string records_dir = KVIZARD_RECORDS_CACHE;
std::vector<qint32> attempt_counts = {10000, 100000};

std::string bank_file()
{
    return records_dir + "/bank-" + std::to_string(bank_questions) + "x" + std::to_string(bank_groups) + ".txt";
}

// The log of n attempts; its record file is answer_record_path() of it.
std::string log_file(qint32 attempts)
{
    return records_dir + "/log-" + std::to_string(attempts) + "x" + std::to_string(test_length) + ".txt";
}

std::string records_file(qint32 attempts)
{
    return answer_record_path(QString::fromStdString(log_file(attempts))).toStdString();
}

bool ensure_bank()
{
    const std::string bank = bank_file();
    if (QFileInfo::exists(QString::fromStdString(bank)))
        return true;
    QDir().mkpath(QString::fromStdString(records_dir));
    int status = 0;
    const std::string side = bank + ".part";
    run_program({"/usr/bin/env", "python3", KVIZARD_BANK_GENERATOR, std::to_string(bank_questions),
                 std::to_string(bank_groups)},
                side.c_str(), status);
    if (status != 0 || std::rename(side.c_str(), bank.c_str()) != 0) {
        std::remove(side.c_str());
        return false;
    }
    return true;
}

// Generates the log and its record file when missing, one attempt at a
// time; each is written to a side file first, so that an interrupted run
// leaves no half file behind.
bool ensure_records(qint32 attempts)
{
    const std::string records = records_file(attempts);
    const std::string log = log_file(attempts);
    if (QFileInfo::exists(QString::fromStdString(records)) && QFileInfo::exists(QString::fromStdString(log)))
        return true;
    if (!ensure_bank())
        return false;
    const QString bank = QFileInfo(QString::fromStdString(bank_file())).absoluteFilePath();
    Outcome<TestBank> read = read_bank(bank, {});
    const std::optional<QByteArray> sha256 = file_sha256(bank);
    if (!read || !sha256)
        return false;
    std::fprintf(stderr, "generating %s\n", records.c_str());
    bench::RecordGenerator generator(std::move(read.value()), test_length, bank, seed);
    generator.set_bank_sha256(*sha256);
    const std::string records_side = records + ".part";
    const std::string log_side = log + ".part";
    QFile records_out(QString::fromStdString(records_side));
    QFile log_out(QString::fromStdString(log_side));
    if (!records_out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !log_out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool written = true;
    for (qint32 k = 0; k < attempts && written; ++k) {
        const Attempt attempt = generator.next();
        written = records_out.write(record_line(attempt)) >= 0 && log_out.write(attempt.log_line.toUtf8()) >= 0
            && log_out.write("\r\n", 2) == 2;
    }
    records_out.close();
    log_out.close();
    if (!written || records_out.error() != QFileDevice::NoError || log_out.error() != QFileDevice::NoError
        || std::rename(records_side.c_str(), records.c_str()) != 0 || std::rename(log_side.c_str(), log.c_str()) != 0) {
        std::remove(records_side.c_str());
        std::remove(log_side.c_str());
        return false;
    }
    return true;
}

// ---- the floor, in a process of its own ----

// Each line of the file parsed by simdjson's DOM parser in a buffer of
// 1 MiB pieces, as the program reads them; the number of objects.
long simdjson_floor(const char *path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    constexpr size_t piece = size_t(1) << 20;
    std::vector<char> buffer(piece + simdjson::SIMDJSON_PADDING);
    size_t held = 0;
    simdjson::dom::parser parser;
    long objects = 0;
    const auto parse = [&](const char *line, size_t length) {
        simdjson::dom::element element;
        if (length > 0 && parser.parse(line, length, false).get(element) == simdjson::SUCCESS && element.is_object())
            ++objects;
    };
    for (;;) {
        if (buffer.size() - simdjson::SIMDJSON_PADDING - held < piece / 2)
            buffer.resize(buffer.size() * 2);
        const ssize_t got = read(fd, buffer.data() + held, buffer.size() - simdjson::SIMDJSON_PADDING - held);
        if (got <= 0)
            break;
        const char *at = buffer.data();
        const char *const end = buffer.data() + held + size_t(got);
        while (at < end) {
            const auto *lf = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
            if (!lf)
                break;
            parse(at, size_t(lf - at));
            at = lf + 1;
        }
        held = size_t(end - at);
        std::memmove(buffer.data(), at, held);
    }
    parse(buffer.data(), held);
    close(fd);
    return objects;
}

int peak_child(const char *variant, const char *path)
{
    const auto started = std::chrono::steady_clock::now();
    long objects = -1;
    if (std::strcmp(variant, "floor") == 0)
        objects = simdjson_floor(path);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    std::printf("%ld %lld\n", objects,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
    std::fflush(stdout);
    _exit(objects > 0 ? 0 : 1);
}

// ---- the measured process ----

struct Measured {
    int status = -1;
    double seconds = 0;
    double peak_mb = 0;
    std::string output;
};

// Runs a program with its standard error to /dev/null and its output into
// a pipe, timed from the spawn to its exit; its peak resident set from
// wait4().
Measured measure(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Measured result;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    char piece[4096];
    ssize_t got = 0;
    while (spawned == 0 && (got = read(ends[0], piece, sizeof piece)) > 0)
        result.output.append(piece, size_t(got));
    close(ends[0]);
    if (spawned != 0)
        return result;
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peak_mb = double(usage.ru_maxrss) / 1024;
    return result;
}

void bm_floor(benchmark::State &state, qint32 attempts)
{
    if (!ensure_records(attempts)) {
        state.SkipWithError("the record file could not be generated");
        return;
    }
    Measured run;
    long objects = 0;
    long long parse_ns = 0;
    for (auto _ : state) {
        run = measure({"/proc/self/exe", "--kvizard-peak=floor", records_file(attempts)});
        if (run.status != 0 || std::sscanf(run.output.c_str(), "%ld %lld", &objects, &parse_ns) != 2) {
            state.SkipWithError("the floor's process failed");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    const double file_bytes = double(QFileInfo(QString::fromStdString(records_file(attempts))).size());
    state.counters["file_MB"] = file_bytes / (1 << 20);
    state.counters["peak_MB"] = run.peak_mb;
    state.counters["attempts"] = double(objects);
    state.counters["parse_ms"] = double(parse_ns) * 1e-6;
    state.SetBytesProcessed(state.iterations() * int64_t(file_bytes));
}

// The report of one kind: the journal (no option), --items or --matrix, to
// the file that the suffix names.
void bm_report(benchmark::State &state, qint32 attempts, const char *option, const char *suffix)
{
    if (!ensure_records(attempts)) {
        state.SkipWithError("the record file could not be generated");
        return;
    }
    const std::string output =
        records_dir + "/report-" + std::to_string(attempts) + (*option ? option + 1 : "") + suffix;
    std::vector<std::string> args = {KVIZARD_PROGRAM, "--report", log_file(attempts), "--output", output, "--force"};
    if (*option)
        args.push_back(option);
    Measured run;
    for (auto _ : state) {
        std::remove(output.c_str());
        run = measure(args);
        if (run.status != 0) {
            state.SkipWithError("kvizard --report failed");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    const double file_bytes = double(QFileInfo(QString::fromStdString(records_file(attempts))).size());
    state.counters["file_MB"] = file_bytes / (1 << 20);
    state.counters["peak_MB"] = run.peak_mb;
    state.counters["output_MB"] = double(QFileInfo(QString::fromStdString(output)).size()) / (1 << 20);
    state.SetBytesProcessed(state.iterations() * int64_t(file_bytes));
    std::remove(output.c_str());
}

void register_benchmarks()
{
    struct Kind {
        const char *name;
        const char *option;
        const char *suffix;
    };
    const Kind kinds[] = {
        {"csv", "", ".csv"}, {"items_csv", "--items", ".csv"}, {"matrix_csv", "--matrix", ".csv"}, {"pdf", "", ".pdf"}};
    for (const qint32 attempts : attempt_counts) {
        const std::string prefix = "report/" + std::to_string(attempts) + "/";
        benchmark::RegisterBenchmark((prefix + "floor").c_str(), bm_floor, attempts)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        for (const Kind &kind : kinds)
            benchmark::RegisterBenchmark((prefix + kind.name).c_str(), bm_report, attempts, kind.option, kind.suffix)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

} // namespace kvizard

int main(int argc, char **argv)
{
    // --attempts=N adds a size (such as 1000000) to the two measured always.
    constexpr const char attempts_flag[] = "--attempts=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], attempts_flag, sizeof attempts_flag - 1) == 0)
            kvizard::attempt_counts.push_back(std::atoi(argv[i] + sizeof attempts_flag - 1));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // The PDF's pages are drawn without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return kvizard::bench::benchmark_main(argc, argv, "--records=", kvizard::records_dir, kvizard::peak_child,
                                          kvizard::register_benchmarks);
}
