#pragma once

// A proxy between libpq and the throwaway server that cuts connections on
// demand: it listens on a Unix socket of its own (.s.PGSQL.5432 in its
// folder, so that host=FOLDER reaches it) and forwards to the server's.
// Its mode holds for the connections it takes from then on: passed on,
// dropped at once, stalled (taken and never answered), or reset (passed
// on until the client's first request, then closed with a reset).

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvizard::testing {

class FaultyProxy {
public:
    enum class Mode { pass, drop, stall, reset };

    // Listens in folder, forwarding to the server's socket in upstream.
    FaultyProxy(const QString &folder, const QString &upstream)
        : upstream_((upstream + QStringLiteral("/.s.PGSQL.5432")).toLocal8Bit())
    {
        const QByteArray path = (folder + QStringLiteral("/.s.PGSQL.5432")).toLocal8Bit();
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = address_of(path);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener_, 64) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0)
            qFatal("the proxy cannot listen at %s", path.constData());
        thread_ = std::thread([this] { run(); });
    }

    ~FaultyProxy()
    {
        stop_ = true;
        const char byte = 0;
        if (::write(wake_[1], &byte, 1) != 1) {
            // The thread wakes within its poll's time-out anyway.
        }
        thread_.join();
        for (int fd : {listener_, wake_[0], wake_[1]})
            ::close(fd);
    }

    FaultyProxy(const FaultyProxy &) = delete;
    FaultyProxy &operator=(const FaultyProxy &) = delete;

    void set_mode(Mode mode) { mode_ = mode; }
    // Connections taken so far, and those of them stalled or reset.
    int taken() const { return taken_; }
    int stalled() const { return stalled_; }
    int reset() const { return reset_; }

private:
    struct Link {
        int client = -1;
        int server = -1;
        // Stalled: the client's end is held and never read.
        bool stalled = false;
        // Reset at the client's first request.
        bool resets = false;
        int client_messages = 0;
    };

    static sockaddr_un address_of(const QByteArray &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof address.sun_path)
            qFatal("socket path too long: %s", path.constData());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        return address;
    }

    static void close_with_reset(int fd)
    {
        const linger now{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        ::close(fd);
    }

    void take()
    {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        ++taken_;
        const Mode mode = mode_;
        if (mode == Mode::drop) {
            ::close(client);
            return;
        }
        if (mode == Mode::stall) {
            ++stalled_;
            links_.push_back({client, -1, true, false, 0});
            return;
        }
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = address_of(upstream_);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            if (server >= 0)
                ::close(server);
            ::close(client);
            return;
        }
        links_.push_back({client, server, false, mode == Mode::reset, 0});
    }

    // Copies what from has to to; false when the link is to end.
    static bool copy(int from, int to)
    {
        char buffer[65536];
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, size_t(got - done));
            if (put <= 0)
                return false;
            done += put;
        }
        return true;
    }

    void close_link(Link &link, bool with_reset)
    {
        if (with_reset)
            close_with_reset(link.client);
        else
            ::close(link.client);
        if (link.server >= 0)
            ::close(link.server);
        link.client = link.server = -1;
    }

    void run()
    {
        while (!stop_) {
            std::vector<pollfd> watched{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            for (const Link &link : links_) {
                // A stalled client's end is watched only for its hanging
                // up, never read.
                watched.push_back({link.client, short(link.stalled ? 0 : POLLIN), 0});
                watched.push_back({link.server, POLLIN, 0});
            }
            if (::poll(watched.data(), nfds_t(watched.size()), 200) < 0)
                continue;
            const size_t count = links_.size();
            for (size_t k = 0; k < count; ++k) {
                Link &link = links_[k];
                const short from_client = watched[2 + 2 * k].revents;
                const short from_server = watched[3 + 2 * k].revents;
                if (link.stalled) {
                    if (from_client & (POLLHUP | POLLERR))
                        close_link(link, false);
                    continue;
                }
                if (from_client) {
                    // The startup message is the client's first; its first
                    // request comes after the server's answer.
                    if (link.resets && ++link.client_messages == 2) {
                        ++reset_;
                        close_link(link, true);
                        continue;
                    }
                    if (!copy(link.client, link.server)) {
                        close_link(link, false);
                        continue;
                    }
                }
                if (from_server && !copy(link.server, link.client))
                    close_link(link, false);
            }
            std::erase_if(links_, [](const Link &link) { return link.client < 0; });
            if (watched[0].revents & POLLIN)
                take();
        }
        for (Link &link : links_)
            close_link(link, false);
    }

    QByteArray upstream_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<Mode> mode_ = Mode::pass;
    std::atomic<bool> stop_ = false;
    std::atomic<int> taken_ = 0;
    std::atomic<int> stalled_ = 0;
    std::atomic<int> reset_ = 0;
    std::vector<Link> links_;
    std::thread thread_;
};

} // namespace kvizard::testing
