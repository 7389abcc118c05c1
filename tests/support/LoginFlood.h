#pragma once
// Password guessers on threads of their own, as fast as the loopback takes them: each connection
// comes from a random address of 127.1.0.0/16 to 127.254.0.0/16 (Linux routes all of 127/8 to the
// loopback interface), sends one wrong login, waits a little for the answer and closes. Header
// only: the workstation server's test and its benchmark both flood it.
#include <QByteArray>
#include <QtGlobal>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace calvora::test {

class LoginFlood {
public:
    LoginFlood(quint16 port, QByteArray guess, int threads) : m_guess(std::move(guess)) {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this, port, i] { flood(port, unsigned(i)); });
    }
    ~LoginFlood() {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    LoginFlood(const LoginFlood&) = delete;
    LoginFlood& operator=(const LoginFlood&) = delete;

    // Connections made so far, and how many of them heard an answer to their login.
    int connections() const { return m_connections; }
    int answers() const { return m_answers; }

private:
    void flood(quint16 port, unsigned seed) {
        std::mt19937 random(seed);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        while (!m_stop) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(0x7F000000u | (1 + random() % 254) << 16 | (random() & 0xFFFFu));
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const timeval wait{0, 200 * 1000};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            char answer[64];
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
                ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
                ::send(fd, m_guess.constData(), size_t(m_guess.size()), MSG_NOSIGNAL) == m_guess.size() &&
                ::recv(fd, answer, sizeof answer, 0) > 0)
                ++m_answers;
            ::close(fd);
            ++m_connections;
        }
    }

    const QByteArray m_guess;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_answers{0};
    std::vector<std::thread> m_threads;
};

} // namespace calvora::test
