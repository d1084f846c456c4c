#include "settings/kmarkdocument.h"

#include "base/ovfiles.h"
#include "base/ovpaths.h"
#include "settings/configsections.h"
#include "settings/extendedparameter.h"
#include "settings/jsontext.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>

#include <future>
#include <mutex>
#include <system_error>

namespace {

const QString kMainFile = QStringLiteral("OVMarkConfig.json");
const QString kSplitFile = QStringLiteral("SplitBlock.json");
const QString kAutoCaliFile = QStringLiteral("AutoGalvoCaliParamer.json");
const QString kLibraryFile = QStringLiteral("VTRMarkingConfig.json");
const QString kSplitMember = QStringLiteral("SplitBlockParamer");
const QString kAutoCaliMember = QStringLiteral("AutoGalvoCaliParamer");
const QString kLibraryMember = QStringLiteral("markParameterLibrary");

struct ReadResult {
    bool opened = false;
    bool damaged = false; // exists but is not a JSON object
    QJsonObject top;
};

// The text each file held when it was last parsed and what it parsed to. Loading and saving
// read the same files again and again (every save reads the main file to carry members over),
// and the parse is most of their cost; an unchanged text is not parsed twice.
struct Parsed {
    QByteArray text;
    bool damaged = false;
    QJsonObject top;
};

std::mutex g_parsedMutex;
QHash<QString, Parsed> g_parsed;

ReadResult readTop(const QString& path)
{
    ReadResult r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    r.opened = true;
    const QByteArray text = f.readAll();
    {
        std::lock_guard<std::mutex> l(g_parsedMutex);
        const auto it = g_parsed.constFind(path);
        if (it != g_parsed.constEnd() && it->text == text) {
            r.damaged = it->damaged;
            r.top = it->top;
            return r;
        }
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (doc.isObject())
        r.top = doc.object();
    else
        r.damaged = true;
    std::lock_guard<std::mutex> l(g_parsedMutex);
    g_parsed.insert(path, Parsed{text, r.damaged, r.top});
    return r;
}

// A file that exists but did not parse when it was read for this save is kept beside it
// before it is replaced.
void keepDamaged(const QString& path, bool damaged)
{
    if (damaged && QFileInfo(path).isFile())
        ov::keepAsBad(path, QStringLiteral("配置文件已损坏，原文件已保存为 "),
                      QStringLiteral("配置文件已损坏，无法保存副本 "));
}

// Any thread: no message, no shared state.
bool writeText(const QString& path, const QJsonObject& top) { return ov::saveWhole(path, ov::indentedJson(top)); }

// On a thread of its own; without a thread to be had, when its result is asked for.
std::future<bool> writeAside(const QString& path, const QJsonObject& top)
{
    try {
        return std::async(std::launch::async, [&path, &top] { return writeText(path, top); });
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, [&path, &top] { return writeText(path, top); });
    }
}

void reportSave(bool saved, const QString& path, const QString& success)
{
    if (saved)
        qInfo().noquote() << success;
    else
        qWarning().noquote() << QStringLiteral("参数保存失败: ") + path;
}

QJsonObject asObject(const QJsonValue& v) { return v.isObject() ? v.toObject() : QJsonObject(); }

} // namespace

KMarkDocument* KMarkDocument::ins()
{
    static KMarkDocument instance;
    return &instance;
}

KMarkDocument::KMarkDocument() { registerSettingsSections(); }

void KMarkDocument::init()
{
    QStringList names = libraryName();
    names.append(QStringLiteral("Default"));
    setLibraryName(names);
    loadPara();
    ov::ConfigSections::ins().runInitHook();
}

void KMarkDocument::deInit()
{
    qDebug() << "KMarkDocument::deInit()...";
    savePara();
}

void KMarkDocument::registerSettingsSections()
{
    auto& s = ov::ConfigSections::ins();
    s.addObject(
        QStringLiteral("extendedParameter"), [](const QJsonObject& o) { ExtendedParameter::ins()->fromJson(o); },
        [] { return ExtendedParameter::ins()->toJson(); });
    s.addObject(
        QStringLiteral("markParameter"), [](const QJsonObject& o) { KMarkParameter::ins()->fromJson(o); },
        [] { return KMarkParameter::ins()->toJson(); });
    s.addObject(
        QStringLiteral("markSetting"), [](const QJsonObject& o) { KMarkSetting::ins()->fromJson(o); },
        [] { return KMarkSetting::ins()->toJson(); });
    s.addObject(
        QStringLiteral("markWorkParamSettings"), [](const QJsonObject& o) { KWorkParamSettings::ins()->fromJson(o); },
        [] { return KWorkParamSettings::ins()->toJson(); });
    s.addObject(
        QStringLiteral("systemParameter"), [](const QJsonObject& o) { SystemParameter::ins()->fromJson(o); },
        [] { return SystemParameter::ins()->toJson(); });
}

void KMarkDocument::loadPara()
{
    const ov::ConfigSections& sections = ov::ConfigSections::ins();
    const ReadResult main = readTop(ov::dataFile(kMainFile));
    if (main.opened) {
        // "markParameterLibrary" is given to no owner: saving carries it over.
        for (const char* name :
             {"extendedParameter", "markParameter", "markSetting", "markWorkParamSettings", "systemParameter",
              "ioListen", "fly2DCutPara", "visionProxy", "codeReader", "plcLink", "galvoDrillMode"}) {
            const auto it = main.top.constFind(QLatin1String(name));
            if (it != main.top.constEnd())
                sections.read(QLatin1String(name), *it);
        }
    }

    const ReadResult split = readTop(ov::dataFile(kSplitFile));
    if (split.top.contains(kSplitMember))
        sections.read(kSplitMember, split.top.value(kSplitMember));
    const ReadResult cali = readTop(ov::dataFile(kAutoCaliFile));
    if (cali.top.contains(kAutoCaliMember))
        sections.read(kAutoCaliMember, cali.top.value(kAutoCaliMember));

    // The names the parameter library dialog lists: those of the library file's entries.
    const ReadResult library = readTop(ov::dataFile(kLibraryFile));
    const QJsonObject entries = asObject(library.top.value(kLibraryMember));
    QStringList names = libraryName();
    for (const QString& key : entries.keys()) {
        if (!names.contains(key))
            names.append(key);
    }
    setLibraryName(names);
}

bool KMarkDocument::savePara()
{
    const ov::ConfigSections& sections = ov::ConfigSections::ins();
    const QString mainPath = ov::dataFile(kMainFile);
    const ReadResult oldMain = readTop(mainPath);
    const QJsonObject& old = oldMain.top;

    // A section without an owner keeps what the file held.
    QJsonObject top;
    for (const char* name :
         {"markParameter", "markSetting", "markWorkParamSettings", "markParameterLibrary", "systemParameter",
          "ioListen", "fly2DCutPara", "extendedParameter", "visionProxy", "codeReader", "plcLink"}) {
        const QString key = QLatin1String(name);
        const QJsonValue kept = asObject(old.value(key));
        top.insert(key, key == kLibraryMember ? kept : sections.write(key, kept));
    }
    const QString mode = QStringLiteral("galvoDrillMode");
    top.insert(mode, sections.write(mode, QJsonValue(ov::jsonInt(old.value(mode)))));

    const QString splitPath = ov::dataFile(kSplitFile);
    const ReadResult splitRead = readTop(splitPath);
    const QJsonValue splitOld = asObject(splitRead.top.value(kSplitMember));
    const QJsonObject split{{kSplitMember, sections.write(kSplitMember, splitOld)}};

    const QString caliPath = ov::dataFile(kAutoCaliFile);
    const ReadResult caliRead = readTop(caliPath);
    const QJsonValue caliOld = asObject(caliRead.top.value(kAutoCaliMember));
    const QJsonObject cali{{kAutoCaliMember, sections.write(kAutoCaliMember, caliOld)}};

    // Damaged files are kept first, in file order; then the three whole-file writes run at
    // once, since each waits for its data to reach the disk; the messages follow in file order.
    keepDamaged(mainPath, oldMain.damaged);
    keepDamaged(splitPath, splitRead.damaged);
    keepDamaged(caliPath, caliRead.damaged);
    auto splitWrite = writeAside(splitPath, split);
    auto caliWrite = writeAside(caliPath, cali);
    const bool mainSaved = writeText(mainPath, top);
    const bool splitSaved = splitWrite.get();
    const bool caliSaved = caliWrite.get();

    reportSave(mainSaved, mainPath, QStringLiteral("参数保存成功"));
    reportSave(splitSaved, splitPath, QStringLiteral("参数保存成功"));
    reportSave(caliSaved, caliPath, QStringLiteral("自动振镜校正参数保存成功"));
    return mainSaved && splitSaved && caliSaved;
}
