// The object list refresh after a view update (rows in processing order, their type names,
// selection and layers) over drilling-sheet drawings, against a plain std::sort of the
// entities by order number building the same three lists. The refresh runs on an unchanged
// drawing, as it does after every repaint: its lists compare equal and are not set again.
#include "document/kdrawingdocument.h"
#include "entity/kentityarc.h"
#include "entity/kentityline.h"
#include "marking/kmarkaction.h"
#include "sidebyside.h"

#include <QApplication>

#include <algorithm>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// n holes and lines in shuffled order numbers, every tenth one selected.
void fill(long n)
{
    KDrawingDocument* doc = KDrawingDocument::ins();
    doc->clear();
    QList<KEntityHandle> all;
    for (long i = 0; i < n; ++i) {
        const double x = double(i % 300), y = double(i / 300);
        KEntityHandle e = i % 3 == 0 ? KEntityHandle(new KEntityLine(x, y, x + 0.5, y))
                                     : KEntityHandle(new KEntityCircle(x, y, 0.2, 0, false));
        e->setOrderIndex(int((i * 7919) % n) + 1);
        e->setFlag(KEntity::Selected, i % 10 == 0);
        all << e;
    }
    doc->replaceEntities(all);
}

struct Lists {
    QList<QString> types;
    QList<bool> selected;
    QList<int> layers;
};

// What one would write without the controller: sort copies by number, then fill the lists.
Lists plainRefresh()
{
    static const char* const utf8[] = {"点",   "直线", "多段线", "曲线", "圆弧", "圆",  "椭圆",
                                       "群组", "图片", "文字",   "条码", "填充", "矩形"};
    static QList<QString> names;
    if (names.isEmpty())
        for (const char* u : utf8)
            names << QString::fromUtf8(u);
    QList<KEntityHandle> all = KDrawingDocument::ins()->entities();
    std::stable_sort(all.begin(), all.end(),
                     [](const KEntityHandle& a, const KEntityHandle& b) { return a->orderIndex() < b->orderIndex(); });
    Lists l;
    for (const KEntityHandle& e : all) {
        const bool s = e->isSelected();
        if (s)
            l.layers << e->layer();
        l.types << names[e->type()];
        l.selected << s;
    }
    return l;
}

void registerAll()
{
    sidebyside::add({"object list refresh", "std::sort and plain lists", {10000, 30000, 100000}, [](long n) {
                         fill(n);
                         KMarkAction::ins()->getSortedProperty();
                         sidebyside::Sized s{[] { KMarkAction::ins()->getSortedProperty(); },
                                             [] { benchmark::DoNotOptimize(plainRefresh()); },
                                             [n](std::string& summary) {
                                                 int typesSet = 0;
                                                 const QMetaObject::Connection c = QObject::connect(
                                                     KMarkAction::ins(), &KMarkAction::orderTypeChanged,
                                                     [&typesSet] { ++typesSet; });
                                                 KMarkAction::ins()->getSortedProperty();
                                                 QObject::disconnect(c);
                                                 const Lists l = plainRefresh();
                                                 summary = "rows " + std::to_string(n);
                                                 if (typesSet != 0)
                                                     return std::string("an unchanged list was set again");
                                                 if (l.types != KMarkAction::ins()->orderType()
                                                     || l.selected != KMarkAction::ins()->orderSelect()
                                                     || l.layers != KMarkAction::ins()->orderLayerIndex())
                                                     return std::string("lists differ");
                                                 return std::string();
                                             }};
                         s.items = double(n);
                         s.itemName = "rows";
                         return s;
                     }});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    registerAll();
    return sidebyside::run(argc, argv);
}
