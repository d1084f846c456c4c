#pragma once
// The fixed-layout parameter records of a flying job, the error stack, and the caller-owned
// thread and progress records. The program fills the records field by field and hands them
// over by value, so their layout (padding included) is part of the library's interface.

#include "flyscan/vds2api.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace NS_VEL_VDS2 {

class HIMCC;

class VDS2_API TFlyScanPara {
public:
    TFlyScanPara();
    TFlyScanPara(const TFlyScanPara& other);
    TFlyScanPara(TFlyScanPara&& other) noexcept;
    TFlyScanPara& operator=(const TFlyScanPara& other);
    TFlyScanPara& operator=(TFlyScanPara&& other) noexcept;
    void Init();
    // The INI form: false when the file cannot be read or written.
    bool LoadFromIni(const char* path);
    bool SaveToIni(const char* path) const;

    std::int32_t nWorkMode;
    double fBlockSizeX;
    double fBlockSizeY;
    double fScannerSizeX;
    double fScannerSizeY;
    double fFlyJumpDesVel;
    double fFlyProcDesVel;
    double fFlyMaxInterpAcc;
    double fFillDist;
    double fFillAngle; // radians
    std::int32_t nFillAngleType;
    double fFillLength;
    double fCompensate;
    std::int32_t nLaserType;
    double fFlyStartPosX;
    double fFlyStartPosY;
    std::int32_t nGalvoFollowTimeUs;
    std::int32_t bWriteDebugData;
    double fXYRatio;
    double fClusterDistance;
    std::uint8_t bKeepPathOrder;
    std::uint8_t bSpiralFill;
    std::uint8_t bOutlineFill;
    std::int32_t nPathOrderType;
};

class VDS2_API TDevicePara {
public:
    TDevicePara();
    TDevicePara(const TDevicePara& other);
    TDevicePara(TDevicePara&& other) noexcept;
    TDevicePara& operator=(const TDevicePara& other);
    TDevicePara& operator=(TDevicePara&& other) noexcept;
    void Init();
    // The INI form: false when the file cannot be read or written.
    bool LoadFromIni(const char* path);
    bool SaveToIni(const char* path) const;

    double fMaxBlockWidth;
    double fMaxBlockHeight;
    double fAxisScaleX;
    double fAxisScaleY;
    double fAxisScaleZ;
    double fHeadHeight;
    double fLinearTransM11;
    double fLinearTransM12;
    double fLinearTransM21;
    double fLinearTransM22;
    double fLinearTransXO;
    double fLinearTransYO;
    double f2LinearTransM11;
    double f2LinearTransM12;
    double f2LinearTransM21;
    double f2LinearTransM22;
    double f2LinearTransXO;
    double f2LinearTransYO;
    std::int32_t nCaliFactor;
    char szCorFile[261];
    char szCorFile2[261];
    double fInPosTol;
};

struct TLayerPara {
    double fPower; // percent
    std::int32_t nFreq;
    double fMarkSpeed;
    std::int32_t nRepeatCnt;
    std::int32_t nTurnCnt;
    std::int32_t nMarkDelay;
    double fJumpSpeed;
    std::int32_t nJumpDelay;
    std::int32_t nPolygonDelay;
    std::int32_t nLaserOnDelay;
    std::int32_t nLaserOffDelay;
    double fPower2;
    std::int32_t nFreq2;
};

constexpr int kLayerCount = 13;

class VDS2_API TLayersPara {
public:
    TLayersPara();
    TLayersPara(const TLayersPara& other);
    TLayersPara(TLayersPara&& other) noexcept;
    TLayersPara& operator=(const TLayersPara& other);
    TLayersPara& operator=(TLayersPara&& other) noexcept;
    void Init();
    // The INI form: false when the file cannot be read or written.
    bool LoadFromIni(const char* path);
    bool SaveToIni(const char* path) const;

    TLayerPara layer[kLayerCount]; // layers 1 to 13 at 0 to 12
};

class IThreadCallback {
public:
    virtual int run() = 0;

protected:
    ~IThreadCallback() = default;
};

// The caller's thread record. Its fields are written by the thread and by whoever starts or
// stops it and read by pollers on other threads, hence the atomics; each keeps the size and
// alignment of the plain 32-bit field it stands for.
struct CThread {
    IThreadCallback* callback = nullptr;
    void* hThread = nullptr;
    std::atomic<std::uint32_t> nThreadId{0};
    std::atomic<std::int32_t> nState{
        0}; // 0 never started, 1 running, 2 creation failed, 3 finished, 4/5 terminated/failed
    std::atomic<std::int32_t> nStopRequest{0};
    std::atomic<std::int32_t> nSuspended{0};
    std::atomic<std::int32_t> nStopNow{0};
};

// The caller's progress block, stamped by the engine while it flies.
struct TFlyProgress {
    std::int32_t nPrev1 = 0;
    std::int32_t nCur1 = 0;
    std::int32_t nPrev2 = 0;
    std::int32_t nCur2 = 0;
    std::int32_t nPrev3 = 0;
    std::int32_t nCur3 = 0;
    std::uint32_t nStartTick = 0; // ms
    std::uint32_t nEndTick = 0;
    std::uint64_t pUser = 0;
    std::atomic<std::int64_t> nRunning{0}; // polled by the caller from another thread
    std::int64_t nCount1 = 0;
    std::int64_t nCount2 = 0;
    std::int64_t nCount3 = 0;
    std::string strText1;
    std::string strText2;
    std::int32_t nStarted = 0;
};

class VDS2_API TFlyPara {
public:
    TFlyPara();
    TFlyPara(const TFlyPara& other);
    TFlyPara(TFlyPara&& other) noexcept;
    TFlyPara& operator=(const TFlyPara& other);
    TFlyPara& operator=(TFlyPara&& other) noexcept;
    void Init(); // nulls the three pointers only

    // The INI form (all three kinds must succeed) or the raw form of the three records.
    int Load(const char* path, bool ini);
    int Save(const char* path, bool ini) const;
    bool LoadFromIni(const char* path);
    bool SaveToIni(const char* path) const;
    // 1 only when all 1880 bytes were read; the records change only then.
    int LoadFromBin(const char* path);
    int SaveToBin(const char* path) const;

    TFlyScanPara scan;
    TDevicePara device;
    TLayersPara layers;
    CThread* thread;        // stop requests: the caller's
    TFlyProgress* progress; // written while flying
    HIMCC* transport;       // every card line goes through it
};

struct TErrInfo {
    char szPlace[50];
    char szText[1024];
};

class VDS2_API CErrInfoStack {
public:
    CErrInfoStack();
    ~CErrInfoStack();
    CErrInfoStack(const CErrInfoStack& other);
    CErrInfoStack(CErrInfoStack&& other);
    CErrInfoStack& operator=(const CErrInfoStack& other);
    CErrInfoStack& operator=(CErrInfoStack&& other);

    // Newest first; texts are cut at a character boundary to fit their fields.
    void PushErr(const char* place, const char* text);
    void GetErrString(std::string& out) const;
    void Clear();

private:
    std::deque<TErrInfo> m_list;
};

enum EStopWay { eStopAfterItem = 0, eStopNow = 1 };

static_assert(sizeof(std::atomic<std::int32_t>) == 4 && alignof(std::atomic<std::int32_t>) == 4
                  && sizeof(std::atomic<std::uint32_t>) == 4 && alignof(std::atomic<std::uint32_t>) == 4
                  && std::atomic<std::int32_t>::is_always_lock_free,
              "CThread's 32-bit fields");
static_assert(offsetof(CThread, nThreadId) == 16 && offsetof(CThread, nState) == 20
                  && offsetof(CThread, nStopRequest) == 24 && offsetof(CThread, nStopNow) == 32
                  && sizeof(CThread) == 40,
              "CThread layout");
static_assert(sizeof(TFlyScanPara) == 160, "TFlyScanPara layout");
static_assert(sizeof(TDevicePara) == 680, "TDevicePara layout");
static_assert(sizeof(TLayerPara) == 80, "TLayerPara layout");
static_assert(sizeof(TLayersPara) == 1040, "TLayersPara layout");
static_assert(sizeof(TFlyPara) == 1904, "TFlyPara layout");
static_assert(offsetof(TFlyScanPara, nFillAngleType) == 80 && offsetof(TFlyScanPara, fXYRatio) == 136
                  && offsetof(TFlyScanPara, bOutlineFill) == 154 && offsetof(TFlyScanPara, nPathOrderType) == 156,
              "TFlyScanPara layout");
static_assert(offsetof(TDevicePara, nCaliFactor) == 144 && offsetof(TDevicePara, szCorFile) == 148
                  && offsetof(TDevicePara, szCorFile2) == 409 && offsetof(TDevicePara, fInPosTol) == 672,
              "TDevicePara layout");
static_assert(offsetof(TLayerPara, fMarkSpeed) == 16 && offsetof(TLayerPara, fJumpSpeed) == 40
                  && offsetof(TLayerPara, nFreq2) == 72,
              "TLayerPara layout");
static_assert(offsetof(TFlyPara, device) == 160 && offsetof(TFlyPara, layers) == 840
                  && offsetof(TFlyPara, thread) == 1880,
              "TFlyPara layout");

} // namespace NS_VEL_VDS2
