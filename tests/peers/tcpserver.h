#pragma once
// A small TCP server on 127.0.0.1 for the line peers: one thread per connection, bytes handed
// to the peer as they arrive.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ov::peer {

class TcpServer {
public:
    // Called on the connection's thread whenever bytes arrived; the handler takes the complete
    // requests out of `pending` and answers on fd. Connection numbers start at 1.
    using Handler = std::function<void(int connection, int fd, std::string& pending)>;

    TcpServer() = default;
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    bool start(Handler handler, int port = 0);
    void stop();
    int port() const { return m_port; }
    int connectionCount() const { return m_connections; }
    bool stopping() const { return m_stop; }

    static bool sendAll(int fd, const std::string& bytes);
    // Closes a connection from the peer's side (its thread ends when it sees it).
    static void closeConnection(int fd);

private:
    void acceptLoop();
    void serve(int connection, int fd);

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_accept;
    std::mutex m_mx;
    std::vector<std::thread> m_threads;
    std::vector<int> m_fds;
};

} // namespace ov::peer
