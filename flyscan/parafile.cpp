// The parameter records' file forms: INI sections per record kind, and the raw bytes.
#include "flyscan/flypara.h"
#include "flyscan/inifile.h"
#include "flyscan/vds2file.h"

#include <cstdio>
#include <cstring>

namespace NS_VEL_VDS2 {

namespace {

// The raw form is the scan, device and layers records back to back, as they lie in memory, padding
// included.
constexpr std::size_t kRawSize = sizeof(TFlyScanPara) + sizeof(TDevicePara) + sizeof(TLayersPara);
// Stops the build when a change to a record would alter the total size. It does not notice fields
// that trade places.
static_assert(kRawSize == 1880, "raw parameter form");

// Reads each field from its key; a key that is missing, empty or not a number keeps the field.
struct TReader {
    const CIniFile& ini;
    std::string section;
    // The current value serves as the default, so a key that gives no number leaves it alone.
    void operator()(const char* key, std::int32_t& v) const { v = ini.GetInt(section, key, v); }
    void operator()(const char* key, double& v) const
    {
        float f = 0;
        // Fetched as text rather than through GetFloat, whose float default would round a kept
        // double. A value that is read does pass through float: 0.1 arrives as about 0.1000000015.
        const std::string text = ini.GetString(section, key, "");
        if (!text.empty() && ParseFloatPrefix(text.c_str(), f))
            v = static_cast<double>(f);
    }
    template <std::size_t N>
    void operator()(const char* key, char (&v)[N]) const
    {
        // strnlen stops at N if the array has no terminator. The present text is the default, so a
        // missing key writes the same text back.
        const std::string text = ini.GetString(section, key, std::string(v, strnlen(v, N)));
        // At most N - 1 characters, always terminated.
        const std::size_t n = std::min(text.size(), N - 1);
        std::memcpy(v, text.data(), n);
        // Longer text is cut: with N = 4, "abcdef" leaves "abc".
        v[n] = '\0';
    }
};

// Counterpart of TReader with the same call shapes, which lets one key list serve both loading and
// saving.
struct TWriter {
    CIniFile& ini;
    std::string section;
    void operator()(const char* key, const std::int32_t& v) const { ini.SetInt(section, key, v); }
    // Narrowed to float, so the INI form holds less precision than the raw form.
    void operator()(const char* key, const double& v) const { ini.SetFloat(section, key, static_cast<float>(v)); }
    template <std::size_t N>
    void operator()(const char* key, const char (&v)[N]) const
    {
        // An empty array becomes an empty value, which TReader takes as missing when it reads the
        // file back.
        ini.SetString(section, key, std::string(v, strnlen(v, N)));
    }
};

// Passes each key with its field to f, and the field's type picks the overload. S is const when
// saving. A field left out of this list is absent from the INI form, though the raw form still
// carries it.
template <class S, class F>
void eachScanKey(S& s, const F& f)
{
    f("nWorkMode", s.nWorkMode);
    f("fBlockSizeX", s.fBlockSizeX);
    f("fBlockSizeY", s.fBlockSizeY);
    f("fScannerSizeX", s.fScannerSizeX);
    f("fScannerSizeY", s.fScannerSizeY);
    f("fFlyJumpDesVel", s.fFlyJumpDesVel);
    f("fFlyProcDesVel", s.fFlyProcDesVel);
    f("fFlyMaxInterpAcc", s.fFlyMaxInterpAcc);
    f("fFillDist", s.fFillDist);
    f("fFillAngle", s.fFillAngle);
    f("nFillAngleType", s.nFillAngleType);
    f("fCompensate", s.fCompensate);
    f("nLaserType", s.nLaserType);
    f("fFlyStartPosX", s.fFlyStartPosX);
    f("fFlyStartPosY", s.fFlyStartPosY);
    f("nGalvoFollowTimeUs", s.nGalvoFollowTimeUs);
    f("bWriteDebugData", s.bWriteDebugData);
    f("fXYRatio", s.fXYRatio);
    f("fClusterDistance", s.fClusterDistance);
}

// Works like eachScanKey; a field of a new type needs an overload in both TReader and TWriter.
template <class D, class F>
void eachDeviceKey(D& d, const F& f)
{
    f("fMaxBlockWidth", d.fMaxBlockWidth);
    f("fMaxBlockHeight", d.fMaxBlockHeight);
    f("fAxisScaleX", d.fAxisScaleX);
    f("fAxisScaleY", d.fAxisScaleY);
    f("fAxisScaleZ", d.fAxisScaleZ);
    f("fHeadHeight", d.fHeadHeight);
    f("fLinearTransM11", d.fLinearTransM11);
    f("fLinearTransM12", d.fLinearTransM12);
    f("fLinearTransM21", d.fLinearTransM21);
    f("fLinearTransM22", d.fLinearTransM22);
    f("fLinearTransXO", d.fLinearTransXO);
    f("fLinearTransYO", d.fLinearTransYO);
    f("f2LinearTransM11", d.f2LinearTransM11);
    f("f2LinearTransM12", d.f2LinearTransM12);
    f("f2LinearTransM21", d.f2LinearTransM21);
    f("f2LinearTransM22", d.f2LinearTransM22);
    f("f2LinearTransXO", d.f2LinearTransXO);
    f("f2LinearTransYO", d.f2LinearTransYO);
    f("nCaliFactor", d.nCaliFactor);
    f("szCorFile", d.szCorFile);
    f("szCorFile2", d.szCorFile2);
    f("fInPosTol", d.fInPosTol);
}

// Handles one layer. The key names repeat from layer to layer, and only the section in f tells
// them apart.
template <class L, class F>
void eachLayerKey(L& l, const F& f)
{
    f("fPower", l.fPower);
    f("nFreq", l.nFreq);
    f("fMarkSpeed", l.fMarkSpeed);
    f("nRepeatCnt", l.nRepeatCnt);
    f("nTurnCnt", l.nTurnCnt);
    f("nMarkDelay", l.nMarkDelay);
    f("fJumpSpeed", l.fJumpSpeed);
    f("nJumpDelay", l.nJumpDelay);
    f("nPolygonDelay", l.nPolygonDelay);
    f("nLaserOnDelay", l.nLaserOnDelay);
    f("nLaserOffDelay", l.nLaserOffDelay);
}

std::string layerSection(int i)
{
    char name[16];
    // Numbered from one, so index 0 is "Layer01". The leading zero keeps Layer02 ahead of Layer10
    // in the sorted file.
    std::snprintf(name, sizeof name, "Layer%02d", i + 1);
    return name;
}

} // namespace

bool TFlyScanPara::LoadFromIni(const char* path)
{
    CIniFile ini;
    if (!path || !ini.Load(path))
        return false;
    // Fields without a usable key keep their values, so a file lacking this section still returns
    // true.
    eachScanKey(*this, TReader{ini, "FlyScanPara"});
    return true;
}

bool TFlyScanPara::SaveToIni(const char* path) const
{
    if (!path)
        return false;
    CIniFile ini;
    // Existing content is read first because SaveAs writes the whole map: the other records'
    // sections in the same file are kept.
    ini.Load(path); // a missing file counts as empty
    eachScanKey(*this, TWriter{ini, "FlyScanPara"});
    return ini.SaveAs(path);
}

bool TDevicePara::LoadFromIni(const char* path)
{
    CIniFile ini;
    if (!path || !ini.Load(path))
        return false;
    eachDeviceKey(*this, TReader{ini, "DevicePara"});
    return true;
}

bool TDevicePara::SaveToIni(const char* path) const
{
    if (!path)
        return false;
    CIniFile ini;
    // Loaded for the same reason as in TFlyScanPara::SaveToIni; a failure here only means starting
    // from an empty map.
    ini.Load(path);
    eachDeviceKey(*this, TWriter{ini, "DevicePara"});
    return ini.SaveAs(path);
}

bool TLayersPara::LoadFromIni(const char* path)
{
    CIniFile ini;
    if (!path || !ini.Load(path))
        return false;
    // A layer whose section is missing keeps its present values.
    for (int i = 0; i < kLayerCount; ++i)
        eachLayerKey(layer[i], TReader{ini, layerSection(i)});
    return true;
}

bool TLayersPara::SaveToIni(const char* path) const
{
    if (!path)
        return false;
    CIniFile ini;
    ini.Load(path);
    for (int i = 0; i < kLayerCount; ++i)
        eachLayerKey(layer[i], TWriter{ini, layerSection(i)});
    return ini.SaveAs(path);
}

bool TFlyPara::LoadFromIni(const char* path)
{
    // Each result is stored before they are combined, so a failure in one record does not keep the
    // others from being loaded.
    const bool d = device.LoadFromIni(path);
    const bool l = layers.LoadFromIni(path);
    const bool s = scan.LoadFromIni(path);
    return d && l && s;
}

bool TFlyPara::SaveToIni(const char* path) const
{
    // Every call reads the file again and adds its own sections, so the three saves build up one
    // file.
    const bool d = device.SaveToIni(path);
    const bool l = layers.SaveToIni(path);
    const bool s = scan.SaveToIni(path);
    return d && l && s;
}

int TFlyPara::LoadFromBin(const char* path)
{
    if (!path)
        return 0;
    CStdFile file(path, 0);
    if (!file.Open())
        return 0;
    // All of it first: a short file leaves every record as it was.
    unsigned char raw[kRawSize];
    // Bytes beyond the expected size are ignored.
    if (file.Read(raw, sizeof raw) != sizeof raw)
        return 0;
    // The offsets have to follow the order in which SaveToBin writes.
    std::memcpy(static_cast<void*>(&scan), raw, sizeof scan);
    std::memcpy(static_cast<void*>(&device), raw + sizeof scan, sizeof device);
    std::memcpy(static_cast<void*>(&layers), raw + sizeof scan + sizeof device, sizeof layers);
    return 1;
}

int TFlyPara::SaveToBin(const char* path) const
{
    if (!path)
        return 0;
    CStdFile file(path, 1);
    if (!file.Open())
        return 0;
    // The first failed write skips the rest.
    const bool ok =
        file.Write(&scan, sizeof scan) && file.Write(&device, sizeof device) && file.Write(&layers, sizeof layers);
    // Close stands first so that it runs even after a failed write, and its own failure counts as
    // well.
    return file.Close() && ok ? 1 : 0;
}

// Folds the bool of the INI form into the 1 or 0 that the binary form returns.
int TFlyPara::Load(const char* path, bool ini) { return ini ? (LoadFromIni(path) ? 1 : 0) : LoadFromBin(path); }

int TFlyPara::Save(const char* path, bool ini) const { return ini ? (SaveToIni(path) ? 1 : 0) : SaveToBin(path); }

} // namespace NS_VEL_VDS2
