// The library's file forms: the INI layer and the parameter record in INI and raw form, the
// standard file, the module path, drill files and the engine's debug dumps.
#include "flyscan/flyscan2d.h"
#include "flyscan/inifile.h"
#include "flyscan/vds2file.h"
#include "flyscan/vds2message.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace NS_VEL_VDS2;

namespace {

// A fresh directory per test, removed with what it holds.
class FlyFiles : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/flyfilesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    void put(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string get(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }

    std::string dir;
};

std::string golden(const std::string& name)
{
    std::ifstream in(std::string(OV_SOURCE_DIR) + "/tests/flyscan/golden/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(FlyFiles, TheDefaultRecordSavesAsTheGoldenIni)
{
    const TFlyPara p;
    ASSERT_TRUE(p.SaveToIni(path("p.ini").c_str()));
    const std::string text = get("p.ini");
    EXPECT_EQ(text, golden("default_para.ini"));
    // Left out of the form.
    for (const char* key :
         {"fFillLength", "bKeepPathOrder", "bSpiralFill", "bOutlineFill", "nPathOrderType", "fPower2", "nFreq2"})
        EXPECT_EQ(text.find(key), std::string::npos) << key;
}

TEST_F(FlyFiles, FloatsAreWrittenInSinglePrecisionLikeG)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{255, "255"},   {0.95, "0.95"}, {0.00001, "1e-05"}, {1234567, "1.23457e+06"},
                          {-2.5, "-2.5"}, {0.1, "0.1"}};
    for (const Case& c : cases) {
        CIniFile ini;
        ini.SetFloat("S", "k", static_cast<float>(c.value));
        EXPECT_EQ(ini.GetString("S", "k", ""), c.text);
    }
}

TEST_F(FlyFiles, ParserKeepsNamesKeysAndValuesByItsRules)
{
    CIniFile ini;
    ini.Parse("top=1\n"
              "[  Big  Section  ]rest=2\n"
              "key with blanks   =  value kept  \r\n"
              "no equals sign here\n"
              "#comment=is a key\n"
              "[]\n"
              "empty=\n"
              "[Big  Section]\n"
              "rest=3\n"
              "=nameless\n"
              "[broken\n"
              "last=end\r");
    EXPECT_EQ(ini.GetString("", "top", "?"), "1");
    EXPECT_EQ(ini.GetString("Big  Section", "rest", "?"), "3"); // repeated section adds, repeated key replaces
    EXPECT_EQ(ini.GetString("big  section", "KEY WITH BLANKS", "?"), "  value kept  ");
    EXPECT_EQ(ini.GetString("Big  Section", "#comment", "?"), "is a key");
    EXPECT_EQ(ini.GetString("Big  Section", "", "?"), "nameless");
    EXPECT_EQ(ini.GetString("Big  Section", "last", "?"), "end\r"); // no line feed: to the last character
    EXPECT_EQ(ini.GetString("", "empty", "default"), "default");
    EXPECT_EQ(ini.GetSections().size(), 2u);
    EXPECT_EQ(ini.GetSections().at("").size(), 2u);
}

TEST_F(FlyFiles, NumbersReadTheirLeadingPrefixAtSinglePrecision)
{
    CIniFile ini;
    ini.Parse("[S]\nf=  2.5 mm\ng=0.1\ni= -42abc\nj=+7\nw=mm 3\nbig=99999999999\n");
    EXPECT_EQ(ini.GetFloat("S", "f", 0), 2.5f);
    EXPECT_EQ(static_cast<double>(ini.GetFloat("S", "g", 0)), 0.100000001490116119384765625);
    EXPECT_EQ(ini.GetInt("S", "i", 0), -42);
    EXPECT_EQ(ini.GetInt("S", "j", 0), 7);
    EXPECT_EQ(ini.GetInt("S", "f", 0), 2);
    EXPECT_EQ(ini.GetInt("S", "w", 5), 5);
    EXPECT_EQ(ini.GetFloat("S", "w", 1.5f), 1.5f);
    EXPECT_EQ(ini.GetInt("S", "big", 5), 5);
    EXPECT_EQ(ini.GetInt("S", "missing", 9), 9);

    // Through the record: a value that is no number leaves its field.
    put("p.ini", "[FlyScanPara]\nfFillDist=  2.5 mm\nfBlockSizeY=0.1\nfXYRatio=abc\nnWorkMode=x\n");
    TFlyScanPara s;
    ASSERT_TRUE(s.LoadFromIni(path("p.ini").c_str()));
    EXPECT_EQ(s.fFillDist, 2.5);
    EXPECT_EQ(s.fBlockSizeY, 0.100000001490116119384765625);
    EXPECT_EQ(s.fXYRatio, static_cast<double>(0.95f));
    EXPECT_EQ(s.nWorkMode, 0);
}

TEST_F(FlyFiles, KeysAreFoundInAnyCaseAndSavingKeepsTheRestOfTheFile)
{
    put("p.ini", "[zzz]\nmine=1\n[FLYSCANPARA]\nFBLOCKSIZEX=100\nOther=x\n");
    TFlyPara p;
    ASSERT_TRUE(p.LoadFromIni(path("p.ini").c_str()));
    EXPECT_EQ(p.scan.fBlockSizeX, 100);
    p.scan.fBlockSizeX = 120;
    ASSERT_TRUE(p.SaveToIni(path("p.ini").c_str()));
    const std::string text = get("p.ini");
    EXPECT_NE(text.find("[FLYSCANPARA]\nbWriteDebugData=0\nFBLOCKSIZEX=120\n"), std::string::npos);
    EXPECT_EQ(text.find("fBlockSizeX"), std::string::npos);
    EXPECT_NE(text.find("Other=x\n"), std::string::npos);
    EXPECT_NE(text.find("[zzz]\nmine=1\n\n"), std::string::npos);
    EXPECT_LT(text.find("[Layer13]"), text.find("[zzz]"));
}

TEST_F(FlyFiles, LoadingMissingOrEmptyFilesChangesNothing)
{
    TFlyPara p;
    p.scan.fBlockSizeX = 0.1; // not a single-precision value: unchanged means untouched
    p.layers.layer[3].fPower = 12.3;
    const TFlyPara before = p;
    EXPECT_FALSE(p.LoadFromIni(path("missing.ini").c_str()));
    EXPECT_EQ(p.Load(path("missing.ini").c_str(), true), 0);
    EXPECT_EQ(std::memcmp(&p, &before, 1880), 0);
    put("empty.ini", "");
    EXPECT_TRUE(p.LoadFromIni(path("empty.ini").c_str()));
    EXPECT_EQ(std::memcmp(&p, &before, 1880), 0);
    EXPECT_FALSE(p.SaveToIni(path("no/such/dir.ini").c_str()));
}

TEST_F(FlyFiles, IniFileWritesPendingChangesAndRestoresItsPathOnFailure)
{
    {
        CIniFile ini;
        EXPECT_FALSE(ini.Write()); // no path
        ini.SetInt("A", "n", 3);
        EXPECT_TRUE(ini.IsModified());
        ASSERT_TRUE(ini.SaveAs(path("a.ini")));
        EXPECT_FALSE(ini.IsModified());
        EXPECT_FALSE(ini.SaveAs(path("no/such/b.ini")));
        EXPECT_EQ(ini.GetPath(), path("a.ini"));
        ini.SetString("A", "s", "text");
        // Load writes what is pending before it reads.
        put("c.ini", "[C]\nx=1\n");
        ASSERT_TRUE(ini.Load(path("c.ini")));
        EXPECT_EQ(ini.GetString("A", "s", "gone"), "gone");
        ini.SetInt("C", "y", 2); // written by the destructor
    }
    EXPECT_EQ(get("a.ini"), "[A]\nn=3\ns=text\n\n");
    EXPECT_EQ(get("c.ini"), "[C]\nx=1\ny=2\n\n");
}

TEST_F(FlyFiles, RawFormHoldsTheThreeRecordsAtTheirOffsets)
{
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "every field set" : "defaults");
        TFlyPara p;
        if (filled) {
            // Distinct bytes everywhere, padding included, then distinct field values.
            unsigned char* raw = reinterpret_cast<unsigned char*>(&p);
            for (std::size_t i = 0; i < 1880; ++i)
                raw[i] = static_cast<unsigned char>(i * 7 + 3);
            p.scan.nWorkMode = 9;
            p.scan.fFillLength = 1.25;
            p.scan.bSpiralFill = 1;
            p.scan.nPathOrderType = 300;
            p.device.fInPosTol = 0.02;
            std::strcpy(p.device.szCorFile2, "head2.cor");
            p.layers.layer[12].nFreq2 = 20000;
            p.layers.layer[5].fMarkSpeed = 800;
        }
        ASSERT_EQ(p.Save(path("p.bin").c_str(), false), 1);
        const std::string bytes = get("p.bin");
        ASSERT_EQ(bytes.size(), 1880u);
        EXPECT_EQ(std::memcmp(bytes.data(), &p.scan, 160), 0);
        EXPECT_EQ(std::memcmp(bytes.data() + 160, &p.device, 680), 0);
        EXPECT_EQ(std::memcmp(bytes.data() + 840, &p.layers, 1040), 0);
        auto at = [&](std::size_t offset, auto value) {
            decltype(value) v;
            std::memcpy(&v, bytes.data() + offset, sizeof v);
            return v == value;
        };
        EXPECT_TRUE(at(0, p.scan.nWorkMode));
        EXPECT_TRUE(at(8, p.scan.fBlockSizeX));
        EXPECT_TRUE(at(88, p.scan.fFillLength));
        EXPECT_TRUE(at(136, p.scan.fXYRatio));
        EXPECT_TRUE(at(153, p.scan.bSpiralFill));
        EXPECT_TRUE(at(154, p.scan.bOutlineFill));
        EXPECT_TRUE(at(156, p.scan.nPathOrderType));
        EXPECT_TRUE(at(160 + 144, p.device.nCaliFactor));
        EXPECT_EQ(std::memcmp(bytes.data() + 160 + 409, p.device.szCorFile2, 261), 0);
        EXPECT_TRUE(at(160 + 672, p.device.fInPosTol));
        EXPECT_TRUE(at(840 + 80 * 5 + 16, p.layers.layer[5].fMarkSpeed));
        EXPECT_TRUE(at(840 + 80 * 12 + 72, p.layers.layer[12].nFreq2));

        TFlyPara back;
        ASSERT_EQ(back.Load(path("p.bin").c_str(), false), 1);
        EXPECT_EQ(std::memcmp(&back, &p, 1880), 0);
    }
    // A short file: nothing of it reaches the records.
    put("short.bin", std::string(1879, '\x55'));
    TFlyPara p;
    const TFlyPara before = p;
    EXPECT_EQ(p.LoadFromBin(path("short.bin").c_str()), 0);
    EXPECT_EQ(std::memcmp(&p, &before, 1880), 0);
    EXPECT_EQ(p.LoadFromBin(path("missing.bin").c_str()), 0);
}

TEST_F(FlyFiles, StdFileModesLinesAndWrites)
{
    CStdFile w(path("f.txt"), 1);
    ASSERT_TRUE(w.Open());
    EXPECT_FALSE(w.WriteText(""));
    EXPECT_TRUE(w.WriteText("\r\n\nfirst\r\nsecond\rthird"));
    EXPECT_FALSE(exists("f.txt")); // not in place before it is whole
    ASSERT_TRUE(w.Close());
    CStdFile a(path("f.txt"), 2);
    ASSERT_TRUE(a.Open());
    const char tail[] = {'\n', 'x', '\0', 'y', '\n'};
    EXPECT_TRUE(a.Write(tail, sizeof tail));
    a.Close();

    CStdFile r(path("f.txt"), 7); // any other mode reads
    ASSERT_TRUE(r.Open());
    std::vector<std::string> lines;
    for (std::string line; (line.clear(), r.ReadLine(line));)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third", "x"})); // 0x00 ends the data
    EXPECT_EQ(r.GetPath(), path("f.txt"));

    put("ff.txt",
        "a\n\xff"
        "b\n");
    CStdFile f(path("ff.txt"), 0);
    ASSERT_TRUE(f.Open());
    std::string line;
    EXPECT_TRUE(f.ReadLine(line));
    line.clear();
    EXPECT_FALSE(f.ReadLine(line));
    EXPECT_FALSE(CStdFile(path("missing"), 0).Open());
}

TEST_F(FlyFiles, ModulePathIsBesideTheRunningProgram)
{
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string dir(exe);
    dir = dir.substr(0, dir.rfind('/'));
    EXPECT_EQ(ModulePath("x.ini"), dir + "/x.ini");
}

std::vector<std::vector<TDrillVertex>> contours(const CDrillSet& s)
{
    std::vector<std::vector<TDrillVertex>> out;
    for (const TDrillItem& item : s.items) {
        out.emplace_back();
        for (int i = 0; i < item.drill->GetVertexCount(); ++i)
            out.back().push_back(item.drill->GetVertex(i));
    }
    return out;
}

TEST_F(FlyFiles, DrillFilesReadByTheirLetterRules)
{
    put("d.stc",
        "G01X9Y9\n" // before any drill start: ignored
        "G00X1Y1\nG01X2\nG01Y3\n"
        "g01x5y0\n"   // small g: ignored
        "G010X7\n"    // command 10: ignored
        "G00 x0 Y0\r" // small letters after a capital G; CR-only line ends
        "G02X10Y0I5J0\rG03X0Y0\r"
        "G00X4Y4X8\nG01X5y6Y7"); // the first capital wins; no line end at the end
    CDrillSet s;
    ASSERT_EQ(s.AddDrillsFromFile(path("d.stc").c_str()), 1);
    const auto c = contours(s);
    ASSERT_EQ(c.size(), 3u);
    ASSERT_EQ(c[0].size(), 3u);
    EXPECT_EQ(c[0][1].fX, 2);
    EXPECT_EQ(c[0][1].fY, 1);
    EXPECT_EQ(c[0][2].fX, 2);
    EXPECT_EQ(c[0][2].fY, 3);
    ASSERT_EQ(c[1].size(), 3u);
    EXPECT_EQ(c[1][1].seg.nType, 1);
    EXPECT_EQ(c[1][1].seg.fCx, 5);
    EXPECT_EQ(c[1][1].seg.fCy, 0);
    EXPECT_EQ(c[1][2].seg.nType, 2);
    EXPECT_EQ(c[1][2].seg.fCx, 15); // I and J stay: centre from (10, 0)
    ASSERT_EQ(c[2].size(), 2u);
    EXPECT_EQ(c[2][0].fX, 4);
    EXPECT_EQ(c[2][1].fX, 5);
    EXPECT_EQ(c[2][1].fY, 7);
    EXPECT_EQ(s.AddDrillsFromFile(path("missing.stc").c_str()), 0);
    EXPECT_EQ(s.items.size(), 3u);
}

TEST_F(FlyFiles, DrillFilesWriteWhatTheyReadBackToThreeDecimals)
{
    CDrillSet s;
    shared_ptr<CDrill> a(new CDrill);
    a->AddVertex({1.23456, -2.5}, TDrillSeg{});
    a->AddVertex({3, -2.5}, TDrillSeg{});
    a->AddVertex({5, -0.5}, TDrillSeg{1, 3, -0.5});
    a->AddVertex({3, 1.5}, TDrillSeg{2, 3, -0.5});
    shared_ptr<CDrill> single(new CDrill);
    single->AddVertex({7, 7}, TDrillSeg{});
    s.AddDrill(a);
    s.AddDrill(single);
    ASSERT_EQ(s.SaveDrillsToFile(path("d.stc").c_str()), 1);
    EXPECT_EQ(get("d.stc"),
              "G00X1.235Y-2.500\nG01X3.000Y-2.500\nG02X5.000Y-0.500I0.000J2.000\n"
              "G03X3.000Y1.500I-2.000J0.000\n");
    CDrillSet back;
    ASSERT_EQ(back.AddDrillsFromFile(path("d.stc").c_str()), 1);
    const auto c = contours(back);
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(c[0].size(), 4u);
    EXPECT_EQ(c[0][0].fX, static_cast<double>(1.235f));
    EXPECT_EQ(c[0][2].seg.fCx, 3);
    EXPECT_EQ(c[0][2].seg.fCy, -0.5);
    EXPECT_EQ(c[0][3].seg.nType, 2);
    EXPECT_EQ(s.SaveDrillsToFile(path("no/such/d.stc").c_str()), 0);
}

TEST_F(FlyFiles, TheFacadeAndTheEngineDumpsUseTheseForms)
{
    CVelFlyScan2D fly;
    put("p.ini", "[FlyScanPara]\nnWorkMode=2\n");
    EXPECT_EQ(fly.LoadParasFromFile(path("p.ini").c_str()), 1);
    EXPECT_EQ(fly.engine().para.scan.nWorkMode, 2);
    EXPECT_EQ(fly.SaveParasToFile(path("q.ini").c_str()), 1);
    EXPECT_NE(get("q.ini").find("nWorkMode=2\n"), std::string::npos);
    put("d.stc", "G00X1Y1\nG01X2Y2\n");
    EXPECT_EQ(fly.AddDrillsFromFile(path("d.stc").c_str()), 1);
    EXPECT_EQ(fly.SaveDrillsToFile(path("e.stc").c_str()), 1);
    EXPECT_EQ(get("e.stc"), "G00X1.000Y1.000\nG01X2.000Y2.000\n");

    const std::string ini = ModulePath("VDS2D_CUR.ini"), stc = ModulePath("VDS2D_CUR.stc");
    std::remove(ini.c_str());
    std::remove(stc.c_str());
    TFlyPara p;
    p.scan.nWorkMode = 1;
    fly.SetInitPara(p);
    CErrInfoStack err;
    fly.Prepare(err);
    EXPECT_NE(access(ini.c_str(), F_OK), 0); // not asked for
    p.scan.bWriteDebugData = 1;
    fly.SetInitPara(p);
    fly.Prepare(err);
    TFlyPara dumped;
    EXPECT_TRUE(dumped.LoadFromIni(ini.c_str()));
    EXPECT_EQ(dumped.scan.bWriteDebugData, 1);
    CDrillSet drills;
    EXPECT_EQ(drills.AddDrillsFromFile(stc.c_str()), 1);
    EXPECT_EQ(drills.items.size(), 1u);
    std::remove(ini.c_str());
    std::remove(stc.c_str());

    // Into a directory of the caller's, with its tag in the names.
    fly.SetDebugDumpPlace(dir.c_str(), "3");
    fly.Prepare(err);
    EXPECT_TRUE(dumped.LoadFromIni(path("VDS2D_CUR_3.ini").c_str()));
    EXPECT_EQ(access(path("VDS2D_CUR_3.stc").c_str(), F_OK), 0);
    EXPECT_NE(access(ini.c_str(), F_OK), 0);

    // Dumps that cannot be written: a box each, and the preparation goes on.
    struct Boxes : IMessageHook {
        std::vector<std::pair<std::string, std::string>> shown;
        void ShowMessage(const char* caption, const char* text, int icon) override
        {
            EXPECT_EQ(icon, eMsgWarning);
            shown.emplace_back(caption, text);
        }
    } boxes;
    SetMessageHook(&boxes);
    fly.SetDebugDumpPlace(path("no/such").c_str(), "3");
    fly.Fly(err);
    SetMessageHook(nullptr);
    ASSERT_GE(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0],
              std::make_pair(std::string("2Dfly"), std::string("记录调试数据：保存二维飞行参数文件失败！")));
    EXPECT_EQ(boxes.shown[1],
              std::make_pair(std::string("2Dfly"), std::string("记录调试数据：保存二维飞行数据文件失败！")));
}

} // namespace
