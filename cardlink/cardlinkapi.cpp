// Configuration, single exchanges and IO words.
#include "cardlink/cardlink.h"
#include "cardlink/linkcore.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace cardlink;

namespace {

// The leading decimal number of a reply, as strtol reads it; false when there is none.
bool leadingNumber(const char* text, long* value)
{
    // Text after the number is ignored, so "12 mm" gives 12. When there is no number, strtol
    // leaves end at the start of the text, and "[ERR]" is thereby rejected.
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    *value = v;
    return true;
}

// Asks for one IO word and converts the reply. The format must hold exactly one %d. Returns -1
// when the exchange fails, including a reply longer than replySize, and -2 when the reply has no
// leading number or value is null.
template <typename T>
int readWord(int slotNo, const char* format, int word, int replySize, T* value)
{
    char cmd[20];
    std::snprintf(cmd, sizeof cmd, format, word);
    char reply[256] = {0};
    if (mcc_get_response(slotNo, cmd, reply, replySize) != 0)
        return -1;
    long v = 0;
    if (!leadingNumber(reply, &v) || !value)
        return -2;
    *value = static_cast<T>(v);
    return 0;
}

// Sends an assignment; the format takes the word as %d and then the value as %lld, which is why
// value is a long long. cmdSize may not exceed the 50 bytes of cmd. Any reply other than "[ERR]"
// counts as success, and exchange errors are passed on unchanged.
int writeWord(int slotNo, const char* format, int cmdSize, int word, long long value, int replySize)
{
    char cmd[50];
    std::snprintf(cmd, size_t(cmdSize), format, word, value);
    char reply[256] = {0};
    const int r = mcc_get_response(slotNo, cmd, reply, replySize);
    if (r == 0 && std::strcmp(reply, "[ERR]") == 0)
        return -2;
    return r;
}

// Like writeWord for a fixed command: "[ERR]" becomes -2, and other exchange codes pass through.
int bufferCommand(int slotNo, const char* cmd)
{
    char reply[20] = {0};
    const int r = mcc_get_response(slotNo, cmd, reply, int(sizeof reply));
    if (r == 0 && std::strcmp(reply, "[ERR]") == 0)
        return -2;
    return r;
}

} // namespace

extern "C" {

int mcc_config(int s, int linkType, int port, const char* ip)
{
    if (!validSlot(s))
        return -2;
    if (linkType != 0 && linkType != 1)
        return -1;
    char addr[20] = {0};
    // Link type 1 is the network link and needs a valid dotted IPv4 address. Type 0 is the serial
    // port, where the text is optional and is cut at 19 characters. The zeroed array keeps the
    // terminator that strncpy may omit.
    if (linkType == 1) {
        in_addr probe;
        if (!ip || std::strlen(ip) > 19 || inet_pton(AF_INET, ip, &probe) != 1)
            return -2;
        std::strncpy(addr, ip, sizeof addr - 1);
    } else if (ip) {
        std::strncpy(addr, ip, sizeof addr - 1);
    }
    {
        // Under the lock: no exchange of this process is half-way through the slot's link.
        ExchangeLock lock(s, false);
        Slot& sl = slot(s);
        sl.linkType = linkType;
        sl.port = port;
        std::memcpy(sl.ip, addr, sizeof addr);
        sl.configured = true;
    }
    loadConfig();
    return 0;
}

int mcc_open(int s)
{
    if (!validSlot(s))
        return -2;
    Slot& sl = slot(s);
    // The version query is a request like any other: it waits for the card's other exchanges.
    // The configuration is read under the same lock that mcc_config writes it under.
    ExchangeLock lock(s, true, true);
    if (!lock.ok())
        return -1;
    if (!sl.configured) {
        pfLog(Error, "mcc_open", "The slot [%d] is not configured!\n", s);
        return -1;
    }
    sl.opened = true; // a failed open still lets the send repair reconnect later
    // The other kind of link is closed first, so a slot whose type was changed by mcc_config does
    // not keep both.
    if (sl.linkType == 1) {
        comClose(s);
        return netOpen(s);
    }
    netClose(s);
    return comOpen(s);
}

int mcc_close(int s)
{
    if (!validSlot(s))
        return -2;
    ExchangeLock lock(s, false);
    Slot& sl = slot(s);
    // From here on mcc_get_response answers -1 until the next mcc_open. Both kinds of link are
    // closed, since the configured type may have changed after opening.
    sl.opened = false;
    netClose(s);
    comClose(s);
    return 0;
}

// The exchange on which the other requests in these functions rest. Returns 0 for a full reply, -1
// for a closed slot or failed send, -2 for bad arguments, -3 for a reply cut to fit and -4 when no
// reply could be had. With -1 and -2 the reply buffer is not written, so callers clear theirs
// beforehand.
int mcc_get_response(int s, const char* command, char* reply, int replySize)
{
    if (!validSlot(s) || !command || !reply || replySize <= 0)
        return -2;
    // Counts the terminating NUL, which is sent as part of the command; the longest text is
    // therefore 4095 characters, and a length of 1 means an empty command.
    const size_t len = std::strlen(command) + 1;
    if (len > 4096) {
        pfLog(Critical, "mcc_get_response", "[-2][the cmd text is too long!\n");
        return -2;
    }
    if (len == 1) {
        pfLog(Critical, "mcc_get_response", "[-2]empty command!\n");
        return -2;
    }
    // Checked under the lock, so a close on another thread cannot slip in between and the
    // exchange would reopen a closed slot.
    ExchangeLock lock(s);
    if (!lock.ok()) {
        reply[0] = 0;
        return -4;
    }
    if (!slot(s).opened) {
        pfLog(Critical, "mcc_get_response", "[-1]the link of slot [%d] is not open!\n", s);
        return -1;
    }
    if (linkHeldDown(s, "mcc_get_response")) {
        reply[0] = 0;
        return -4;
    }
    // Send and receive happen under the one lock, so another thread's request cannot come between
    // a command and its reply.
    if (linkWrite(s, command, int(len)) < 0) {
        pfLog(Critical, "mcc_get_response", "[-1]send data to mcc failed!\n");
        return -1;
    }
    char buf[kFrameMax]; // only the n bytes received are read
    const int n = linkRead(s, buf, kFrameMax);
    if (n <= 0) {
        // Nothing received (error, time-out or a closed link) is no reply.
        reply[0] = 0;
        pfLog(Critical, "mcc_get_response", "[-4]recv data from mcc failed!\n");
        return -4;
    }
    // With replySize 20 and 25 bytes received, the caller gets the first 19 and a NUL. A reply of
    // exactly replySize bytes still fits.
    if (n > replySize) {
        std::memcpy(reply, buf, size_t(replySize));
        reply[replySize - 1] = 0;
        // The level is tested first so that the printable copy is built only when it will be
        // logged.
        if (logOn(Critical))
            pfLog(Critical, "mcc_get_response",
                  "the response buffer is too small!RespBufSize(%d)<RecvDataSize(%d) recvBuf:[%s]\n", replySize, n,
                  printable(buf, n).c_str());
        return -3;
    }
    std::memcpy(reply, buf, size_t(n));
    // The last byte received is taken as the terminator and overwritten: "[CNC]" arrives as 6
    // bytes and leaves 5 characters.
    reply[n - 1] = 0;
    return 0;
}

int mcc_send_line(int s, const char* line)
{
    char reply[50] = {0};
    const int r = mcc_get_response(s, line, reply, int(sizeof reply));
    if (r == -1 || r == -4)
        return r;
    // Bad arguments and an overlong reply both become -2, which keeps -3 free for a full program
    // buffer. A null line also leaves here, before the strlen calls below.
    if (r < 0)
        return -2;
    // Six bytes include the NUL, so the whole reply must match and not just its beginning.
    if (std::memcmp(reply, "[CNC]", 6) == 0)
        return 0;
    if (std::memcmp(reply, "[FUL]", 6) == 0) {
        pfLog(Critical, "mcc_send_line", "[-3]prog buffer is full!\n");
        return -3;
    }
    if (std::memcmp(reply, "[ERR]", 6) == 0) {
        if (logOn(Critical))
            pfLog(Critical, "mcc_send_line", "[-2]cnc is invalid:[%s]\n",
                  printable(line, int(std::strlen(line))).c_str());
        return -2;
    }
    if (logOn(Warning))
        pfLog(Warning, "mcc_send_line", "[-2][%s]=>[%s]\n", printable(line, int(std::strlen(line))).c_str(),
              printable(reply, int(strnlen(reply, sizeof reply))).c_str());
    return -2;
}

int mcc_get_version(int s, char* reply, int replySize) { return mcc_get_response(s, "version", reply, replySize); }

int mcc_buffer_open(int s) { return bufferCommand(s, "open buffer"); }
int mcc_buffer_close(int s) { return bufferCommand(s, "close buffer"); }

int mcc_buffer_getcmdcnt(int s)
{
    char reply[50] = {0};
    const int r = mcc_get_response(s, "PR", reply, int(sizeof reply));
    // A reply that was cut (-3) is still accepted, because the number stands at its start.
    if (r != 0 && r != -3)
        return -1;
    long v = 0;
    if (!leadingNumber(reply, &v))
        return -1;
    // Limits the value to the int range: where long has 64 bits, 3000000000 becomes 2147483647
    // instead of wrapping.
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// The cast to short keeps the low 16 bits, so a reply of "65535" arrives as -1 with all bits set.
// The 20 or 256 is the longest reply accepted, terminator included.
int mcc_gpin_read(int s, int word, short* value) { return readWord(s, "*GPRIN%d", word, 20, value); }
int mcc_gpout_read(int s, int word, short* value) { return readWord(s, "*GPOUT%d", word, 20, value); }
int mcc_l32exin_read(int s, int word, int* value) { return readWord(s, "*L32EXRIN%d", word, 20, value); }
int mcc_l32exout_read(int s, int word, int* value) { return readWord(s, "*L32EXOUT%d", word, 20, value); }
int mcc_h24exin_read(int s, int word, int* value) { return readWord(s, "*H24EXRIN%d", word, 256, value); }
int mcc_h24exout_read(int s, int word, int* value) { return readWord(s, "*H24EXOUT%d", word, 256, value); }

int mcc_gpout_write(int s, int word, int value)
{
    // The value goes out as an unsigned 16-bit number: -1 is sent as 65535, and higher bits are
    // dropped.
    return writeWord(s, "*GPOUT%d=%lld", 20, word, static_cast<unsigned short>(value), 20);
}
// Here the int is sent with its sign, so -1 goes out as "-1".
int mcc_l32exout_write(int s, int word, int value) { return writeWord(s, "*L32EXOUT%d=%lld", 50, word, value, 20); }
int mcc_h24exout_write(int s, int word, int value) { return writeWord(s, "*H24EXOUT%d=%lld", 50, word, value, 256); }

} // extern "C"
