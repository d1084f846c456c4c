// Bulk transfers: download, upload, files, the correction table and CPWM.
#include "cardlink/cardlink.h"
#include "cardlink/linkcore.h"

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace cardlink;

namespace {

// Moves blocks of data over a slot's link as a dialogue of short text commands and replies.
// mcc_data_download and mcc_data_upload do the transfers; the file, correction table and CPWM
// functions prepare the bytes for them or store what they bring. A transfer takes the slot's
// ExchangeLock first, checks that the link is open, and keeps the lock until it returns, so no
// other exchange gets in between a request and its answer. The message and progress callbacks are
// optional and run in the calling thread.
constexpr int kMaxUpload = 64 * 1024 * 1024;
// Two grids of 65 x 65 values with two bytes each: 2 * 4225 * 2 = 16900.
constexpr int kCorFileSize = 16900;
constexpr int kGrid = 65;

void msg(mcc_message_cb cb, const char* text, int level)
{
    if (cb)
        cb(text, level);
}

void progressAt(mcc_progress_cb cb, int percent, int bytes)
{
    if (cb)
        cb(percent, bytes);
}

// A reply buffer as a NUL-ended text for the message callback.
std::string replyText(const char* buf, int size) { return std::string(buf, strnlen(buf, size_t(size))); }

// Formats with the C locale whatever the host program set: card numbers use '.'.
int formatC(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int formatC(char* out, size_t size, const char* format, ...)
{
    // Created once and kept for the life of the process. If newlocale fails, c is null and the
    // text is formatted with whatever locale is in force.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    // uselocale switches the calling thread only, so other threads of the host keep their locale.
    // With a decimal comma 1.5 would print as 1,5000 and blend with the comma that separates the
    // values of a pair.
    const locale_t old = c ? uselocale(c) : locale_t(0);
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(out, size, format, ap);
    va_end(ap);
    if (c)
        uselocale(old);
    return n;
}

// False means the path could not be opened or is no regular file. True still leaves two failures
// to test, in this order: tooBig for a file too large or an allocation that failed, then empty
// data for a short read. On success data holds the content followed by extra zero bytes, while
// size counts the content alone.
bool readWholeFile(const char* path, std::vector<char>& data, long& size, bool* tooBig, int extra)
{
    *tooBig = false;
    FILE* f = path ? std::fopen(path, "rbe") : nullptr;
    if (!f)
        return false;
    struct stat sb;
    // On Linux fopen can also open a directory for reading, so the type is checked on the open
    // handle before its size is used.
    if (fstat(fileno(f), &sb) != 0 || !S_ISREG(sb.st_mode)) {
        std::fclose(f);
        return false;
    }
    size = long(sb.st_size);
    // The margin below INT_MAX lets callers convert the size to int and add a terminator without
    // overflow.
    if (sb.st_size > 0x7fffffff - 16) {
        *tooBig = true;
        std::fclose(f);
        return true;
    }
    try {
        data.assign(size_t(size) + size_t(extra), 0);
    } catch (...) {
        *tooBig = true;
        std::fclose(f);
        return true;
    }
    const size_t got = size > 0 ? std::fread(data.data(), 1, size_t(size), f) : 0;
    std::fclose(f);
    // A short read is reported by emptying the buffer, so that partial content is never sent.
    if (got != size_t(size))
        data.clear();
    return true;
}

} // namespace

extern "C" {

// Announces the size, waits for the go-ahead, then sends numberless packets in order and waits for
// an answer after each one. Returns 0 when the last packet was acknowledged and -1 on failure.
// Data may be null only if size is not positive.
int mcc_data_download(int s, const char* data, int size, mcc_progress_cb progress, mcc_message_cb message)
{
    if (!validSlot(s) || (size > 0 && !data))
        return -1;
    progressAt(progress, 0, 0);
    ExchangeLock lock(s);
    if (!slot(s).opened) {
        pfLog(Critical, "mcc_data_download", "The link of slot [%d] is not open!\n", s);
        msg(message, "[ERROR]\n", 2);
        return -1;
    }
    if (!lock.ok() || linkHeldDown(s, "mcc_data_download")) {
        msg(message, "[ERROR]\n", 2);
        return -1;
    }
    const int packet = packetSize(s);
    char text[160];
    std::snprintf(text, sizeof text, "Send download request to server:\ndata size=%d,data pack size=%d", size, 4096);
    msg(message, text, 0);
    // The packet size sent here counts the two header bytes. A block of 10000 bytes with packets
    // of 4096 gives "!D10000-4096", sent with its terminating NUL.
    std::snprintf(text, sizeof text, "!D%d-%d", size, packet);
    if (linkWrite(s, text, int(std::strlen(text)) + 1) < 0) {
        pfLog(Critical, "mcc_data_download", "Send download cmd and data size to server failed!\n");
        msg(message, "[ERROR]\n", 2);
        return -1;
    }
    msg(message, "[OK]\n", 0);
    msg(message, "Confirm whether server is ready...", 0);
    // The spare zero byte keeps the answer a terminated string even when a full frame arrives. A
    // buffer left at zero fails the prefix test below, so a read that brings nothing counts as a
    // refusal.
    char answer[kFrameMax + 1] = {0};
    linkRead(s, answer, kFrameMax);
    if (std::strncmp(answer, "[!D]", 4) != 0) {
        msg(message, replyText(answer, kFrameMax).c_str(), 2);
        return -1;
    }
    msg(message, "[OK]\n", 0);
    msg(message, "Start download...", 0);
    if (size <= 0) {
        progressAt(progress, 100, 0);
        return 0;
    }
    // The header "!R" is written once and stays in place, as only the bytes behind it change. With
    // a packet of 4096 and 10000 bytes of data the payloads are 4094, 4094 and 1812 bytes.
    std::vector<char> pkt(static_cast<size_t>(packet));
    pkt[0] = '!';
    pkt[1] = 'R';
    int done = 0;
    int lastPercent = 0;
    while (done < size) {
        const int n = std::min(size - done, packet - 2);
        std::memcpy(pkt.data() + 2, data + done, size_t(n));
        const int w = linkWrite(s, pkt.data(), n + 2);
        if (w < 0) {
            pfLog(Critical, "mcc_data_download", "Send download data failed!\n");
            msg(message, "[ERROR]\n", 2);
            return -1;
        }
        // The callback gets the bytes of this packet without the header, not a running total.
        const int sent = w - 2;
        done += n;
        // The product needs 64 bits: done * 100 would overflow an int from about 21 MB on. The
        // three packets of the 10000 byte example give 40, 81 and 100 percent.
        const int percent = int(int64_t(done) * 100 / size);
        if (percent > lastPercent) {
            lastPercent = percent;
            progressAt(progress, percent, sent);
        }
        // Cleared for each packet, so the previous acknowledgement cannot pass for a new one.
        std::memset(answer, 0, sizeof answer);
        linkRead(s, answer, kFrameMax);
        if (std::strncmp(answer, "[!R", 3) != 0) {
            msg(message, "Data lost!\n", 2);
            return -1;
        }
        // An F in fourth place asks for the execute step: "!E" is sent and its reply goes to the
        // message callback. Only -1 and -4 end the transfer here.
        if (answer[3] == 'F') {
            msg(message, "[OK]", 0);
            msg(message, "Execute...", 0);
            char reply[kFrameMax] = {0};
            const int r = mcc_get_response(s, "!E", reply, kFrameMax);
            if (r == -1) {
                msg(message, "Communication send error!", 2);
                return -1;
            }
            if (r == -4) {
                msg(message, "Communication recv error!", 2);
                return -1;
            }
            msg(message, reply, 0);
        }
    }
    progressAt(progress, 100, 0);
    return 0;
}

// The block comes from calloc inside this library, so the caller must release it here and not with
// its own allocator. Null is accepted.
void mcc_data_free(void* buffer) { std::free(buffer); }

// On success the caller owns *buffer and must pass it to mcc_data_free. On failure neither *buffer
// nor *size is written, and the block is already freed.
int mcc_data_upload(int s, void** buffer, int* size, int mask, mcc_progress_cb progress, mcc_message_cb message)
{
    if (!validSlot(s))
        return -1;
    progressAt(progress, 0, 0);
    ExchangeLock lock(s);
    if (!slot(s).opened) {
        pfLog(Critical, "mcc_data_upload", "The link of slot [%d] is not open!\n", s);
        msg(message, "[ERROR]\n", 2);
        return -1;
    }
    if (!lock.ok() || linkHeldDown(s, "mcc_data_upload")) {
        msg(message, "[ERROR]\n", 2);
        return -1;
    }
    const int packet = packetSize(s);
    char text[160];
    std::snprintf(text, sizeof text, "Send upload request to server...\nfilter mask=%d,data pack size=%d", mask, 4096);
    msg(message, text, 0);
    std::snprintf(text, sizeof text, "!U%d-%d", mask, packet);
    if (linkWrite(s, text, int(std::strlen(text)) + 1) < 0) {
        pfLog(Critical, "mcc_data_upload", "Send upload request to server failed!\n");
        msg(message, "[ERROR]\n", 2);
        return -1;
    }
    msg(message, "Get upload data size...", 0);
    // The extra byte stays zero, so strtol and the text comparison stop inside the buffer even
    // after a full packet.
    std::vector<char> chunk(size_t(packet) + 1, 0);
    linkRead(s, chunk.data(), packet);
    if (std::strncmp(chunk.data(), "[!U]", 4) != 0) {
        pfLog(Critical, "mcc_data_upload", "Recv upload data size failed!\n");
        msg(message, replyText(chunk.data(), packet).c_str(), 2);
        return -1;
    }
    char* end = nullptr;
    const long announced = std::strtol(chunk.data() + 4, &end, 10);
    // An end pointer that has not moved means there were no digits. The range is checked while the
    // value is still a long, before it is cut to int and used as the allocation size.
    if (end == chunk.data() + 4 || announced <= 0 || announced > kMaxUpload) {
        pfLog(Critical, "mcc_data_upload", "Invalid upload data size:[%ld]\n",
              end == chunk.data() + 4 ? 0L : announced);
        msg(message, "[ERROR]\n", 2);
        return -1;
    }
    const int total = int(announced);
    char sizeText[64];
    std::snprintf(sizeText, sizeof sizeText, "%d bytes.[OK]", total);
    msg(message, sizeText, 0);
    msg(message, "Start upload...", 0);
    char* block = static_cast<char*>(std::calloc(size_t(total), 1));
    if (!block) {
        pfLog(Critical, "mcc_data_upload", "Out of memory for [%d] bytes!\n", total);
        msg(message, "[ERROR]\n", 2);
        return -1;
    }
    // From here on a failing exit must go through this, or the block leaks.
    auto fail = [&]() {
        std::free(block);
        return -1;
    };
    int offset = 0;
    int lastPercent = 0;
    for (;;) {
        // A chunk may bring more than was asked for; that rest must not pass for a reply.
        discardInput(s);
        // The request names the offset of the next byte wanted, so a chunk that came in short
        // needs no special repeat: the next request simply starts where the data ends.
        std::snprintf(text, sizeof text, "!S%d", offset);
        if (linkWrite(s, text, int(std::strlen(text)) + 1) < 0) {
            pfLog(Critical, "mcc_data_upload", "Send get command failed!\n");
            msg(message, "[ERROR]\n", 2);
            return fail();
        }
        std::memset(chunk.data(), 0, chunk.size());
        int g = linkRead(s, chunk.data(), packet, ReadMode::Raw);
        if (g < 0) {
            pfLog(Critical, "mcc_data_upload", "Recv upload data failed!\n");
            msg(message, "[ERROR]\n", 2);
            return fail();
        }
        if (g == 0) {
            pfLog(Warning, "mcc_data_upload", "Connection closed\n");
            msg(message, sizeText, 0);
            if (offset == total) {
                msg(message, "[OK]\n", 0);
                break;
            }
            pfLog(Critical, "mcc_data_upload", "Connection closed,upload aborted!\n");
            msg(message, "Connection closed,upload aborted[ERROR]\n", 2);
            return fail();
        }
        // The last chunk is smaller: 10000 bytes in packets of 4096 are expected as 4096, 4096 and
        // 1808.
        const int want = std::min(total - offset, packet);
        // The first read may return only part of a chunk. The rest is collected with further reads
        // that share one budget of 500 ms; a read without data or the end of the budget stops the
        // collecting.
        if (g < want) {
            const long long start = steadyMs();
            int reads = 0;
            long long elapsed = 0;
            while (g < want) {
                const int left = int(500 - (steadyMs() - start));
                const int n = bareRead(s, chunk.data() + g, want - g, left > 0 ? left : 0);
                ++reads;
                if (n > 0)
                    g += n;
                elapsed = steadyMs() - start;
                if (elapsed > 500 || n <= 0)
                    break;
            }
            // Running out of time is not fatal. If 1000 of 4096 bytes came at offset 0, they are
            // kept and the next request is "!S1000".
            if (g < want) {
                pfLog(Warning, "mcc_data_upload", "Repeat recv timeout:> %d ms\n", 500);
                msg(message, "[TIMEOUT]\n", 2);
            }
            pfLog(Info, "mcc_data_upload", "nRepeatCnt=%d,nTimeMs=%d,Received:[%d/%d]\n", reads, int(elapsed), g, want);
        }
        // The read asks for a whole packet even near the end, so it can bring more than is left.
        // With total 5000 and offset 4096 a read of 1000 bytes is cut to 904, which keeps the copy
        // inside the block.
        if (g > total - offset) {
            pfLog(Warning, "mcc_data_upload", "[EXCEPTION]the size of upload data is too small,chuck the rest data!\n");
            g = total - offset;
        }
        std::memcpy(block + offset, chunk.data(), size_t(g));
        offset += g;
        const int percent = int(int64_t(offset) * 100 / total);
        if (percent > lastPercent) {
            lastPercent = percent;
            progressAt(progress, percent, 0);
        }
        if (offset == total) {
            pfLog(Info, "mcc_data_upload", "upload finished!\n");
            // Late surplus bytes are dropped before the lock is released, as the next exchange
            // would read them as its answer.
            discardInput(s);
            break;
        }
    }
    progressAt(progress, 100, 0);
    msg(message, "[OK]", 0);
    // A caller that passes no buffer still gets the full transfer and the size, but the data is
    // released here.
    if (buffer)
        *buffer = block;
    else
        std::free(block);
    if (size)
        *size = total;
    return 0;
}

// Sends the file content plus one zero byte, so an empty file goes out as a single NUL.
// mcc_file_upload removes that last byte again.
int mcc_file_download(int s, const char* path, mcc_progress_cb progress, mcc_message_cb message)
{
    std::vector<char> data;
    long size = 0;
    bool tooBig = false;
    if (!readWholeFile(path, data, size, &tooBig, 1)) {
        msg(message, "Open file error!", 2);
        return -1;
    }
    char text[4200];
    std::snprintf(text, sizeof text, "Download file:%s...\n%ld bytes...\n", path, size);
    msg(message, text, 0);
    // Tested before the empty check, because a file that is too large leaves the buffer empty as
    // well.
    if (tooBig) {
        msg(message, "Out of memory!", 2);
        return -1;
    }
    if (data.empty()) {
        msg(message, "Read file error!", 2);
        return -1;
    }
    return mcc_data_download(s, data.data(), int(size) + 1, progress, message);
}

int mcc_file_upload(int s, const char* path, int mask, mcc_progress_cb progress, mcc_message_cb message)
{
    // The file is written beside its final name and renamed: a failed upload keeps the old one.
    const std::string tmp = path ? std::string(path) + ".tmp" : std::string();
    // Opened before the card is asked for anything, so a path that cannot be written fails without
    // a transfer.
    FILE* f = path ? std::fopen(tmp.c_str(), "wbe") : nullptr;
    if (!f) {
        msg(message, "Open file error!", 2);
        return -1;
    }
    char text[4200];
    std::snprintf(text, sizeof text, "Upload file to:%s...\n", path);
    msg(message, text, 0);
    void* block = nullptr;
    int total = 0;
    if (mcc_data_upload(s, &block, &total, mask, progress, message) != 0) {
        std::fclose(f);
        std::remove(tmp.c_str());
        return -1;
    }
    // The final byte is left out as the terminator: an upload of 101 bytes writes 100, and one of
    // a single byte leaves an empty file.
    const size_t want = total > 0 ? size_t(total - 1) : 0;
    const size_t written = want ? std::fwrite(block, 1, want, f) : 0;
    mcc_data_free(block);
    // Buffered data may reach the disk only at the close, so a full disk can show up here although
    // fwrite reported success.
    const bool closed = std::fclose(f) == 0;
    // "saved" only once the file is in place.
    if (written != want || !closed || std::rename(tmp.c_str(), path) != 0) {
        std::remove(tmp.c_str());
        msg(message, "Write file error!", 2);
        return -1;
    }
    std::snprintf(text, sizeof text, "File saved,%d bytes.\n", int(written));
    msg(message, text, 0);
    return 0;
}

// Turns the binary grids into a text table of deviations and sends it with mcc_data_download,
// which checks the slot and takes the lock. The file is therefore judged first, even for a slot
// that is not open.
int mcc_gm_load_corfile(int s, const char* path, int table, mcc_progress_cb progress, mcc_message_cb message)
{
    msg(message, "Parsing correction file...", 0);
    std::vector<char> raw;
    long size = 0;
    bool tooBig = false;
    if (!readWholeFile(path, raw, size, &tooBig, 0)) {
        msg(message, "Open correction file error!", 2);
        return -1;
    }
    // With the size settled first, tooBig can only mean that memory for a file of the right size
    // was refused.
    if (size != kCorFileSize) {
        msg(message, "Invalid correction file!", 2);
        return -1;
    }
    if (tooBig) {
        msg(message, "Out of memory for parsing correction file!", 2);
        return -1;
    }
    if (raw.size() != size_t(kCorFileSize)) {
        msg(message, "Read correction file error!", 2);
        return -1;
    }
    msg(message, "[OK]", 0);
    // Values are stored low byte first, row by row, one grid after the other. The second grid
    // starts at byte 4225 * 2 = 8450.
    auto at = [&](int grid, int row, int col) {
        const size_t i = (size_t(grid) * kGrid * kGrid + size_t(row) * kGrid + size_t(col)) * 2;
        const auto lo = static_cast<unsigned char>(raw[i]);
        const auto hi = static_cast<unsigned char>(raw[i + 1]);
        return uint16_t(lo | (hi << 8));
    };
    // The undistorted position of a grid line, 1024 apart. The last one would be 65536, which does
    // not fit 16 bits, so it is 65535.
    auto nominal = [](int index) { return index == 64 ? uint16_t(65535) : uint16_t(index * 1024); };
    std::string textTable;
    try {
        // Reserving up front puts the memory failure in this one place. A value takes at most
        // seven characters with its separator, so 8450 values need 59150 and the headings fit in
        // the rest; the appends below do not reallocate.
        textTable.reserve(59350);
    } catch (...) {
        msg(message, "Out of memory for constructing 2D correction data!", 2);
        return -1;
    }
    char line[96];
    std::snprintf(line, sizeof line, "T:D2,%d,65,65,-32768,-32768,65535,65535\n", table);
    textTable += line;
    for (int grid = 0; grid < 2; ++grid) {
        textTable += grid == 0 ? "[X]\n" : "[Y]\n";
        for (int j = 0; j < kGrid; ++j) {
            const int r = 64 - j; // rows listed from the last input row to the first
            for (int c = 0; c < kGrid; ++c) {
                // The first grid is compared with the column position, the second with the row
                // position.
                const uint16_t nom = grid == 0 ? nominal(c) : nominal(r);
                // The difference wraps in 16 bits and is then read as signed: a stored 1000 at
                // nominal 1024 gives 65512, which becomes -24.
                const auto v = static_cast<int16_t>(uint16_t(at(grid, r, c) - nom));
                std::snprintf(line, sizeof line, c < 64 ? "%d," : "%d\n", int(v));
                textTable += line;
            }
        }
    }
    // The text goes out without a terminating NUL, unlike the content of a file download.
    return mcc_data_download(s, textTable.data(), int(textTable.size()), progress, message);
}

// A count of zero leaves the mode; a positive count enters it and sends the value and the pairs.
// Returns 0 on success, -2 when the card answers that it is busy, and -1 for other failures.
int mcc_do_cpwm(int s, double value, int count, const double* first, const double* second, mcc_message_cb message)
{
    if (!validSlot(s))
        return -1;
    ExchangeLock lock(s);
    if (!slot(s).opened) {
        pfLog(Critical, "mcc_do_cpwm", "The link of slot [%d] is not open!\n", s);
        msg(message, "[ERROR]\n", 2);
        return -1;
    }
    if (!lock.ok() || linkHeldDown(s, "mcc_do_cpwm")) {
        msg(message, "[ERROR]\n", 2);
        return -1;
    }
    char answer[kFrameMax + 1] = {0};
    if (count == 0) {
        msg(message, "Exit CPWM mode...", 0);
        // Six bytes are the five letters and the NUL.
        if (linkWrite(s, "CPWM2", 6) < 0) {
            pfLog(Critical, "mcc_do_cpwm", "Send CPWM2 command failed!\n");
            msg(message, "[ERROR]\n", 2);
            return -1;
        }
        linkRead(s, answer, kFrameMax);
        if (std::strcmp(answer, "[SUC]") == 0) {
            msg(message, "[OK]", 0);
            return 0;
        }
        pfLog(Critical, "mcc_do_cpwm", "Recv CPWM2 execution result failed!\n");
        msg(message, answer, 2);
        return -1;
    }
    // Checked only after the exit branch, so a call that leaves the mode may pass null arrays.
    if (value < 0 || count < 0 || !first || !second)
        return -1;
    msg(message, "Enter CPWM mode...", 0);
    if (linkWrite(s, "CPWM1", 6) < 0) {
        pfLog(Critical, "mcc_do_cpwm", "Send CPWM1 command failed!\n");
        msg(message, "[ERROR]\n", 2);
        return -1;
    }
    linkRead(s, answer, kFrameMax);
    if (std::strcmp(answer, "[SUC]") == 0) {
        msg(message, "[OK]", 0);
        msg(message, "Assembly data...", 0);
        // Twenty characters hold a pair such as ":9999.9999,9999.9999"; the 50 are for the head.
        // Longer numbers can exceed this estimate, which the length checks below catch.
        const size_t cap = size_t(count) * 20 + 50;
        std::vector<char> text;
        try {
            text.assign(cap, 0);
        } catch (...) {
            msg(message, "Data buffer is too small!", 0);
            return -1;
        }
        size_t len = 0;
        int n = formatC(text.data(), cap, "CPWMD%.4f:%d", value, count);
        // vsnprintf returns the length the full text needs, so a result at or above the space left
        // means the text was cut. The loop then stops and nothing is sent.
        bool fits = n >= 0 && size_t(n) < cap;
        len = fits ? size_t(n) : 0;
        for (int i = 0; fits && i < count; ++i) {
            // Value 1.5 with the pairs (1, 3) and (2, 4) gives
            // "CPWMD1.5000:2:1.0000,3.0000:2.0000,4.0000".
            n = formatC(text.data() + len, cap - len, ":%.4f,%.4f", first[i], second[i]);
            fits = n >= 0 && size_t(n) < cap - len;
            len += fits ? size_t(n) : 0;
        }
        if (!fits || len + 1 > size_t(0x7fffffff)) {
            msg(message, "Data buffer is too small!", 0);
            return -1;
        }
        msg(message, "Send data to server...", 0);
        // This takes the slot's lock a second time in the same thread, which works because the
        // mutex is recursive and the inner lock leaves the file lock to the outer one. No other
        // exchange can slip in between CPWM1 and its data.
        if (mcc_data_download(s, text.data(), int(len) + 1, nullptr, message) != 0) {
            msg(message, "[ERROR]\n", 2);
            return -1;
        }
        return 0;
    }
    if (std::strcmp(answer, "[BUSY]") == 0) {
        msg(message, answer, 2);
        return -2;
    }
    // The level is asked first so that the printable copy is built only when it will be logged.
    if (logOn(Critical))
        pfLog(Critical, "mcc_do_cpwm", "Unexpected CPWM1 answer:[%s]\n",
              printable(answer, int(std::strlen(answer))).c_str());
    msg(message, answer, 2);
    return -1;
}

} // extern "C"
