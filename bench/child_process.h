#pragma once

// What both benchmark programs need of a child process: running one, and
// reading the peak memory of the process they run in.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace kvizard::bench {

// Runs a program with its output into a file (when out_path is not null) or
// into a pipe whose text is returned; the exit status goes to status.
inline std::string run_program(const std::vector<std::string> &args, const char *out_path, int &status)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipe_ends[2] = {-1, -1};
    if (out_path) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
        if (pipe(pipe_ends) != 0)
            std::abort();
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    std::string text;
    if (!out_path) {
        close(pipe_ends[1]);
        char piece[4096];
        ssize_t got = 0;
        while (spawned == 0 && (got = read(pipe_ends[0], piece, sizeof piece)) > 0)
            text.append(piece, static_cast<size_t>(got));
        close(pipe_ends[0]);
    }
    status = -1;
    if (spawned == 0)
        waitpid(pid, &status, 0);
    return text;
}

// A field of /proc/self/status in kB.
inline long status_kb(const char *field)
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            value = std::atol(line + length + 1);
    std::fclose(status);
    return value;
}

// The main of a benchmark program: run as a measured child with
// --kvizard-peak=VARIANT FILE (peak_child does the work and exits), or else
// the benchmarks, with folder_flag (such as "--banks=") naming the folder
// of the generated files.
inline int benchmark_main(int argc, char **argv, const char *folder_flag, std::string &folder,
                          int (*peak_child)(const char *variant, const char *path), void (*register_benchmarks)())
{
    constexpr const char peak_flag[] = "--kvizard-peak=";
    if (argc == 3 && std::strncmp(argv[1], peak_flag, sizeof peak_flag - 1) == 0)
        return peak_child(argv[1] + sizeof peak_flag - 1, argv[2]);

    benchmark::Initialize(&argc, argv);
    const size_t flag_length = std::strlen(folder_flag);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], folder_flag, flag_length) == 0)
            folder = argv[i] + flag_length;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    register_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kvizard::bench
