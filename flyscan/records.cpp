// Parameter records and the error stack.
#include "flyscan/flypara.h"

#include <cstdio>
#include <cstring>

namespace NS_VEL_VDS2 {

namespace {

// Records copy every byte, padding included, so the raw file form stays byte-exact.
template <class T>
void copyBytes(T* to, const T& from)
{
    // memcpy needs areas that do not overlap, so a record assigned to itself is left alone.
    if (to != &from)
        std::memcpy(static_cast<void*>(to), static_cast<const void*>(&from), sizeof(T));
}

template <class T>
void zeroBytes(T* to)
{
    std::memset(static_cast<void*>(to), 0, sizeof(T));
}

// Copies at most size - 1 bytes of text, not splitting a UTF-8 character.
void copyCut(char* to, std::size_t size, const char* text)
{
    // A null text counts as empty. size must be at least 1, since the last byte is kept for the
    // terminator.
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > size - 1) {
        n = size - 1;
        // text[n] is the first byte dropped; while it is a continuation byte, the cut would fall
        // inside a character. With size 4 and "ab€" (five bytes), n starts at 3, on the second
        // byte of the euro sign, and steps back to 2, which leaves "ab".
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n)
        std::memcpy(to, text, n);
    to[n] = '\0';
}

} // namespace

TFlyScanPara::TFlyScanPara() { Init(); }
TFlyScanPara::TFlyScanPara(const TFlyScanPara& other) { copyBytes(this, other); }
// A move is the same byte copy, so the source keeps its values.
TFlyScanPara::TFlyScanPara(TFlyScanPara&& other) noexcept { copyBytes(this, other); }
TFlyScanPara& TFlyScanPara::operator=(const TFlyScanPara& other)
{
    copyBytes(this, other);
    return *this;
}
TFlyScanPara& TFlyScanPara::operator=(TFlyScanPara&& other) noexcept
{
    copyBytes(this, other);
    return *this;
}

void TFlyScanPara::Init()
{
    // Zeroing comes first, since it would wipe the defaults below. It also clears the padding,
    // which is copied along with the record, and leaves each field not set below at zero.
    zeroBytes(this);
    fBlockSizeX = 255;
    fBlockSizeY = 255;
    fScannerSizeX = 30;
    fScannerSizeY = 30;
    fFlyJumpDesVel = 300;
    fFlyProcDesVel = 150;
    fFlyMaxInterpAcc = 2000;
    fFillDist = 1.0;
    nGalvoFollowTimeUs = 120;
    // The float constant is widened, which gives about 0.949999988 and not 0.95; a plain double
    // here would change the stored bytes.
    fXYRatio = static_cast<double>(0.95f);
    fClusterDistance = 2.5;
    bOutlineFill = 1;
}

TDevicePara::TDevicePara() { Init(); }
TDevicePara::TDevicePara(const TDevicePara& other) { copyBytes(this, other); }
TDevicePara::TDevicePara(TDevicePara&& other) noexcept { copyBytes(this, other); }
TDevicePara& TDevicePara::operator=(const TDevicePara& other)
{
    copyBytes(this, other);
    return *this;
}
TDevicePara& TDevicePara::operator=(TDevicePara&& other) noexcept
{
    copyBytes(this, other);
    return *this;
}
void TDevicePara::Init() { zeroBytes(this); }

TLayersPara::TLayersPara() { Init(); }
TLayersPara::TLayersPara(const TLayersPara& other) { copyBytes(this, other); }
TLayersPara::TLayersPara(TLayersPara&& other) noexcept { copyBytes(this, other); }
TLayersPara& TLayersPara::operator=(const TLayersPara& other)
{
    copyBytes(this, other);
    return *this;
}
TLayersPara& TLayersPara::operator=(TLayersPara&& other) noexcept
{
    copyBytes(this, other);
    return *this;
}
void TLayersPara::Init() { zeroBytes(this); }

TFlyPara::TFlyPara() : thread(nullptr), progress(nullptr), transport(nullptr) {}
// The pointers are copied as they are, so both records then refer to the same objects.
TFlyPara::TFlyPara(const TFlyPara& other) { copyBytes(this, other); }
TFlyPara::TFlyPara(TFlyPara&& other) noexcept { copyBytes(this, other); }
TFlyPara& TFlyPara::operator=(const TFlyPara& other)
{
    copyBytes(this, other);
    return *this;
}
TFlyPara& TFlyPara::operator=(TFlyPara&& other) noexcept
{
    copyBytes(this, other);
    return *this;
}
// Resets the three pointers and nothing else, unlike the other records' Init, which zero the whole
// record first.
void TFlyPara::Init()
{
    thread = nullptr;
    progress = nullptr;
    transport = nullptr;
}

CErrInfoStack::CErrInfoStack() = default;
CErrInfoStack::~CErrInfoStack() = default;
CErrInfoStack::CErrInfoStack(const CErrInfoStack& other) = default;
CErrInfoStack::CErrInfoStack(CErrInfoStack&& other) = default;
CErrInfoStack& CErrInfoStack::operator=(const CErrInfoStack& other) = default;
CErrInfoStack& CErrInfoStack::operator=(CErrInfoStack&& other) = default;

void CErrInfoStack::PushErr(const char* place, const char* text)
{
    TErrInfo e;
    copyCut(e.szPlace, sizeof e.szPlace, place);
    copyCut(e.szText, sizeof e.szText, text);
    // Newest first, so GetErrString lists the latest error on top.
    m_list.push_front(e);
}

void CErrInfoStack::GetErrString(std::string& out) const
{
    // Whole lines: an entry at both limits is longer than any fixed line buffer.
    for (const TErrInfo& e : m_list) {
        // Appends to out without clearing it. Place "Load" and text "no file" give the line
        // "[Load]-[no file]".
        out += '[';
        out += e.szPlace;
        out += "]-[";
        out += e.szText;
        out += "]\n";
    }
}

void CErrInfoStack::Clear() { m_list.clear(); }

} // namespace NS_VEL_VDS2
