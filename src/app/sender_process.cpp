#include "app/sender_process.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace kvizard {

SenderProcess::SenderProcess(QString program, QStringList arguments, unsigned time_limit_s)
    : program_(std::move(program)), arguments_(std::move(arguments)), time_limit_s_(time_limit_s)
{}

SenderProcess SenderProcess::for_settings(const QString &server_settings)
{
    return SenderProcess(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--send-queue"), QStringLiteral("--server-settings"), server_settings});
}

void SenderProcess::start()
{
    // Everything the child needs is made before fork(): between fork() and
    // exec() only async-signal-safe calls may run in a threaded program.
    const QByteArray program = QFile::encodeName(program_);
    std::vector<QByteArray> texts{program};
    for (const QString &argument : std::as_const(arguments_))
        texts.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const unsigned limit = time_limit_s_;

    // Forked twice: the sender's parent ends at once and is waited for
    // here, so that the sender belongs to init and leaves no zombie.
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        const int nowhere = ::open("/dev/null", O_RDWR);
        if (nowhere >= 0) {
            ::dup2(nowhere, STDIN_FILENO);
            ::dup2(nowhere, STDOUT_FILENO);
            ::dup2(nowhere, STDERR_FILENO);
            if (nowhere > STDERR_FILENO)
                ::close(nowhere);
        }
        // SIGALRM's default action ends the process, and a pending alarm
        // outlives exec(): the sender is killed when its time is up.
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        ::sigaction(SIGALRM, &plain, nullptr);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::alarm(limit);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace kvizard
