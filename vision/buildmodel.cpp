/*
 * Lets the user build a contour model from a grey picture or a model file, drop contours, place
 * the origin and reference points, and save the result. The outline's edge paths become m_items,
 * sorted by point count and numbered by CIndex; a SQLite table named after the model records which
 * numbers still exist, and m_kept and m_removed mirror it. setMode() switches between the stages,
 * and the mouse and key handlers act according to m_mode. Sorting must come before the table is
 * written or read, and the table must be read before the list is filled, because each step uses
 * the numbers of the one before.
 */
#include "vision/buildmodel.h"

#include "base/kpromptservice.h"
#include "locator/hsedges_p.h"
#include "vision/freerectangle.h"
#include "vision/kcontourview.h"
#include "vision/kmodelsearcher.h"
#include "vision/kvisionview.h"
#include "vision/visionfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

const QString kConnection = QStringLiteral("Source");

// Opens the named connection once and hands out the same one afterwards. A failed open is logged
// and the closed database is still returned, so callers test isOpen() before they run a query.
QSqlDatabase sourceDatabase()
{
    if (QSqlDatabase::contains(kConnection))
        return QSqlDatabase::database(kConnection);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(ov::visionFolder() + QStringLiteral("/ModelData.db"));
    if (!db.open())
        qInfo().noquote() << QStringLiteral("Open db failed!");
    return db;
}

QString fixed(double v) { return QString::number(v, 'f', 2); }
QString general(double v) { return QString::number(v, 'g', 6); }

} // namespace

// modelFiles() leaves these names out of the list of models the user can open.
const QStringList& BuildModel::builtinModelNames()
{
    static const QStringList names = {
        "Circle", "Cross", "standardShapeL0", "standardShapeL90", "standardShapeL180", "standardShapeL270"};
    return names;
}

BuildModel::BuildModel(const QImage& picture, QWidget* parent) : QGraphicsView(parent)
{
    // The scene is a child of this view and owns the items added to it, so the markers, lines,
    // labels and polygons go when the window goes.
    setScene(new QGraphicsScene(this));
    // The view and image names are the link between the database and the locator. startBuild()
    // fetches the image by the same two names, so they have to change together.
    m_editDatabase.AddView(QStringLiteral("EditView"))->AddImage(QStringLiteral("GrayImage"));
    m_editLocator.SetDatabase(m_editDatabase.GetHandle(), 0);
    m_editLocator.SetToolUseEntireImage(false);
    m_editLocator.SetInputGreyScaleImage(QStringLiteral("GrayImage"));
    m_editLocator.SetInputGreyScaleImageView(QStringLiteral("EditView"));
    m_editLocator.SetUnitsOrientation(1);
    sourceDatabase();
    QDir().mkpath(ov::visionFolder());

    // One byte per pixel is what startBuild() copies into its buffer. A null picture leaves
    // m_source null, and startBuild() then does nothing.
    if (!picture.isNull())
        m_source = picture.convertToFormat(QImage::Format_Grayscale8);

    m_picture = scene()->addPixmap(QPixmap::fromImage(m_source));
    // Below the rest of the scene; the contour polygons are put at 10.
    m_picture->setZValue(-1);
    m_refLabel = new QGraphicsSimpleTextItem;
    m_refLabel->setPen(QPen(Qt::red, 1));
    m_refLabel->setScale(2.5);
    m_refLabel->setPos(0.7 * m_source.width(), 30);
    scene()->addItem(m_refLabel);
    m_info = new QGraphicsTextItem;
    m_info->setDefaultTextColor(QColor(102, 205, 170));
    m_info->setScale(1.5);
    m_info->setTextWidth(400);
    m_info->setPos(m_source.width() / 2.0, 0.8 * m_source.height());
    scene()->addItem(m_info);
    m_cursorMarker = new Marker(200, 1, Qt::cyan);
    m_originMarker = new Marker(100, 2, Qt::magenta);
    scene()->addItem(m_cursorMarker);
    scene()->addItem(m_originMarker);
    m_foundLine = scene()->addLine(QLineF(), QPen(QColor(0, 191, 255), 3));
    m_foundLine->hide();
    m_refLine = scene()->addLine(QLineF(), QPen(Qt::yellow, 2));
    m_refLine->hide();
    m_rect = new FreeRectangle;
    scene()->addItem(m_rect);

    // The controls stand in one row, with base() as the step from one column to the next. The
    // model list is two columns wide, so the ones after it are moved on by another bw().
    const int b = base();
    const auto place = [this](QWidget* w, int x, int width) { w->setGeometry(x, top(), width, bh()); };
    auto* reset = new QPushButton(tr("重置"), this);
    place(reset, top(), bw());
    connect(reset, &QPushButton::clicked, this, &BuildModel::resetView);
    auto* save = new QPushButton(tr("保存"), this);
    place(save, b, bw());
    connect(save, &QPushButton::clicked, this, &BuildModel::saveModel);
    auto* build = new QPushButton(tr("构建"), this);
    place(build, 2 * b, bw());
    connect(build, &QPushButton::clicked, this, &BuildModel::startBuild);
    auto* originButton = new QPushButton(tr("定位点"), this);
    place(originButton, 3 * b, bw());
    connect(originButton, &QPushButton::clicked, this, &BuildModel::pickOrigin);
    auto* refButton = new QPushButton(tr("参照点"), this);
    place(refButton, 4 * b, bw());
    connect(refButton, &QPushButton::clicked, this, &BuildModel::referencePoints);
    auto* sensitivity = new QComboBox(this);
    sensitivity->addItems({tr("低"), tr("正常"), tr("高")});
    place(sensitivity, 5 * b, bw());
    // Connected after the entries are added. Filling an empty combo box selects its first entry,
    // and that must not count as a choice of sensitivity by the user.
    connect(sensitivity, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int i) { setSensitivityIndex(i); });
    m_selectAll = new QPushButton(tr("全选"), this);
    m_selectAll->setCheckable(true);
    place(m_selectAll, 6 * b, bw());
    connect(m_selectAll, &QPushButton::toggled, this, [this](bool on) {
        m_selectAll->setText(on ? tr("全不选") : tr("全选"));
        tickAll(on);
    });
    auto* del = new QPushButton(tr("删除"), this);
    place(del, 7 * b, bw());
    connect(del, &QPushButton::clicked, this, &BuildModel::delContourByIndex);
    m_list = new QListWidget(this);
    place(m_list, 8 * b, bw());
    // Changing a row's check state in code also raises itemChanged, which is how tickAll() reaches
    // tickRow() and why showContours() blocks signals while it fills the list.
    connect(m_list, &QListWidget::itemChanged, this, &BuildModel::tickRow);
    m_modelList = new QComboBox(this);
    place(m_modelList, 9 * b, 2 * bw());
    m_modelList->addItems(modelFiles());
    // Nothing is preselected. The list reacts to `activated`, which is sent for a choice by the
    // user and not for this call, so opening the window loads no model.
    m_modelList->setCurrentIndex(-1);
    connect(m_modelList, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { loadModel(m_modelList->itemText(i)); });
    m_nameField = new QLineEdit(modelName(), this);
    place(m_nameField, bw() + 10 * b, bw());
    connect(m_nameField, &QLineEdit::editingFinished, this, QOverload<>::of(&BuildModel::setModelName));
    m_lineOption = new QCheckBox(this);
    place(m_lineOption, bw() + 11 * b, bw());
    // The rectangle turns into the line finder's tool while this is ticked, so it may be rotated;
    // startBuild() refuses to run in that state.
    connect(m_lineOption, &QCheckBox::toggled, this, [this](bool on) {
        setEnableFindLine(on);
        m_rect->setRotationEnabled(on);
        if (on)
            configureLineFinder();
    });
    m_mouseLabel = new QLabel(this);
    m_mouseLabel->setStyleSheet(QStringLiteral("QLabel {color:orange;}"));
    place(m_mouseLabel, bw() / 2 + 12 * b, 3 * bw());

    setWindowTitle(tr("创建模型"));
    setWindowModality(Qt::ApplicationModal);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(QBrush(Qt::darkCyan, Qt::CrossPattern));
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setDragMode(QGraphicsView::NoDrag);
    setMouseTracking(true);
    // Comes after the controls and items are made, because mode 2 uses the name field, both
    // markers and the rectangle.
    setMode(2);
    m_mode = 2;
    if (m_source.isNull())
        resize(800, 600);
    else
        resize(int(m_source.width() * 0.8), int(m_source.height() * 0.8));
    fit(Qt::KeepAspectRatio);
}

BuildModel::~BuildModel() = default;

// Returns names with their extension, as loadModel() expects them. The last four characters,
// ".hdb", are cut off just for the comparison with the built-in names.
QStringList BuildModel::modelFiles() const
{
    QStringList out;
    const QStringList files = QDir(ov::visionFolder()).entryList({QStringLiteral("*.hdb")}, QDir::Files);
    for (const QString& f : files)
        if (!builtinModelNames().contains(f.left(f.size() - 4)))
            out << f;
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return out;
}

// Copies in the order of m_items, so the smallest comes first after a sort. Contours the user has
// deleted stay in m_items and are included.
std::vector<QPolygonF> BuildModel::contours() const
{
    std::vector<QPolygonF> out;
    for (const Contour& c : m_items)
        out.push_back(c.points);
    return out;
}

// Does nothing without a picture, since there would be no area to fit the view to.
void BuildModel::fit(Qt::AspectRatioMode mode)
{
    if (m_picture && !m_picture->pixmap().isNull())
        fitInView(m_picture, mode);
}

// Does the work of entering a mode and then records it: 0 clears the contours, 1 is plain viewing,
// 2 the start state, 3 follows a successful build, 4 picks the origin and 5 picks reference
// points. Other values are recorded without further effect.
void BuildModel::setMode(int k)
{
    switch (k) {
    case 0:
        // Deleting a polygon also takes it out of the scene. This has to happen before m_items is
        // cleared, as the pointers are kept there.
        for (Contour& c : m_items)
            delete c.item;
        m_items.clear();
        m_list->clear();
        m_checkedRows.clear();
        m_kept.clear();
        m_removed.clear();
        break;
    case 1:
        m_cursorMarker->hide();
        setDragMode(QGraphicsView::NoDrag);
        fit(Qt::KeepAspectRatioByExpanding);
        break;
    case 2:
        setRnum(0);
        setFromOutside(false);
        setHasContours(false);
        m_nameField->setEnabled(true);
        m_cursorMarker->hide();
        m_originMarker->hide();
        m_rect->setRotationEnabled(false);
        // Centres the rectangle: a picture 1280 wide and a rectangle 200 wide give x = 540.
        m_rect->setPos((m_source.width() - m_rect->rect().width()) / 2,
                       (m_source.height() - m_rect->rect().height()) / 2);
        break;
    case 3:
        setHasContours(true);
        m_rectTopLeft = m_rect->mapToScene(m_rect->rect().topLeft());
        m_rectBottomRight = m_rect->mapToScene(m_rect->rect().bottomRight());
        m_rectCentre = m_rect->mapToScene(m_rect->centre());
        m_originMarker->show();
        m_nameField->setEnabled(false);
        break;
    case 4:
        m_cursorMarker->show();
        setDragMode(QGraphicsView::NoDrag);
        break;
    case 5:
        m_cursorMarker->show();
        m_refLine->show();
        setDragMode(QGraphicsView::NoDrag);
        break;
    default: break;
    }
    m_mode = k;
}

HSModel* BuildModel::activeModel() { return activeLocator().GetModel(0); }

// Keeps the stored origin, its marker and the active model in step. Without a model the first two
// still move. Coordinates are those of the scene, which match picture pixels.
void BuildModel::setOrigin(const QPointF& p)
{
    m_origin = p;
    m_originMarker->setPos(p);
    if (HSModel* m = activeModel()) {
        m->SetOriginPositionX(p.x());
        m->SetOriginPositionY(p.y());
    }
}

void BuildModel::warn(const QString& text) { KPromptService::ins()->box(KPrompt::Warning, QString(), text); }

// Appends one contour per edge path, with both the first and the last edgel included. The path
// number is kept for removing the path from the model later. `truncate` cuts the coordinates to
// whole pixels, so 12.7 becomes 12. A null outline adds nothing, and callers empty m_items first.
void BuildModel::takeOutline(HSScene* outline, bool truncate)
{
    for (int p = 0; outline && p < outline->GetEdgePathCount(); ++p) {
        Contour c;
        c.path = p;
        for (int e = outline->GetEdgePathFirstEdgelIndex(p); e <= outline->GetEdgePathLastEdgelIndex(p); ++e) {
            const double x = outline->GetEdgelWorldX(e);
            const double y = outline->GetEdgelWorldY(e);
            c.points << (truncate ? QPointF(int(x), int(y)) : QPointF(x, y));
        }
        m_items.push_back(c);
    }
}

// Orders by point count, smallest first, and gives the largest contour CIndex 0. Sizes 40, 300 and
// 120 end up as 40, 120, 300 with the numbers 2, 1, 0. The sort is stable, so contours of equal
// size keep their outline order and the same outline is numbered the same way again, which the
// stored table depends on.
void BuildModel::sortContours()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const Contour& a, const Contour& b) { return a.points.size() < b.points.size(); });
    const int n = int(m_items.size());
    for (int i = 0; i < n; ++i)
        m_items[size_t(i)].cIndex = n - 1 - i;
}

// Walks from the back, where the large ones are, to the first that is not removed. Null means none
// is left.
const BuildModel::Contour* BuildModel::largestKept() const
{
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (!m_removed.contains(it->cIndex))
            return &*it;
    return nullptr;
}

void BuildModel::startBuild()
{
    if (m_source.isNull() || m_lineOption->isChecked())
        return;
    // Old contours go before the new ones are taken, since takeOutline() appends.
    setMode(0);
    m_mode = 0;
    HSImage* grey = m_editDatabase.GetView(QStringLiteral("EditView"))->GetImage(QStringLiteral("GrayImage"));
    HSModel* model = nullptr;
    const QImage& picture = fromOutside() ? m_loaded : m_source;
    // QImage pads its rows to a multiple of four bytes, so a picture 1278 wide has 1280 bytes per
    // row. Copying row by row gives the closely packed pixels that fit the size passed on. The
    // buffer is a member, so the pointer given to the image stays valid after this function
    // returns.
    m_grey.resize(picture.width() * picture.height());
    for (int y = 0; y < picture.height(); ++y)
        std::copy_n(picture.constScanLine(y), picture.width(), m_grey.data() + y * picture.width());
    grey->SetSize(picture.width(), picture.height());
    grey->SetRawImagePointer(m_grey.constData());
    // A loaded model is built again in place with its own picture; otherwise a new model is added
    // and, being the last, is found through the count.
    if (fromOutside()) {
        model = m_fileLocator.GetModel(0);
    } else {
        m_editLocator.AddModel(QStringLiteral("model"));
        model = m_editLocator.GetModel(m_editLocator.GetModelCount() - 1);
    }
    if (!model)
        return;
    const QPointF tl = m_rect->mapToScene(m_rect->rect().topLeft());
    const QPointF br = m_rect->mapToScene(m_rect->rect().bottomRight());
    const QPointF c = m_rect->mapToScene(m_rect->centre());
    // The corners are converted to whole numbers by dropping the fraction: 540.6 becomes 540.
    model->SetBoundingAreaTop(int(tl.y()));
    model->SetBoundingAreaLeft(int(tl.x()));
    model->SetBoundingAreaRight(int(br.x()));
    model->SetBoundingAreaBottom(int(br.y()));
    // A provisional origin in the middle of the rectangle; once contours are found it moves to the
    // middle of the largest one.
    model->SetOriginPositionX(c.x());
    model->SetOriginPositionY(c.y());
    model->SetOriginRotation(0);
    model->SetAutomaticLevels(true);
    model->SetFeatureSelection(4);
    // The mode is set just for the three entries of the sensitivity list; with another index the
    // model keeps the mode it has.
    if (sensitivityIndex() >= 0 && sensitivityIndex() <= 2)
        model->SetContrastThresholdMode(sensitivityIndex());
    model->Build();
    HSScene* outline = model->GetSceneOutline();
    // Nothing was found, so the editor stays cleared in mode 0 and neither the table nor the list
    // is touched.
    if (!outline || outline->GetEdgePathCount() == 0) {
        setHasContours(false);
        warn(tr("没有轮廓!"));
        return;
    }
    setHasContours(true);
    takeOutline(outline, false);
    setMode(3);
    // The numbers must exist before the table is written. Reading the table back then fills m_kept
    // and m_removed, which showContours() uses to leave out removed contours.
    sortContours();
    writeModelTable();
    loadModelTable(modelName());
    showContours();
    m_selectAll->click();
    setListHeight(int(m_items.size()));
    // back() is valid here, as at least one path was found, and after the sort it is the largest
    // contour.
    setOrigin(m_items.back().points.boundingRect().center());
}

// Sizes the list by its rows: none still gives the height of one, up to six are shown in full, and
// from seven on the list is five rows high and scrolls.
void BuildModel::setListHeight(int rows)
{
    const int n = rows < 1 ? 1 : (rows > 6 ? 5 : rows);
    m_list->resize(m_list->width(), bh() * n);
}

void BuildModel::showContours()
{
    // Creating a row and setting its data and check state would otherwise call tickRow() for rows
    // that are only half set up.
    m_list->blockSignals(true);
    m_list->clear();
    m_checkedRows.clear();
    // Largest first: row r shows the contour of CIndex r among those kept.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        // A removed contour has no polygon, and deleting null is harmless. The pointer is cleared
        // so that it does not dangle when the contour is skipped below.
        delete it->item;
        it->item = nullptr;
        if (m_removed.contains(it->cIndex))
            continue;
        it->item = scene()->addPolygon(it->points, QPen(Qt::red, 2));
        it->item->setZValue(10);
        it->item->setFlag(QGraphicsItem::ItemIsSelectable);
        auto* row = new QListWidgetItem(QString::number(it->cIndex), m_list);
        // The number travels with the row, because row and CIndex drift apart after a removal:
        // without CIndex 1, row 1 shows CIndex 2.
        row->setData(Qt::UserRole, it->cIndex);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    m_list->blockSignals(false);
}

// Finds the contour by the number stored in the row and colours its polygon. m_checkedRows holds
// row positions, not CIndex values, and takes each position once.
void BuildModel::tickRow(QListWidgetItem* row)
{
    const int r = m_list->row(row);
    const int cIndex = row->data(Qt::UserRole).toInt();
    const bool on = row->checkState() == Qt::Checked;
    for (Contour& c : m_items) {
        if (c.cIndex != cIndex || !c.item)
            continue;
        c.item->setSelected(on);
        c.item->setPen(on ? QPen(Qt::cyan, 3) : QPen(Qt::red, 2));
    }
    if (on && !m_checkedRows.contains(r))
        m_checkedRows << r;
    if (!on)
        m_checkedRows.removeAll(r);
}

// Rows whose state really changes raise itemChanged, so tickRow() does the colouring and the
// bookkeeping.
void BuildModel::tickAll(bool on)
{
    for (int r = 0; r < m_list->count(); ++r)
        m_list->item(r)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void BuildModel::delContourByIndex()
{
    if (m_items.empty() || m_checkedRows.isEmpty()) {
        warn(tr("没有轮廓或没有选中!"));
        return;
    }
    if (m_list->count() == 1) {
        warn(tr("至少保留一条轮廓!"));
        return;
    }
    // Highest row first, so that taking one out does not shift those still to come: with rows 1
    // and 3 ticked, removing 3 leaves row 1 where it was.
    QList<int> rows = m_checkedRows;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    QList<int> gone;
    for (const int r : rows) {
        QListWidgetItem* row = m_list->item(r);
        if (!row)
            continue;
        gone << row->data(Qt::UserRole).toInt();
        m_list->blockSignals(true);
        delete m_list->takeItem(r);
        m_list->blockSignals(false);
    }
    // The table is updated before it is read back, so m_removed already holds these numbers. The
    // check in the loop below adds them when the database could not be used.
    setExist(gone, false);
    loadModelTable(modelName());
    for (const int cIndex : gone) {
        auto it = std::find_if(m_items.begin(), m_items.end(), [&](const Contour& c) { return c.cIndex == cIndex; });
        if (it == m_items.end())
            continue;
        if (!m_removed.contains(cIndex))
            m_removed << cIndex;
        delete it->item;
        it->item = nullptr;
        // The model's later paths move up by one.
        const int path = it->path;
        if (HSModel* m = activeModel())
            m->RemoveModelEdgePath(0, path);
        // -1 marks a path the model no longer has. It is below any real path number, so later
        // renumbering passes it by. With paths 0 to 3, removing 1 turns 2 into 1 and 3 into 2, and
        // the next removal uses the new numbers.
        it->path = -1;
        for (Contour& c : m_items)
            if (c.path > path)
                --c.path;
    }
    // These were row positions from before the removal and would now point at other contours.
    m_checkedRows.clear();
    setListHeight(m_list->count());
    if (const Contour* c = largestKept())
        setOrigin(c->points.boundingRect().center());
}

void BuildModel::pickOrigin() { setMode(4); }

// Yes starts picking reference points with the next left clicks; any other answer goes back to
// plain viewing.
void BuildModel::referencePoints()
{
    const int answer =
        KPromptService::ins()->question(QString(), tr("是否启用辅助定位"), QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        setMode(5);
    } else {
        m_cursorMarker->hide();
        fit(Qt::KeepAspectRatioByExpanding);
        setMode(1);
    }
}

void BuildModel::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = mapToScene(event->pos());
    // The right button ends picking from whichever mode is active and returns to plain viewing.
    if (event->button() == Qt::RightButton) {
        m_cursorMarker->hide();
        setDragMode(QGraphicsView::NoDrag);
        fit(Qt::KeepAspectRatioByExpanding);
        setMode(1);
    } else if (event->button() == Qt::LeftButton && hasContours()) {
        if (m_mode == 4) {
            setOrigin(p);
        } else if (m_mode == 5) {
            // Numbers the points P1, P2 and so on; mode 2 sets the count back to zero. The model
            // gets the offset from the origin: an origin at (100, 50) and a click at (130, 90)
            // give (30, 40).
            setRnum(rnum() + 1);
            m_refLine->setLine(QLineF(m_origin, p));
            m_refLabel->setPos(p);
            m_refLabel->setText(QStringLiteral("P") + QString::number(rnum()));
            if (HSModel* m = activeModel())
                m->AddReferencePoint(p.x() - m_origin.x(), p.y() - m_origin.y());
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void BuildModel::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is switched on in the constructor, so this also runs with no button held. The
    // label shows scene coordinates.
    const QPointF p = mapToScene(event->pos());
    if (m_cursorMarker->isVisible() && m_mode != 2)
        m_cursorMarker->setPos(p);
    m_mouseLabel->setText(QStringLiteral("(X:%1,Y:%2)").arg(p.x()).arg(p.y()));
    QGraphicsView::mouseMoveEvent(event);
}

// Moves the origin by one pixel per key release, in the viewing and built modes. Keys other than
// Shift are not passed on to the base class.
void BuildModel::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift) {
        QGraphicsView::keyReleaseEvent(event);
        return;
    }
    if (m_mode != 1 && m_mode != 3)
        return;
    QPointF p = m_originMarker->pos();
    switch (event->key()) {
    case Qt::Key_A:
    case Qt::Key_Left: p.rx() -= 1; break;
    case Qt::Key_D:
    case Qt::Key_Right: p.rx() += 1; break;
    // y grows downwards in the scene, so up subtracts.
    case Qt::Key_W:
    case Qt::Key_Up: p.ry() -= 1; break;
    case Qt::Key_S:
    case Qt::Key_Down: p.ry() += 1; break;
    // Runs the line finder test and leaves the origin where it is.
    case Qt::Key_T:
        if (m_lineOption->isChecked())
            testLineFinder();
        break;
    default: break;
    }
    setOrigin(p);
}

// The wheel does not zoom. It fits the picture again and goes back to plain viewing, and the event
// is accepted so that it is not passed on to a parent.
void BuildModel::wheelEvent(QWheelEvent* event)
{
    if (!m_source.isNull()) {
        fit(Qt::KeepAspectRatioByExpanding);
        m_cursorMarker->hide();
        setMode(1);
    }
    event->accept();
}

// Fits again after each change of size, so the picture follows the window.
void BuildModel::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    fit(Qt::KeepAspectRatioByExpanding);
}

// Wires the locator and the line finder together by names in one shared database: the finder reads
// the "Instance Scene" in "Locator" and the model in "Model" that the locator puts out. A name
// changed on one side must be changed on the other.
void BuildModel::configureLineFinder()
{
    HSLocator& l = m_editLocator;
    l.SetOutputModelView(QStringLiteral("Model"));
    l.SetOutputModelEnabled(true);
    l.SetOutputInstanceScene(QStringLiteral("Instance Scene"));
    l.SetOutputInstanceSceneView(QStringLiteral("Locator"));
    l.SetOutputInstanceSceneEnabled(true);
    l.SetUnitsLength(2);
    // Reverses the constructor's setting: the locator now searches the whole picture.
    l.SetToolUseEntireImage(true);
    l.SetCoordinateSystem(1);
    l.SetNominalScaleFactorEnabled(true);
    l.SetNominalScaleFactor(1);
    l.SetNominalRotationEnabled(false);
    // Covers the full circle, so the part may lie at any angle. One instance is enough, as the
    // test looks for a single part.
    l.SetMinimumRotation(-180);
    l.SetMaximumRotation(180);
    l.SetMaximumInstanceCountEnabled(true);
    l.SetMaximumInstanceCount(1);
    l.SetUseDefaultConformityTolerance(true);
    l.SetConformityToleranceRangeEnabled(true);
    l.SetMinimumRequiredFeatures(100);
    l.SetMinimumModelPercentage(80);
    HSLineFinder& f = m_lineFinder;
    f.SetDatabase(m_editDatabase.GetHandle(), 0);
    f.SetInputImage(QStringLiteral("GrayImage"));
    f.SetInputView(QStringLiteral("EditView"));
    f.SetInputGreyScaleImage(QStringLiteral("GrayImage"));
    f.SetInputGreyScaleView(QStringLiteral("EditView"));
    // The name startBuild() gives to the model it adds.
    f.SetInputModelScene(QStringLiteral("model"));
    f.SetInputModelView(QStringLiteral("Model"));
    f.SetInputInstanceScene(QStringLiteral("Instance Scene"));
    f.SetInputInstanceView(QStringLiteral("Locator"));
    f.SetOutputEntity(QStringLiteral("Line1"));
    f.SetOutputEntityView(QStringLiteral("Finder"));
    f.SetOutputEntityEnabled(true);
    f.SetModelTransformEnabled(true);
    f.SetInstanceSelectionEnabled(true);
    f.SetUnitsLength(2);
    f.SetUnitsOrientation(1);
    f.SetCoordinateSystem(1);
    f.SetSubsamplingLevel(1);
    f.SetMinimumLinePercentage(30);
    f.SetMaximumAngleDeviation(5);
    f.SetUseDefaultConformityTolerance(true);
    f.SetPolarityMode(2);
    f.SetSearchMode(1);
    f.SetContrastThresholdMode(1);
}

void BuildModel::testLineFinder()
{
    // The locator runs first, because the finder's tool is placed relative to the instance it
    // finds.
    m_editLocator.Execute();
    if (m_editLocator.GetInstanceCount() < 1) {
        warn(tr("定位失败!"));
        return;
    }
    const QPointF c = m_rect->mapToScene(m_rect->centre());
    HSModel* model = m_editLocator.GetModel(0);
    const QPointF o = model ? QPointF(model->data().originX, model->data().originY) : QPointF();
    const QRectF r = m_rect->rect();
    HSLineFinder& f = m_lineFinder;
    f.SetToolWidth(float(r.width()));
    f.SetToolHeight(float(r.height()));
    // The tool position is relative to the model's origin, with y pointing up where the scene's
    // points down. A rectangle centred at (400, 300) and an origin at (350, 320) give (50, 20).
    // The angle changes its sign for the same reason.
    f.SetToolPositionX(float(c.x() - o.x()));
    f.SetToolPositionY(float(o.y() - c.y()));
    f.SetToolGuidelineOffset(0);
    f.SetToolRotation(float(-m_rect->angle()));
    f.Execute();
    const double toolX = c.x() - o.x();
    const double toolY = o.y() - c.y();
    if (f.GetFound()) {
        HSLine* line = f.GetOutputLine();
        const QPointF s(line->GetStartPoint()->GetWorldX(), line->GetStartPoint()->GetWorldY());
        const QPointF e(line->GetEndPoint()->GetWorldX(), line->GetEndPoint()->GetWorldY());
        // The line's world points are used as scene coordinates without conversion.
        m_foundLine->setPen(QPen(Qt::red, 5));
        m_foundLine->setLine(QLineF(s, e));
        m_foundLine->show();
        m_info->setPlainText(
            QStringLiteral("Successful {AvgContrast:") + fixed(f.GetAverageContrast()) + QStringLiteral(",LineAngle:")
            + general(f.GetOutputLineAngle()) + QStringLiteral(",MatchQuality:") + fixed(f.GetMatchQuality())
            + QStringLiteral(",FitQuality:") + fixed(f.GetFitQuality()) + QStringLiteral("}")
            + QStringLiteral(",FinderPos{W:") + fixed(r.width()) + QStringLiteral(",H:") + fixed(r.height())
            + QStringLiteral(",X:") + fixed(toolX) + QStringLiteral(",Y:") + fixed(toolY) + QStringLiteral("A:")
            + general(-m_rect->angle()) + QStringLiteral("}") + QStringLiteral(",LinePosition{Start[") + fixed(s.x())
            + QStringLiteral(",") + fixed(s.y()) + QStringLiteral("],End[") + fixed(e.x()) + QStringLiteral(",")
            + fixed(e.y()) + QStringLiteral("]}") + QStringLiteral(",FRPos{W:") + fixed(r.width())
            + QStringLiteral(",H:") + fixed(r.height()) + QStringLiteral(",X:") + fixed(c.x()) + QStringLiteral(",Y:")
            + fixed(c.y()) + QStringLiteral(",A:") + QString::number(m_rect->angle()) + QStringLiteral("}"));
    } else {
        // Hides the line of an earlier successful test, so that it is not taken for the result of
        // this one.
        m_foundLine->hide();
        m_info->setPlainText(QStringLiteral("Failed:[") + QString::number(f.GetMessageCount()) + QStringLiteral("]")
                             + f.GetMessageDescription(0) + QStringLiteral(",FinderPos:") + fixed(toolX)
                             + QStringLiteral(",") + general(toolY));
    }
}

// Reads the file twice: the database supplies the picture and the outline to show, the locator the
// model to edit. An early return leaves the editor cleared, since mode 0 has already dropped the
// old contours.
void BuildModel::loadModel(const QString& fileName)
{
    setMode(0);
    m_mode = 0;
    // From here on startBuild() works on the file's model and on m_loaded in place of the picture
    // the window was opened with.
    setFromOutside(true);
    m_nameField->setEnabled(false);
    const QString path = ov::visionModelFile(fileName);
    if (path.isEmpty())
        return;
    m_fileDatabase.Load(path);
    if (!m_fileLocator.LoadModelDatabase(path)) {
        qInfo().noquote() << QStringLiteral("Load Model Database File Failed!");
        return;
    }
    HSView* view = m_fileDatabase.GetView(QStringLiteral("Model"));
    if (!view)
        return;
    m_fileLocator.SetDatabase(m_fileDatabase.GetHandle(), 0);
    HSModel* model = m_fileLocator.GetModel(0);
    if (!model)
        return;
    HSImage* image = view->GetImageCount() > 0 ? view->imageNamed(QStringLiteral("ModelImage"), false) : nullptr;
    if (image) {
        // Copied row by row because the matrix and the QImage may each pad their rows differently.
        const cv::Mat px = image->pixels();
        QImage loaded(px.cols, px.rows, QImage::Format_Grayscale8);
        for (int y = 0; y < px.rows; ++y)
            std::copy_n(px.ptr<unsigned char>(y), px.cols, loaded.scanLine(y));
        m_loaded = loaded;
        m_picture->setPixmap(QPixmap::fromImage(m_loaded));
    }
    const HSModelData& d = model->data();
    // Top and bottom may come in either order, so the size uses the absolute difference and the
    // position the smaller value. Top 250 and bottom 50 give a height of 200 starting at y = 50.
    m_rect->setSize(std::abs(d.right - d.left), std::abs(d.top - d.bottom));
    m_rect->setPos(d.left, std::min(d.top, d.bottom));
    m_originMarker->setPos(d.originX, d.originY);
    m_originMarker->show();
    // Set directly, without setOrigin(), because these values come from the model and need not be
    // written back to it.
    m_origin = QPointF(d.originX, d.originY);
    HSScene* outline = view->GetSceneCount() > 0 ? view->GetScene(0) : nullptr;
    if (outline && outline->GetEdgePathCount() > 0) {
        takeOutline(outline, true);
        sortContours();
        loadModelTable(fileName);
        // Without a table for this model m_kept is empty, and the height follows the number of
        // contours in the outline.
        setListHeight(m_kept.isEmpty() ? int(m_items.size()) : m_kept.size());
        setHasContours(true);
        showContours();
        m_cursorMarker->hide();
        fit(Qt::KeepAspectRatioByExpanding);
        setMode(1);
    }
}

// An identifier cannot be bound to a placeholder, so the name has to go into the SQL text in this
// form: a"b becomes "a""b".
QString BuildModel::tableName() const
{
    // A quoted identifier with its quotes doubled: any model name names exactly one table.
    QString name = modelName();
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void BuildModel::writeModelTable()
{
    QSqlDatabase db = sourceDatabase();
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"));
    // The bare name is bound here, as sqlite_master stores table names without quotes.
    q.addBindValue(modelName());
    const bool exists = q.exec() && q.next() && q.value(0).toInt() > 0;
    // An existing table is emptied first; CIndex is its primary key, so inserting the same numbers
    // beside old rows would fail.
    const QString sql = exists ? QStringLiteral("delete from %1").arg(tableName())
                               : QStringLiteral("create table %1 (CIndex integer primary key, PCount integer, "
                                                "Exist boolean)")
                                     .arg(tableName());
    if (!q.exec(sql)) {
        qInfo().noquote() << QStringLiteral("BuildModel::createTableAddData") << q.lastError().text();
        return;
    }
    const int n = int(m_items.size());
    for (int i = 0; i < n; ++i) {
        q.prepare(QStringLiteral("insert into %1 (CIndex, PCount, Exist) values (:CIndex, :PCount, :Exist)")
                      .arg(tableName()));
        q.bindValue(QStringLiteral(":CIndex"), i);
        // Follows the numbering of sortContours(): of three contours, CIndex 0 is m_items[2], the
        // largest.
        q.bindValue(QStringLiteral(":PCount"), m_items[size_t(n - 1 - i)].points.size());
        q.bindValue(QStringLiteral(":Exist"), true);
        // Stops at the first failure. There is no transaction, so rows inserted before it remain.
        if (!q.exec()) {
            qInfo().noquote() << QStringLiteral("BuildModel::insertDataToTable") << q.lastError().text()
                              << QStringLiteral("Insert Failed!");
            return;
        }
    }
}

// Deleted contours keep their rows and just change the flag, which is how the deletion can be read
// back by loadModelTable().
void BuildModel::setExist(const QList<int>& cIndexes, bool exist)
{
    QSqlDatabase db = sourceDatabase();
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    for (const int c : cIndexes) {
        q.prepare(QStringLiteral("update %1 set Exist = :newExist where CIndex = :cIndex").arg(tableName()));
        q.bindValue(QStringLiteral(":newExist"), exist);
        q.bindValue(QStringLiteral(":cIndex"), c);
        if (!q.exec()) {
            qInfo().noquote() << QStringLiteral("BuildModel::updateTable") << q.lastError().text();
            return;
        }
    }
}

// Makes `name`, without its extension, the current model and reads which of its contours exist. If
// the table is missing or the database is closed, both lists stay empty and each contour counts as
// kept.
void BuildModel::loadModelTable(const QString& name)
{
    m_removed.clear();
    m_kept.clear();
    QString bare = name;
    if (bare.endsWith(QLatin1String(".hdb")))
        bare.chop(4);
    m_nameField->setText(bare);
    // Has to come before the query, because tableName() is made from the current model name.
    setModelName(bare);
    QSqlDatabase db = sourceDatabase();
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select CIndex, Exist from %1").arg(tableName())))
        return;
    while (q.next())
        (q.value(1).toBool() ? m_kept : m_removed) << q.value(0).toInt();
}

// The form without arguments that the name field's editingFinished signal needs.
void BuildModel::setModelName() { setModelName(m_nameField->text()); }

void BuildModel::saveModel()
{
    if (m_items.empty()) {
        warn(tr("No Contours!"));
        return;
    }
    // Refreshes m_removed from the table, so that deleted contours stay out of the stored points.
    loadModelTable(modelName());
    QPolygon points;
    const QTransform toPicture = m_picture->sceneTransform().inverted();
    for (const Contour& c : m_items) {
        if (m_removed.contains(c.cIndex))
            continue;
        for (const QPointF& p : c.points)
            points << toPicture.map(p).toPoint();
    }
    // The origin is added last, after the contour points, and before the shift below, so it moves
    // with them and counts towards their bounding box.
    points << m_origin.toPoint();
    if (m_lineOption->isChecked()) {
        const QPointF c = m_rect->mapToScene(m_rect->centre());
        HSModel* model = m_editLocator.GetModel(0);
        const QPointF o = model ? QPointF(model->data().originX, model->data().originY) : m_origin;
        // The same offset and the same turned y axis as in testLineFinder(), but the angle goes in
        // with the rectangle's own sign. Without a model the editor's origin is used.
        KModelSearcher::ins()->setLineTool(QPointF(float(c.x() - o.x()), float(o.y() - c.y())),
                                           float(m_rect->rect().width()), float(m_rect->rect().height()),
                                           float(m_rect->angle()));
    }
    // Moves the points so that their bounding box starts at (0, 0): with its corner at (120, 80),
    // an origin at (150, 100) becomes (30, 20).
    points.translate(-points.boundingRect().topLeft());
    // If the contour view does not store the model, the window stays open and no model file is
    // written.
    if (!KContourView::ins()->storeModel(points, modelName() + QStringLiteral(".hdb")))
        return;
    // The name is read back from the contour view after storing, and the file is written under
    // that name.
    const QString path = ov::visionModelFile(KContourView::ins()->currentName());
    if (path.isEmpty()) {
        warn(tr("模型名称只能是文件名"));
        return;
    }
    activeLocator().SaveModelDatabase(path, true);
    close();
}

void BuildModel::resetView()
{
    // The vision view replaces this window; it goes once the click has been handled.
    QMetaObject::invokeMethod(KVisionView::ins(), "createModel", Qt::QueuedConnection);
}
