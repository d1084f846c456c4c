// Galvo stream generation: fill lines framed into packets by the batcher, and image rasters
// turned into command text, each against the plain Qt way of writing the same text
// (QString::asprintf per line, QString concatenation). Both produce the same bytes, compared
// before timing; the table gives lines and raster points per second.
#include "bench/sidebyside.h"
#include "entity/kentityimage.h"
#include "marking/kmarkconversions.h"
#include "marking/kmarkscan.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kmarkparameter.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

// Card 1 as a sink: keeps a digest and the byte count of what it is sent.
class SinkChannel : public UserAxisControlManager {
public:
    SinkChannel() : UserAxisControlManager(1) {}
    bool isOpen() const override { return true; }
    // Feeds the digest in sending order, one byte per character. Packet boundaries count as well,
    // because each packet's header with its length is part of the hashed bytes.
    bool sendLine(const QString& line) override
    {
        const QByteArray b = line.toLatin1();
        hash.addData(b);
        bytes += b.size();
        return true;
    }
    // Both counts are constants, so asking for them needs no exchange with a card.
    int getGalvoBufferCount1() override { return 0; }
    int getGalvoBufferCount2() override { return 0; }
    QCryptographicHash hash{QCryptographicHash::Sha1};
    qint64 bytes = 0;
};

// A fill set: n lines back and forth across a 50 mm field.
struct Fill {
    // Even points lie at x = -25 and odd ones at x = 25, with y rising from -25 and stopping short
    // of 25. With n = 5000 the first two are (-25, -25) and (25, -24.99).
    std::vector<std::pair<double, double>> points;
    explicit Fill(long n)
    {
        for (long i = 0; i < n; ++i) {
            const double y = -25 + 50.0 * i / n;
            points.push_back({i % 2 ? 25.0 : -25.0, y});
        }
    }
};

// Sends all points through KMarkScan and returns the digest of what reached the sink, which must
// already be installed as the card's channel. Digest and byte count outlive a run, so they are
// cleared first.
QByteArray framedOurs(const Fill& f, SinkChannel& sink)
{
    sink.hash.reset();
    sink.bytes = 0;
    KMarkScan* scan = KMarkScan::ins();
    scan->reset(KMarkRun());
    for (const auto& p : f.points)
        scan->addPoint(p.first, p.second);
    // Without the flush, lines still waiting in an unfilled packet would be absent from the
    // digest, while framedPlain does send its remainder.
    scan->flushPlain();
    return sink.hash.result();
}

// The same packets the plain way.
QByteArray framedPlain(const Fill& f)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QString payload;
    const auto send = [&] {
        // The length field counts its own six-character header: a payload of 51 characters gives
        // "$0057|". The six is right only while the total fits in four digits.
        const QString packet = QString::asprintf("$%04d|", int(payload.size()) + 6) + payload;
        hash.addData(packet.toLatin1());
        payload.clear();
    };
    for (const auto& p : f.points) {
        const QString line = QString::asprintf("G01X%fY%f", p.first, p.second);
        // Counts the header, the new line and its closing bar before adding the line, so a line is
        // not split between packets. A packet of exactly kMaxPacket characters is still allowed.
        if (payload.size() + 6 + line.size() + 1 > KMarkScan::kMaxPacket)
            send();
        payload += line + QLatin1Char('|');
    }
    if (!payload.isEmpty())
        send();
    return hash.result();
}

// The directory is declared first and so destroyed last, which keeps the picture file in place
// until this struct has released its image handle.
struct Raster {
    QTemporaryDir dir;
    KEntityHandle image;
    QImage pixels; // as the conversion samples them
    double mm = 0;
};

std::shared_ptr<Raster> raster(long mm)
{
    auto r = std::make_shared<Raster>();
    r->mm = double(mm);
    // Ten pixels per millimetre, so 10 mm gives 100 pixels. Rounding guards against a quotient
    // that lands just below the whole number.
    const int n = int(std::lround(mm / 25.4 * 254));
    QImage img(n, n, QImage::Format_ARGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Blocks 7 pixels wide and 5 high cycle through 0, 100 and 200; in row 0, pixels 0 to
            // 6 are black, 7 to 13 are 100 and 14 to 20 are 200.
            const int g = ((x / 7 + y / 5) % 3) * 100; // runs of grey and blanks
            img.setPixel(x, y, qRgb(g, g, g));
        }
    img.setDotsPerMeterX(10000);
    img.setDotsPerMeterY(10000);
    const QString path = r->dir.filePath(QStringLiteral("r.png"));
    img.save(path);
    KImageParam p;
    p.path = path;
    p.cx = p.cy = 0;
    p.width = p.height = r->mm;
    auto e = QSharedPointer<KEntityImage>::create(p);
    // rasterPlain reads its settings for layer 1, so the two numbers must stay equal.
    e->setLayer(1);
    e->setObject(QJsonObject{{"fixed", true}, {"horiRes", 254}, {"vertRes", 254}});
    // Taken from the entity and scaled to n by n here, so rasterPlain starts from finished pixels.
    r->pixels = e->processedImage()
                    .scaled(n, n, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
    r->image = e;
    return r;
}

// The raster text the plain way, with the same rules.
QString rasterPlain(const Raster& r)
{
    const int cols = r.pixels.width(), rows = r.pixels.height();
    // The first and last columns lie exactly on the edges, hence cols - 1: 100 columns over 10 mm
    // are 0.10101 mm apart. At least two columns are needed. Rows use the same step, which fits
    // because the picture is square.
    const double step = r.mm / (cols - 1), sx = -r.mm / 2, top = r.mm / 2;
    const double f = KMarkParameter::ins()->freq().value(1), v = KMarkParameter::ins()->markSpeed().value(1);
    const double jump = KUserSetting::ins()->jumpSpeed();
    const double onDelay = KMarkParameter::ins()->laserOnDelay().value(1);
    const double offDelay = KMarkParameter::ins()->laserOffDelay().value(1);
    // The two G12 values add up to the period. A frequency of 20000 gives a period of 50, x1 =
    // 0.000225 and a second value of 49.999775.
    const double period = 1000000 / f, x1 = period * 0.00045 / 100;
    QString text;
    double lx = sx, ly = -r.mm / 2;
    // The first flag follows the current run of marked pixels; the second stays set for the whole
    // raster, so M9D1 and its wait are written once.
    bool on = false, pulse = false;
    for (int i = 0; i < rows; ++i) {
        const double y = top - i * step;
        for (int j = 0; j < cols; ++j) {
            // Odd rows run backwards, so each row begins on the side where the last one ended:
            // with 100 columns, row 1 starts at pixel 99.
            const int p = i % 2 == 0 ? j : cols - 1 - j;
            const QRgb px = r.pixels.pixel(p, i);
            // The weights add up to 1. The darkest colour other than black, a blue of 1, gives
            // 0.11 and is still marked, so the 0.1 limit leaves out black alone.
            const double g = 0.3 * qRed(px) + 0.59 * qGreen(px) + 0.11 * qBlue(px);
            if (g < 0.1 || g > 255 || qAlpha(px) == 0) {
                // Only the first blank after a marked run writes the switch-off; further blanks
                // add nothing.
                if (on)
                    text += QString::asprintf("M2D%d|G06D%f|", int(offDelay + 0.5), jump);
                on = false;
                continue;
            }
            const double x = p * step + sx;
            text += QString::asprintf("G01X%fY%f|", x, y);
            if (!on) {
                // Blanks do not move lx and ly, so the distance spans the whole gap since the last
                // marked pixel.
                const double d = std::hypot(x - lx, y - ly);
                // The wait grows with the distance from 200 up to 2000 and is then rounded up to a
                // multiple of ten. A distance of 5 gives 1100; 0.808 gives 345, which becomes 350.
                int delay = d > 10 ? 2000 : int(d / 10 * 1800 + 0.5) + 200;
                delay = (delay + 9) / 10 * 10;
                text += QString::asprintf("G04D%.3f|M13D%f|G12X%fY%f|", double(delay), 0.000045, x1, period - x1);
                if (!pulse)
                    text += QString::asprintf("M9D1|G04D%d|", int(8.0 * 1000 + 0.5));
                pulse = true;
                text += QString::asprintf("M1D%d|G06D%f|", int(onDelay + 0.5), v);
                on = true;
            }
            text += QString::asprintf("M6D%d|", int(g));
            lx = x;
            ly = y;
        }
        // A run never continues into the next row. Unlike at a blank, no G06 command follows the
        // switch-off here.
        if (on)
            text += QString::asprintf("M2D%d|", int(offDelay + 0.5));
        on = false;
    }
    return text;
}

void registerAll()
{
    // The plain pointer is valid only as long as the card table holds the shared one, so channel 0
    // must not be replaced while the cases run.
    static SinkChannel* sink = nullptr;
    if (!sink) {
        auto s = QSharedPointer<SinkChannel>::create();
        sink = s.data();
        UserCardControlManager::ins()->setChannel(0, s);
        UserCardControlManager::ins()->setChannel(1, MccHandle());
    }
    sidebyside::add({"galvo packets, fill lines", "QString::asprintf", {5000, 40000, 320000}, [](long n) {
                         auto f = std::make_shared<Fill>(n);
                         sidebyside::Sized s{[f] { benchmark::DoNotOptimize(framedOurs(*f, *sink)); },
                                             [f] { benchmark::DoNotOptimize(framedPlain(*f)); },
                                             [f](std::string& summary) -> std::string {
                                                 // framedOurs zeroes the byte count and framedPlain
                                                 // leaves it alone, so the summary shows the bytes of
                                                 // one pass.
                                                 const bool same = framedOurs(*f, *sink) == framedPlain(*f);
                                                 summary = std::to_string(sink->bytes) + " bytes framed";
                                                 return same ? std::string()
                                                             : "packets differ after " + std::to_string(sink->bytes);
                                             }};
                         s.items = double(n);
                         s.itemName = "lines";
                         return s;
                     }});
    sidebyside::add({"image raster at 254 dpi (mm)", "QString::asprintf", {10, 25, 50}, [](long mm) {
                         auto r = raster(mm);
                         sidebyside::Sized s{[r] { benchmark::DoNotOptimize(bitmapToCnc(r->image, KMarkRun())); },
                                             [r] { benchmark::DoNotOptimize(rasterPlain(*r)); },
                                             [r](std::string& summary) -> std::string {
                                                 // The cut below looks for the last G12X because
                                                 // every marked run writes one of its own.
                                                 QString ours = bitmapToCnc(r->image, KMarkRun()).join(QString());
                                                 const QString plain = rasterPlain(*r);
                                                 // Ours closes with the layer's laser set-up (one "G12" line).
                                                 ours = ours.left(ours.lastIndexOf(QLatin1String("G12X")));
                                                 summary = std::to_string(plain.size()) + " characters";
                                                 if (ours == plain)
                                                     return std::string();
                                                 int at = 0;
                                                 // Stops at the first difference or at the end of the
                                                 // shorter text, so a text that merely ends early is
                                                 // reported at its end.
                                                 while (at < ours.size() && at < plain.size() && ours[at] == plain[at])
                                                     ++at;
                                                 return "texts differ at " + std::to_string(at) + ": "
                                                     + ours.mid(at - 40, 80).toStdString() + " / "
                                                     + plain.mid(at - 40, 80).toStdString();
                                             }};
                         s.items = double(r->pixels.width()) * r->pixels.height();
                         s.itemName = "points";
                         return s;
                     }});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    registerAll();
    return sidebyside::run(argc, argv);
}
