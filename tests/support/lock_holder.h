#pragma once

// Another program that holds the result log locked, as a program on
// another computer does while it writes to a shared log: a child process
// that takes a write lock on the whole file and keeps it until it is let go.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvizard::testing {

class LockHolder {
public:
    // Returns once the child holds the lock, or has failed to take it
    // (holding() is false then).
    explicit LockHolder(const QString &path)
    {
        const QByteArray native = QFile::encodeName(path);
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0)
            return;
        if (::pipe(go) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const int fd = ::open(native.constData(), O_RDWR);
            if (fd < 0 || ::fcntl(fd, F_SETLKW, &lock) != 0)
                _exit(1);
            if (::write(ready[1], "1", 1) != 1)
                _exit(1);
            // Until the test lets go: it writes a byte or ends.
            char byte;
            [[maybe_unused]] const ssize_t got = ::read(go[0], &byte, 1);
            _exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        go_ = go[1];
        char byte;
        holding_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }

    ~LockHolder() { let_go(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    bool holding() const { return holding_; }

    // Ends the child, and so its lock; returns once it has ended.
    void let_go()
    {
        if (go_ >= 0) {
            ::close(go_);
            go_ = -1;
        }
        if (child_ > 0) {
            int status = 0;
            ::waitpid(child_, &status, 0);
            child_ = -1;
        }
        holding_ = false;
    }

private:
    pid_t child_ = -1;
    int go_ = -1;
    bool holding_ = false;
};

} // namespace kvizard::testing
