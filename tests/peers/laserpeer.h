#pragma once
// A QCW150 laser source on a pty pair: it reads frames written as hexadecimal text up to a
// carriage return, checks header, length, CRC-16/MODBUS and trailer, answers gate frames with
// a scripted argument and decodes set frames into their three floats.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ov::peer {

class LaserPeer {
public:
    enum class GateAnswer {
        Accept,  // argument 0xE1
        Refuse,  // argument 0xE2
        Corrupt, // an accepting frame with a broken CRC
        Short,   // an accepting frame cut short
        Silence, // no answer
    };
    struct Frame {
        int command = 0;
        int argument = 0;
        std::vector<std::uint8_t> data;
    };

    LaserPeer();
    ~LaserPeer();
    LaserPeer(const LaserPeer&) = delete;
    LaserPeer& operator=(const LaserPeer&) = delete;

    bool start();
    void stop();
    // The device the laser's side opens.
    std::string devicePath() const { return m_path; }

    void setGateAnswer(GateAnswer answer);
    std::vector<Frame> frames() const;                  // well-formed frames, in order
    std::vector<std::array<float, 3>> settings() const; // set frames: frequency, duty, power
    std::vector<std::string> lines() const;             // every text line received
    int badFrames() const;
    bool waitForLines(size_t count, int timeoutMs) const;

    // The protocol's own pieces, written from the frame description.
    static std::uint16_t crc16(const std::uint8_t* bytes, size_t n);
    static std::string frameText(int argument, const std::vector<std::uint8_t>& data);

private:
    void serve();
    void handle(const std::string& line);

    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    mutable std::mutex m_mx;
    mutable std::condition_variable m_cv;
    GateAnswer m_answer = GateAnswer::Accept;
    std::vector<Frame> m_frames;
    std::vector<std::array<float, 3>> m_settings;
    std::vector<std::string> m_lines;
    int m_bad = 0;
};

} // namespace ov::peer
