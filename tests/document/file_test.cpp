// Opening and saving: dispatch by extension, the ".ovc" container, and failures that
// leave the drawing, the process parameters, the curves and the old file as they were.
#include "common/testsupport.h"
#include "docfixture.h"
#include "document/kcurvestore.h"
#include "entity/entityjson.h"
#include "entity/kentityimage.h"
#include "settings/kprocessparameter.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace doctest;

namespace {

// Seventeen layer objects, as the curve manager keeps them.
class FakeCurves : public KCurveStore {
public:
    QJsonArray layers;
    FakeCurves()
    {
        // Each layer carries its own number in "vs", so a swapped or missing layer shows up when
        // the arrays are compared.
        for (int i = 0; i < 17; ++i)
            layers.append(
                QJsonObject{{"freqVelocity", QJsonObject{{"vs", QJsonArray{i}}}}, {"powerVelocity", QJsonObject{}}});
    }
    void encode(QJsonArray& root) const override
    {
        // Layers are appended to the caller's array, whereas decode replaces the whole list with
        // what it is given, whatever its length. Tests can therefore use one-element arrays as
        // easily recognised markers.
        for (const QJsonValue& v : layers)
            root.append(v);
    }
    void decode(const QJsonArray& root) override { layers = root; }
};

// Each test gets its own temporary folder, message log and curve store. The process parameters are
// reached through ins() and shared between tests, so SetUp gives them known values.
class FileTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The provider hands out a pointer to a member of this fixture. It must be removed in
        // TearDown, or later callers would reach a destroyed object.
        KCurveStore::setProvider([this]() -> KCurveStore* { return &curves; });
        QList<double> speeds;
        for (int i = 0; i < ov::kLayerCount; ++i)
            speeds << 200;
        // A speed of 200 for each layer is the baseline: tests set other values to tell whether
        // opening a file has changed, restored or left a layer's speed.
        KProcessParameter::ins()->setLineSpeed(speeds);
    }
    void TearDown() override
    {
        // Cleared before the base teardown, while the curves member still exists.
        KCurveStore::setProvider({});
        StoreTest::TearDown();
    }
    QString path(const QString& name) const { return dir.file(name); }
    bool write(const QString& name, const QByteArray& bytes) const { return dir.writeFile(name, bytes); }
    QByteArray read(const QString& name) const { return dir.readFile(name); }

    ov::test::TempAppDir dir;
    FakeCurves curves;
    Messages log;
};

double lineSpeed(int layer) { return KProcessParameter::ins()->lineSpeed().at(layer); }

} // namespace

TEST_F(FileTest, OpenDispatchesByExtensionAndLogs)
{
    // The smallest useful container: a map with an empty "ents" list. The name in capitals shows
    // that the case of the extension does not matter.
    const QByteArray ovc = QCborValue(QCborMap{{QStringLiteral("ents"), QCborArray{}}}).toCbor();
    ASSERT_TRUE(write("A.OVC", ovc));
    // This entity makes the replacement visible: after a successful open the count has to be 0,
    // not 1.
    doc()->addEntity(line(0, 0, 1, 1));
    doc()->open(path("A.OVC"));
    EXPECT_EQ(log.infos(), QStringList({"打开文件" + path("A.OVC")}));
    EXPECT_TRUE(log.warnings().isEmpty());
    EXPECT_EQ(doc()->count(), 0);

    // Other extensions and a ".DXF" file that holds no DXF fail and keep the drawing.
    const KEntityHandle kept = line(0, 0, 1, 1);
    doc()->addEntity(kept);
    for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("a.DXF")}) {
        // The same bytes that opened as "A.OVC" are written under the other names, so the content
        // cannot be what makes ".txt" fail.
        ASSERT_TRUE(write(name, ovc));
        log.clear();
        doc()->open(path(name));
        EXPECT_EQ(log.infos(), QStringList({"打开文件" + path(name)})) << qPrintable(name);
        EXPECT_EQ(log.warnings(), QStringList({"打开文件失败"})) << qPrintable(name);
        // Handles are compared, so the drawing must still hold the same entity and not one that
        // was read again.
        EXPECT_EQ(doc()->entities(), QList<KEntityHandle>({kept})) << qPrintable(name);
    }
}

TEST_F(FileTest, WritesOneMapInKeyOrderAndRenumbers)
{
    // The order indices are 7, 3 and 7: a gap, and a tie between the two lines. Saving sorts by
    // index and renumbers from 1, so the point becomes 1 and the lines share out 2 and 3. The test
    // leaves open which line gets which, hence the sets further down.
    const KEntityHandle a = line(0, 0, 1, 1, 1, 7), b = point(5, 5, 2, 3), c = line(2, 2, 3, 3, 1, 7);
    for (const KEntityHandle& e : {a, b, c})
        doc()->addEntity(e);
    doc()->save(path("d.ovc"));
    EXPECT_EQ(log.infos(), QStringList({"保存成功"}));

    const QByteArray bytes = read("d.ovc");
    // The stream reader looks at the head of the file, where the number of entries must be given
    // up front. A decoded QCborValue no longer shows whether the map was open-ended.
    QCborStreamReader reader(bytes);
    ASSERT_TRUE(reader.isMap());
    ASSERT_TRUE(reader.isLengthKnown());
    EXPECT_EQ(reader.length(), 3u);
    QCborParserError err;
    QCborValue value = QCborValue::fromCbor(bytes, &err);
    // Decoding stops after the first complete item, so the absence of an error says nothing about
    // bytes behind it. The re-encoding below covers that.
    ASSERT_EQ(err.error, QCborError::NoError);
    // Nothing follows the map: re-encoding gives the whole file.
    EXPECT_EQ(value.toCbor(), bytes);
    QStringList keys;
    const QCborMap map = value.toMap();
    // The keys are read from the CBOR map because it keeps the order of the file. The JSON object
    // made from it sorts its keys and would hide a wrong order.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        keys << it.key().toString();
    EXPECT_EQ(keys, QStringList({"cursePoints", "ents", "processParameter"}));

    const QJsonObject obj = map.toJsonObject();
    EXPECT_EQ(obj.value("cursePoints").toArray(), curves.layers);
    EXPECT_EQ(obj.value("processParameter").toObject(), KProcessParameter::ins()->toJson());
    const QJsonArray ents = obj.value("ents").toArray();
    ASSERT_EQ(ents.size(), 3);
    EXPECT_EQ(ents[0].toObject(), entityToJson(b));
    // The new number is found on the live entity, so saving renumbers the open drawing and not
    // just the written data.
    EXPECT_EQ(b->orderIndex(), 1);
    EXPECT_EQ(QSet<int>({a->orderIndex(), c->orderIndex()}), QSet<int>({2, 3}));
    // The bytes are the standard JSON-to-CBOR mapping of the same object.
    EXPECT_EQ(QCborValue::fromJsonValue(obj).toCbor(), bytes);
}

TEST_F(FileTest, EmptyDrawingRoundTripsParametersAndCurves)
{
    doc()->save(path("e.ovc"));
    const QJsonObject obj = QCborValue::fromCbor(read("e.ovc")).toMap().toJsonObject();
    // The key is written even when there are no entities, with an empty list as its value.
    EXPECT_EQ(obj.value("ents").toArray(), QJsonArray());
    EXPECT_EQ(obj.keys(), QStringList({"cursePoints", "ents", "processParameter"}));

    const QJsonArray saved = curves.layers;
    // Curves, one speed and the drawing are all changed after saving, so each of the checks below
    // can pass only if opening really restores that part.
    curves.layers = QJsonArray();
    QList<double> speeds = KProcessParameter::ins()->lineSpeed();
    speeds[4] = 999;
    KProcessParameter::ins()->setLineSpeed(speeds);
    doc()->addEntity(line(0, 0, 1, 1));
    doc()->open(path("e.ovc"));
    EXPECT_EQ(doc()->count(), 0);
    EXPECT_EQ(lineSpeed(4), 200);
    EXPECT_EQ(curves.layers, saved);
}

TEST_F(FileTest, ReadingNumbersInArrayOrderAndSkipsUnknownTypes)
{
    // The order indices 50, 20 and 10 run against the array order on purpose. The reader has to
    // number by position, 1, 2, 3, and ignore what the entities had before.
    const QJsonObject first = entityToJson(line(0, 0, 1, 1, 1, 50));
    // It stands between two known entities to show that a skipped entry uses up no number: the
    // point after it becomes 2, not 3.
    const QJsonObject unknown{{"t", 99}, {"d", QJsonArray{}}};
    const QJsonObject second = entityToJson(point(3, 4, 2, 20));
    const QJsonObject third = entityToJson(line(5, 5, 6, 6, 3, 10));
    // A key may come twice in a CBOR map; as in a JSON object, the last one counts.
    const struct {
        const char* what;
        // A list of pairs, because a QJsonObject cannot hold the same key twice.
        std::vector<std::pair<QString, QJsonValue>> keys;
        std::vector<std::pair<int, int>> read; // type and layer, by order index
        bool skipsUnknown;
    } cases[] = {
        {"one list",
         {{"ents", QJsonArray{first, unknown, second, third}}},
         {{KEntity::LINE, 1}, {KEntity::POINT, 2}, {KEntity::LINE, 3}},
         true},
        {"two lists",
         {{"ents", QJsonArray{first}}, {"ents", QJsonArray{second, third}}},
         {{KEntity::POINT, 2}, {KEntity::LINE, 3}},
         false},
        {"list, then no list", {{"ents", QJsonArray{first}}, {"ents", 5}}, {}, false},
        {"no list, then a list", {{"ents", 5}, {"ents", QJsonArray{third}}}, {{KEntity::LINE, 3}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes;
        {
            QCborStreamWriter w(&bytes);
            // The map is written piece by piece, as the stream writer accepts repeated keys where
            // a QCborMap would merge them. The number of entries announced here must match the
            // number appended.
            w.startMap(quint64(c.keys.size()));
            for (const auto& [key, value] : c.keys) {
                w.append(key);
                QCborValue::fromJsonValue(value).toCbor(w);
            }
            w.endMap();
        }
        ASSERT_TRUE(write("r.ovc", bytes));
        // A marker that none of these files contains; finding it unchanged at the end shows that
        // decode was not called with other data.
        curves.layers = QJsonArray{1};
        log.clear();
        doc()->open(path("r.ovc"));
        // An unknown type is reported as information only; the warning list stays empty and the
        // rest of the file is still read.
        EXPECT_EQ(log.infos().contains("no entity type 99"), c.skipsUnknown);
        EXPECT_TRUE(log.warnings().isEmpty());
        // The numbers the reader gave, looked at before anything renumbers the drawing.
        QList<KEntityHandle> read = doc()->entities();
        std::sort(read.begin(), read.end(),
                  [](const KEntityHandle& a, const KEntityHandle& b) { return a->orderIndex() < b->orderIndex(); });
        // When a value that is no list comes last, the expected result is empty: the entities of
        // the earlier list are dropped and not kept as a fallback.
        ASSERT_EQ(size_t(read.size()), c.read.size());
        for (int i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i]->orderIndex(), i + 1);
            EXPECT_EQ(read[i]->type(), c.read[size_t(i)].first) << i;
            EXPECT_EQ(read[i]->layer(), c.read[size_t(i)].second) << i;
        }
        // "ents" alone: parameters and curves untouched.
        EXPECT_EQ(curves.layers, QJsonArray{1});
    }
}

TEST_F(FileTest, ShapesAndProcessKeysRoundTrip)
{
    // The group nests a line and a circle and has its own layer and process values, so both levels
    // have to survive. The other entities add negative coordinates, a flag and fractional values.
    KEntityHandle group(new KEntityGroup({line(0, 0, 1, 0), KEntityHandle(new KEntityCircle(5, 5, 2, 0.5, true))}));
    group->setLayer(4);
    group->setProcessValue("li", QVariantMap{{"t", 1}, {"l", 2.5}});
    const KEntityHandle l = line(-1, -2, 3, 4, 7);
    l->setProcessValue("cs", QVariantMap{{"t", 0}, {"v", 0.1}});
    l->setFlag(KEntity::Marker, true);
    const QList<KEntityHandle> saved = {l, point(8, 9, 2), KEntityHandle(new KEntityCircle(1, 2, 3, 0, false)), group};
    for (int i = 0; i < saved.size(); ++i) {
        // The numbers follow the list, so orderedEntities() returns the entities in the same
        // sequence after loading and the two lists can be compared by index.
        saved[i]->setOrderIndex(i + 1);
        doc()->addEntity(saved[i]);
    }
    doc()->save(path("s.ovc"));
    // The bytes are the standard mapping of what they parse to.
    const QByteArray bytes = read("s.ovc");
    EXPECT_EQ(QCborValue::fromJsonValue(QCborValue::fromCbor(bytes).toMap().toJsonObject()).toCbor(), bytes);
    doc()->open(path("s.ovc"));
    const QList<KEntityHandle> back = doc()->orderedEntities();
    ASSERT_EQ(back.size(), saved.size());
    for (int i = 0; i < saved.size(); ++i) {
        // Different handles prove that the entities were built from the file. Without this check,
        // an open that did nothing would pass the comparison below.
        EXPECT_NE(back[i], saved[i]);
        EXPECT_EQ(entityToJson(back[i]), entityToJson(saved[i])) << i;
    }
}

TEST_F(FileTest, ZeroLengthFileOpensEmptyWithoutMessage)
{
    ASSERT_TRUE(write("z.ovc", QByteArray()));
    doc()->addEntity(line(0, 0, 1, 1));
    doc()->open(path("z.ovc"));
    // An empty file counts as an empty drawing and replaces the current one, unlike the malformed
    // files in the next test, which leave it alone.
    EXPECT_EQ(doc()->count(), 0);
    EXPECT_TRUE(log.warnings().isEmpty());
}

TEST_F(FileTest, UnreadableOrMalformedFilesChangeNothing)
{
    QCborMap map;
    map.insert(QStringLiteral("ents"), QCborArray{});
    const QByteArray good = QCborValue(map).toCbor();
    // The cases cover a file that does not exist, plain text, a valid item that is no map, a map
    // that breaks off, a second map behind the first, and arrays nested 100000 deep, which must
    // fail without exhausting the stack. In the last one the string literal is split before "ents"
    // because the letter e is a hex digit and would be taken into the escape.
    const struct {
        const char* name;
        QByteArray bytes;
        bool create;
    } cases[] = {
        {"missing.ovc", {}, false},
        {"text.ovc", "not cbor at all", true},
        {"array.ovc", QCborValue(QCborArray{1, 2}).toCbor(), true},
        {"truncated.ovc", good.left(good.size() - 1) + QByteArray("\xa1", 1), true},
        {"trailing.ovc", good + good, true},
        {"deep.ovc",
         QByteArray("\xa1\x64"
                    "ents",
                    6)
             + QByteArray(100000, '\x81') + QByteArray(1, '\0'),
         true},
    };
    const KEntityHandle kept = line(0, 0, 1, 1);
    doc()->addEntity(kept);
    QList<double> speeds = KProcessParameter::ins()->lineSpeed();
    // A value other than the baseline of 200, so a reset to the starting values would be noticed
    // as well as a change from the file.
    speeds[0] = 321;
    KProcessParameter::ins()->setLineSpeed(speeds);
    const QJsonArray curvesBefore = curves.layers;
    for (const auto& c : cases) {
        // The missing file is the one case that is not written.
        if (c.create) {
            ASSERT_TRUE(write(c.name, c.bytes));
        }
        log.clear();
        doc()->open(path(c.name));
        // The filter lets other warnings pass, such as one giving the reason, but the failure
        // message itself must appear exactly once.
        EXPECT_EQ(log.warnings().filter("打开文件失败"), QStringList({"打开文件失败"})) << c.name;
        EXPECT_EQ(doc()->entities(), QList<KEntityHandle>({kept})) << c.name;
        EXPECT_EQ(lineSpeed(0), 321) << c.name;
        EXPECT_EQ(curves.layers, curvesBefore) << c.name;
    }
}

TEST_F(FileTest, AnnouncedLengthsBeyondTheFileAreRefusedBeforeAnyAllocation)
{
    // Each announces more than the file holds: a text of nearly 2 GiB in 14 bytes, the same
    // as a key, a byte string, a chunk of an open-ended text, and arrays and maps of a
    // billion items.
    QFile reproducer(ov::test::sourceDir() + "/tests/data/ovc/announced-2g.ovc");
    // The first case comes from a file in the source tree. The length check guards against a
    // changed or damaged copy that would no longer test the same thing.
    ASSERT_TRUE(reproducer.open(QIODevice::ReadOnly));
    const QByteArray found = reproducer.readAll();
    ASSERT_EQ(found.size(), 14);
    const auto bytes = [](const char* hex) { return QByteArray::fromHex(hex); };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text value", found},
        {"text key", bytes("a17a7f000000616263")},
        {"byte string", bytes("a164656e74735a7f000000616263")},
        {"chunk", bytes("a164656e74737f7a7f000000616263ff")},
        {"array", bytes("a164656e74739a3b9aca00010203")},
        {"map", bytes("a164656e7473ba3b9aca00010203")},
        {"nested", bytes("a164656e747381819b00000000ffffffff00")},
    };
    const KEntityHandle kept = line(0, 0, 1, 1);
    doc()->addEntity(kept);
    for (const auto& c : cases) {
        ASSERT_TRUE(write("announced.ovc", c.bytes));
        log.clear();
        {
            // The address space is limited to 1 GiB during the open, less than the nearly 2 GiB
            // that the text announces. Reserving memory by the announced length would fail here
            // instead of passing unnoticed on a machine with plenty of memory.
            AddressSpaceLimit limit(rlim_t(1) << 30);
            EXPECT_NO_THROW(doc()->open(path("announced.ovc"))) << c.name;
        }
        EXPECT_TRUE(log.warnings().contains("打开文件失败")) << c.name;
        // This second message names the reason. Asking for it exactly once separates a refusal by
        // length from an ordinary parse failure, which would also give the general warning.
        EXPECT_EQ(log.warnings().filter("声明的长度超出文件内容").size(), 1) << c.name;
        EXPECT_EQ(doc()->entities(), QList<KEntityHandle>({kept})) << c.name;
    }
}

TEST_F(FileTest, FailedWriteReportsAndKeepsTheOldFile)
{
    doc()->addEntity(line(0, 0, 1, 1));
    // Saving does not create missing folders; it reports the failure and gives no success message.
    doc()->save(path("no/such/dir/x.ovc"));
    EXPECT_EQ(log.warnings(), QStringList({"保存文件失败"}));
    EXPECT_TRUE(log.infos().isEmpty());

    // A write that runs out of room (file-size limit) does not commit.
    const QByteArray old = "old content";
    ASSERT_TRUE(write("full.ovc", old));
    log.clear();
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process when a write passes the file-size limit. Ignored, it
    // lets the write return an error, which is the path to be tested.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered, since a process without privileges may raise that again but
    // not a lowered hard limit. The 17 curve layers alone need more than 64 bytes, so the save
    // cannot fit.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    doc()->save(path("full.ovc"));
    // The limit holds for the whole process, so it is lifted before any check can write output or
    // touch another file.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(log.warnings(), QStringList({"保存文件失败"}));
    EXPECT_TRUE(log.infos().isEmpty());
    EXPECT_EQ(read("full.ovc"), old);
    // The old file is the only one in the folder, so the failed save has left no partial or
    // temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"full.ovc"}));

    // A read-only folder (root writes anyway, so only checked for other users).
    if (geteuid() != 0) {
        // Without write permission on the folder no new file can be created in it, while the
        // existing one can still be read.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        log.clear();
        doc()->save(path("full.ovc"));
        // Write permission returns before the checks, so that the temporary folder can be cleaned
        // up even if they fail.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(log.warnings(), QStringList({"保存文件失败"}));
        EXPECT_EQ(read("full.ovc"), old);
    }
}

TEST_F(FileTest, OtherExtensionsFailToSave)
{
    for (const QString& name : {QStringLiteral("a.txt")}) {
        log.clear();
        // The folder exists and can be written to, so the extension is what makes the save fail.
        doc()->save(path(name));
        EXPECT_EQ(log.warnings(), QStringList({"保存文件失败"})) << qPrintable(name);
    }
}

TEST_F(FileTest, MapWithoutEntitiesGivesAnEmptyDrawingAndTakesTheRest)
{
    QList<double> speeds = KProcessParameter::ins()->lineSpeed();
    speeds[2] = 555;
    // The map has no "ents", a speed list of three values, a single curve entry and a key the
    // reader does not know. None of this may give a warning.
    const QJsonObject root{{"processParameter", QJsonObject{{"lineSpeed", QJsonArray::fromVariantList({1, 2, 555})}}},
                           {"cursePoints", QJsonArray{7}},
                           {"extra", 1}};
    ASSERT_TRUE(write("p.ovc", QCborValue::fromJsonValue(root).toCbor()));
    doc()->addEntity(line(0, 0, 1, 1));
    doc()->open(path("p.ovc"));
    EXPECT_TRUE(log.warnings().isEmpty());
    // A missing "ents" works like an empty list: the line added before opening is gone.
    EXPECT_EQ(doc()->count(), 0);
    // Speeds are taken by position, so the third value belongs to layer 2. Layer 3 is beyond the
    // end of the list and keeps the 200 from SetUp.
    EXPECT_EQ(lineSpeed(2), 555);
    EXPECT_EQ(lineSpeed(3), 200); // a short list leaves the other layers
    EXPECT_EQ(curves.layers, QJsonArray{7});
}

TEST_F(FileTest, ImageNamingAFifoOpensAtOnceAsAnUnreadableImage)
{
    // The drawing's image path names a FIFO: opening it would wait for a writer for ever.
    const QString fifo = path("camera.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    KImageParam p;
    // The entity is built with a path where no file exists, so preparing the test does not itself
    // touch the FIFO. The real path is put into the JSON afterwards.
    p.path = path("none.png");
    p.cx = 10;
    p.cy = 10;
    p.width = 5;
    p.height = 5;
    QJsonObject image = entityToJson(KEntityHandle(new KEntityImage(p)));
    QJsonArray d = image.value("d").toArray();
    // The path is the first element of "d". The array is a copy, so it has to be stored back into
    // the object for the change to count.
    d[0] = fifo;
    image["d"] = d;
    const QJsonObject root{{"ents", QJsonArray{image, entityToJson(line(0, 0, 1, 1))}}};
    ASSERT_TRUE(write("fifo.ovc", QCborValue::fromJsonValue(root).toCbor()));

    // In place before the drawing is opened, so that a blocked open can be released and reported
    // instead of hanging the test run.
    ov::test::FifoRescue rescue(fifo);
    doc()->open(path("fifo.ovc"));
    EXPECT_FALSE(rescue.rescued()) << "the FIFO was opened";
    EXPECT_TRUE(log.warnings().isEmpty());
    // The unreadable image still counts as an entity, and the line behind it in the list is read
    // as usual.
    ASSERT_EQ(doc()->count(), 2);
    const auto opened = doc()->entities().first().dynamicCast<KEntityImage>();
    ASSERT_TRUE(opened);
    // The path is kept although nothing could be loaded from it. The box is empty despite the
    // width and height of 5 given above, because there is no image.
    EXPECT_EQ(opened->param().path, fifo);
    EXPECT_TRUE(opened->image().isNull());
    EXPECT_EQ(opened->boundingRect(), QRectF());
}
