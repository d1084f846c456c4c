// Test marking with the current correction, the measured results taken into the grid, and
// the operator's tools around them: grid reset and save, scale from a size test, the pointer
// lights and the direction test.
#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "calibration/kautogalvocali.h"
#include "calibration/kgalvocali.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/kmodifyentitycommand.h"
#include "entity/kentitypolyline.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkscan.h"
#include "motion/axiswait.h"
#include "motion/cardcommand.h"
#include "motion/cardfanout.h"
#include "motion/cardreply.h"
#include "motion/galvocommand.h"
#include "motion/kmotionmanager.h"
#include "motion/lasercommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kmarkdocument.h"
#include "settings/kmarkparameter.h"

#include <QDebug>

#include <atomic>
#include <memory>

namespace {

// Interpolation needs two rows and two columns to lie between, and a node for every crossing.
bool gridInterpolates(const CorGridData& g)
{
    return g.m_nRows >= 2 && g.m_nCols >= 2 && g.m_nodes.size() == g.m_nRows * g.m_nCols;
}

// Every import node's measured position plus the correction the grid holds at its theory point.
void addCurrentCorrection(const CorGridData& current, CorGridData& import)
{
    for (CorGridNode& node : import.m_nodes) {
        // Starting from the theory point makes the correction zero if interpolate() leaves the
        // outputs untouched.
        double ix = node.theoryX;
        double iy = node.theoryY;
        current.interpolate(node.theoryX, node.theoryY, &ix, &iy);
        // Adds the old correction to the new error. Theory 10, measured 10.3 and an old grid value
        // of 9.8 give 10.3 - 0.2 = 10.1; the table's theory minus actual is then -0.1, the sum of
        // the old 0.2 and the new -0.3.
        node.actualX -= node.theoryX - ix;
        node.actualY -= node.theoryY - iy;
    }
}

// The grid of the import, keeping the Z data of the current one.
void takeGrid(CorGridData& current, const CorGridData& import)
{
    // Nodes, rows and columns must change together, since gridInterpolates and the table writer
    // compare their counts.
    current.m_nodes = import.m_nodes;
    current.m_fRange = import.m_fRange;
    current.m_fScale = import.m_fScale;
    current.m_nRows = import.m_nRows;
    current.m_nCols = import.m_nCols;
}

QString rowsCols(const CorGridData& g) { return QStringLiteral("%1,%2").arg(g.m_nRows).arg(g.m_nCols); }

} // namespace

// Starts the marking thread unless a test is running. The mode is set before the start so that the
// thread finds it in place, and m_testRunning then blocks further starts until onTestFinished
// clears it.
bool KGalvoCali::startTest(const QString& mode)
{
    KCutter::ins()->setMarkMode(mode);
    if (m_testRunning)
        return false;
    m_markProcess.start(QThread::InheritPriority);
    setTestRunning(true);
    return true;
}

void KGalvoCali::onClickedCaliStart()
{
    UserCardControlManager* cards = UserCardControlManager::ins();
    // The positions are handed over before the thread starts; value(0) gives 0 when no position is
    // known.
    KAutoGalvoCali::ins()->setFMarkPosX(cards->xPos().value(0));
    KAutoGalvoCali::ins()->setFMarkPosY(cards->yPos().value(0));
    startTest(QStringLiteral("caliMark"));
}

bool KGalvoCali::onClickedCali2Start()
{
    // Without the head's card the test would only wait out its time-outs, with Stop and Apply
    // out of reach meanwhile. The notice does not wait: the camera's callers run on.
    const MccHandle c = UserCardControlManager::ins()->getMccFormGalvo(selectGalvoNumber());
    if (!c || !c->isOpen()) {
        qWarning(QT_TRANSLATE_NOOP("Messages", "板卡未连接, 不能试刻"));
        KPromptService::ins()->showNotice(this, tr("板卡未连接, 不能试刻"));
        return false;
    }
    return startTest(QStringLiteral("cali2Mark"));
}

void KGalvoCali::onClickedTestSize()
{
    // A refused start returns before the outputs are touched, so they are not switched in the
    // middle of a running test.
    if (!startTest(QStringLiteral("testSize")))
        return;
    KMotionManager* mm = KMotionManager::ins();
    mm->setOutputPinState(2, true);
    mm->setOutputPinState(3, false);
    mm->setOutputPinState(4, false);
    mm->setOutputPinState(5, true);
    mm->setOutputPinState(6, true);
}

void KGalvoCali::onTestFinished()
{
    qInfo().noquote() << QStringLiteral("完成");
    // The mode goes back to idle before the running flag falls, so a test started in response to
    // the flag does not have its mode overwritten.
    KCutter::ins()->setMarkMode(QStringLiteral("idle"));
    setTestRunning(false);
}

void KGalvoCali::onClickedCaliStop()
{
    qInfo().noquote() << QStringLiteral("停止");
    qDebug() << "KGalvoCali::onClickedCaliStop()";
    // Read once, so that the flags, the lines and the waiting time all follow the same answer even
    // if the test ends meanwhile.
    const bool running = m_testRunning;
    if (running) {
        KMarkScan::ins()->setStopFlag(true);
        m_markProcess.setStoped(true);
    }
    // Heads 3 and 4 are on card 2: the stop reaches both cards. The flags are set first.
    const QStringList lines = running ? QStringList{GalvoCommand::closeBuffer(1), LaserCommand::pwmClose()}
                                      : QStringList{LaserCommand::pwmClose(), CardCommand::activate()};
    sendStopLines(lines, running ? 0 : 500,
                  [this](bool ok) { emit cardCommandsSent(QStringLiteral("onClickedCaliStop"), ok); });
}

// Sends the lines to every card, then waits settleMs. On the GUI thread the work is handed to the
// cards' threads and the callback reports the result. On any other thread the method does the wait
// itself and does not call the callback.
void KGalvoCali::sendStopLines(const QStringList& lines, int settleMs, const std::function<void(bool ok)>& sent)
{
    // Shared and atomic because several card threads may clear it, and they may still run after
    // this method has returned. For the same reason the lambda holds its own copy of the lines.
    const auto ok = std::make_shared<std::atomic<bool>>(true);
    const auto toCard = [lines, ok](const MccHandle& mcc) {
        // A refused line does not end the loop: the remaining stop lines are still tried on this
        // card.
        for (const QString& line : lines)
            if (!mcc || !mcc->sendCommand(line)) {
                *ok = false;
                qWarning().noquote() << QStringLiteral("板卡%1停止命令失败: %2").arg(mcc ? mcc->cardNo() : 0).arg(line);
            }
    };
    const QList<MccHandle> cards = UserCardControlManager::ins()->channels();
    if (!ov::AxisWaiter::onGuiThread()) {
        ov::toEachCard(cards, toCard);
        ov::sleepMs(settleMs);
        return;
    }
    // A window's stop: the lines go out at once on the cards' own threads, behind nothing queued.
    ov::toEachCardWithin(cards, 0, toCard, [settleMs, ok, sent] {
        ov::sleepMs(settleMs);
        sent(*ok);
    });
}

// Prepares an empty measurement. The real X and Y lists are filled from the new grid, so they have
// one entry per node, as onClickedImportTestResult requires, and the operator overwrites what was
// measured.
void KGalvoCali::onClickedGalvoCaliNew()
{
    // Index 0 gives 3 points per side, 1 gives 5 and 2 gives 7: always an odd number, so one node
    // lies in the centre.
    const int n = 2 * m_caliPointIndex + 3;
    m_importData.init(m_galvoCaliRange, m_cali2ScaleX, n, n);
    QList<double> xs, ys;
    for (const CorGridNode& node : m_importData.m_nodes) {
        xs << node.actualX;
        ys << node.actualY;
    }
    setRealX(xs);
    setRealY(ys);
}

// The operator sees only the text; the counts in the detail go to the log.
void KGalvoCali::refuseImport(const QString& text, const QString& detail)
{
    qWarning().noquote() << text + QStringLiteral(" ") + detail;
    KPromptService::ins()->box(KPrompt::Warning, QString(), text, QMessageBox::Ok);
}

// Takes the measured positions into the import grid, adds the correction in force and makes the
// result the current grid. All checks come before the first change, so a refusal leaves both grids
// as they were. Each import builds on the last one: importing the same measurement again without a
// new test mark counts its error twice. A false after the checks means the file was not saved,
// while the grid in memory is already the new one.
bool KGalvoCali::onClickedImportTestResult()
{
    qInfo().noquote() << QStringLiteral("当前自动校正列表行高是：") + rowsCols(m_curData);
    qInfo().noquote() << QStringLiteral(" nLengthSrc nLengthNew :") << m_curData.m_nodes.size()
                      << m_importData.m_nodes.size();
    const int nodes = m_importData.m_nodes.size();
    if (m_realX.size() != nodes || m_realY.size() != nodes) {
        refuseImport(tr("测量数据个数与校正网格点数不一致"),
                     QStringLiteral("%1,%2 / %3").arg(m_realX.size()).arg(m_realY.size()).arg(nodes));
        return false;
    }
    if (!gridInterpolates(m_curData) || !gridInterpolates(m_importData)) {
        refuseImport(tr("校正网格无效，无法导入"),
                     rowsCols(m_curData) + QStringLiteral(" / ") + rowsCols(m_importData));
        return false;
    }
    for (int i = 0; i < nodes; ++i) {
        m_importData.m_nodes[i].actualX = m_realX[i];
        m_importData.m_nodes[i].actualY = m_realY[i];
    }
    qInfo().noquote() << QStringLiteral("导入测试数据长度:") << nodes;
    // Has to run before takeGrid, which replaces the old correction it reads.
    addCurrentCorrection(m_curData, m_importData);
    takeGrid(m_curData, m_importData);
    qInfo().noquote() << QStringLiteral("end 当前自动校正列表行高是0：") + rowsCols(m_curData);
    const bool saved = m_curData.save(m_currentCaliFile);
    qInfo().noquote() << QStringLiteral("end 当前自动校正列表行高是1：") + rowsCols(m_curData);
    return saved;
}

// Changes the number of grid points without a new measurement: a fresh grid of the new size picks
// up the old correction at its own theory points. The Z side is resized first and survives the
// exchange, because takeGrid leaves it alone.
bool KGalvoCali::modifyZValueCorGridCount()
{
    const int n = 2 * m_caliPointIndex + 3;
    qInfo().noquote() << QStringLiteral("修改网格行高，当前排列方式0:") << m_caliPointIndex;
    qInfo().noquote() << QStringLiteral("修改网格行高，当前排列方式1:%1 %2").arg(m_caliPointIndex).arg(n);
    if (!gridInterpolates(m_curData)) {
        refuseImport(tr("校正网格无效，无法导入"), rowsCols(m_curData));
        return false;
    }
    // An even Z count: the n x n table has its centre on a node.
    m_curData.setZCount(n - 1);
    qDebug() << m_curData.m_nCorGridCount;
    loadZValue();
    qDebug() << "m_importData.m_nCorGridCount:" << m_importData.m_nCorGridCount;
    setCurZMaxComp(m_fZCompensationMin);

    m_importData.init(m_galvoCaliRange, m_cali2ScaleX, n, n);
    qInfo().noquote() << QStringLiteral("modifyZValueCorGridCount() nLengthSrc nLengthNew :")
                      << m_curData.m_nodes.size() << m_importData.m_nodes.size();
    // m_curData still holds the old grid here; its size may differ from the import's, since values
    // are interpolated and not matched node by node.
    addCurrentCorrection(m_curData, m_importData);
    takeGrid(m_curData, m_importData);
    const bool saved = m_curData.save(m_currentCaliFile);
    qInfo().noquote() << QStringLiteral("修改网格行高，当前行高current:") + rowsCols(m_curData);
    qInfo().noquote() << QStringLiteral("修改网格行高，当前行高import:") + rowsCols(m_importData);
    return saved;
}

void KGalvoCali::onClickedCaliReset()
{
    KPrompt q;
    q.kind = KPrompt::Question;
    q.icon = KPrompt::Ask;
    q.text = tr("您确定要重置当前校正参数吗?");
    q.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    q.buttonTexts = {{QMessageBox::Ok, tr("确定")}, {QMessageBox::Cancel, tr("取消")}};
    // Any answer but Ok, including a closed window, keeps the grid.
    if (KPromptService::ins()->ask(q).button != QMessageBox::Ok)
        return;
    // Starts again with a 3x3 grid, the size that point index 0 stands for. Only the grid and its
    // file change here; the card keeps its table until the next writeMarkGalvoFile.
    m_curData.init(m_galvoCaliRange, m_cali2ScaleX, 3, 3);
    if (m_curData.save(m_currentCaliFile))
        qInfo().noquote() << QStringLiteral("重置校正文件完成");
}

bool KGalvoCali::onClickedSaveResult(int nGalvoNo)
{
    // Range and scale go into the grid and the grid into its file before the table is written,
    // because writeMarkGalvoFile loads that file again. The result returned is that of the table
    // and its download.
    m_curData.m_fRange = m_galvoCaliRange;
    m_curData.m_fScale = m_cali2ScaleX;
    if (m_curData.save(m_currentCaliFile))
        qInfo().noquote() << tr("Save ") + m_currentCaliFile;
    return writeMarkGalvoFile(nGalvoNo);
}

void KGalvoCali::onClickedSaveResultAs()
{
    const QString path =
        KPromptService::ins()->getSaveFileName(tr("另存为..."), QString(), QStringLiteral("All files (*.txt)"));
    // An empty path means that no file was chosen. The copy does not become the current file:
    // m_currentCaliFile stays.
    if (!path.isEmpty() && m_curData.save(path))
        qInfo().noquote() << tr("Save ") + path;
    qInfo().noquote() << QStringLiteral("save.......");
}

void KGalvoCali::onClickedModScale()
{
    // Corrects the scale by wanted size over measured size: scale 100, wanted 50 and measured 49
    // give 102 after the fraction is cut. A measured size of 0 would be a division by zero.
    if (m_caliSizeResult == 0) {
        qWarning().noquote() << QStringLiteral("测量尺寸为0，比例未修改");
        return;
    }
    setCaliScale(int(m_caliScale * m_caliSize / m_caliSizeResult));
    // The result is set to the wanted size, so a second click multiplies by 1 and does not apply
    // the same correction again.
    setCaliSizeResult(m_caliSize);
}

void KGalvoCali::onClickedRedLight()
{
    KCallRecorder::ins()->record(QStringLiteral("KGalvoCali::onClickedRedLight"));
    setBRedLight(!m_bRedLight);
    // Copied into the job, so a job still waiting sends the state of its own click even if the
    // switch has been flipped again.
    const bool on = m_bRedLight;
    const auto send =
        [on] {
            bool ok = true;
            // Goes on after a failure, so one dead card does not keep the pointer lights of the
            // others from switching.
            for (const MccHandle& mcc : UserCardControlManager::ins()->channels()) {
                for (int head = 1; head <= 2; ++head) {
                    const QString line = LaserCommand::fibreRedLight(head, on);
                    if (!mcc || !mcc->sendCommand(line)) {
                        ok = false;
                        qWarning().noquote()
                            << QStringLiteral("板卡%1红光命令失败: %2").arg(mcc ? mcc->cardNo() : 0).arg(line);
                    }
                }
            }
            return ok;
        };
    // Other threads send directly and wait for the cards; cardCommandsSent is emitted only for
    // calls from the GUI thread.
    if (!ov::AxisWaiter::onGuiThread()) {
        send();
        return;
    }
    // A window's switch: the lines go to the card worker, in the order of the clicks.
    ov::AxisWaiter::ins()->post([this, send] { emit cardCommandsSent(QStringLiteral("onClickedRedLight"), send()); });
}

// Marks two labelled arrows on the chosen galvo so that the operator can see which way X and Y
// point. It sets up the laser, fills the buffer, polls until the buffer is empty or the time is
// up, and then switches everything off. It blocks the calling thread throughout. True means that
// every line was accepted and the buffer ran empty in time.
bool KGalvoCali::onBnClickGalvanometerDirectionTest()
{
    const int galvo = m_cuttingFlags ? m_cuttingFlags->currentGalvo() : m_selectGalvoNumber;
    qInfo().noquote() << QStringLiteral("振镜坐标系方向测试");
    qInfo().noquote() << QStringLiteral("当前振镜轴:") << galvo;
    if (galvo < 0 || galvo >= kGalvoCount) {
        qWarning().noquote() << QStringLiteral("振镜号超出范围:") + QString::number(galvo);
        return false;
    }
    // The test marks with the galvo's own set.
    setSelectGalvoNumber(galvo);
    const MccHandle mcc = currentGalvo(galvo);
    if (!mcc || !mcc->isOpen()) {
        qWarning().noquote() << QStringLiteral("方向测试失败,板卡未连接。");
        return false;
    }
    const int head = headOf(galvo);
    // The power is the share of each period with the laser on: frequency 50 gives a period of 20,
    // and power 10 then gives 2 on and 18 off.
    const double period = 1000 / m_caliTestFreq;
    const double on = m_caliTestPower * period / 100;
    const QString dwell = GalvoCommand::dwell(int(m_caliTestJumpDelay));
    const QString laserOn = GalvoCommand::laserOn(head, 0);
    const QString laserOff = GalvoCommand::laserOff(head, 0);

    bool ok = true;
    // The send stands before "&& ok", so each line is still sent after a failure, while ok stays
    // false once it has fallen.
    auto command = [&](const QString& line) { ok = mcc->sendCommand(line) && ok; };
    auto line = [&](const QString& text) { ok = mcc->sendLine(text) && ok; };
    // Power and pulse width are set for head 1 only; head 2 goes straight to the mode and emission
    // lines.
    if (head == 1) {
        command(LaserCommand::fibrePower(0));
        command(LaserCommand::fibrePulseWidth(int(KMarkParameter::ins()->qPulseWidth().value(1))));
    }
    command(LaserCommand::fibreMode(head, true));
    command(LaserCommand::fibreEmission(head, true));
    command(GalvoCommand::openBuffer(head));
    // The buffer is already running when the pattern arrives, so the head can begin while later
    // lines are still being sent.
    command(GalvoCommand::run());
    line(ProgramCommand::powerWord(head, m_caliTestPower));
    line(ProgramCommand::gate(head, on, period - on));

    // The pattern: X arrow and letter X, Y arrow and letter Y; J dwells after each jump and
    // each switch-off.
    struct Step {
        enum Kind { Move, On, Off, J } kind;
        int x = 0, y = 0;
    };
    const auto m = [](int x, int y) { return Step{Step::Move, x, y}; };
    const Step ON{Step::On}, OFF{Step::Off}, J{Step::J};
    // Each stroke keeps one frame: move, dwell, on, moves, off, dwell. Without the first dwell the
    // laser would come on while the mirrors still settle, and without the last the next jump could
    // drag the line's end.
    const QList<Step> pattern{
        m(-5, 5), J, ON, m(15, 5), m(15, 6), m(17, 5), m(15, 4), m(15, 5), OFF, J,                          // X arrow
        m(18, 6), J, ON, m(20, 4), OFF,      J,        m(20, 6), J,        ON,  m(18, 4), OFF,      J,      // letter X
        m(5, -5), J, ON, m(5, 15), m(4, 15), m(5, 17), m(6, 15), m(5, 15), OFF, J,                          // Y arrow
        m(7, 16), J, ON, m(8, 15), m(8, 13), OFF,      J,        m(9, 16), J,   ON,       m(8, 15), OFF, J, // letter Y
    };
    for (const Step& s : pattern) {
        switch (s.kind) {
        case Step::Move: line(GalvoCommand::moveWhole(s.x, s.y)); break;
        case Step::On: line(laserOn); break;
        case Step::Off: line(laserOff); break;
        case Step::J: line(dwell); break;
        }
    }
    // Laser-off move to the rest position, (0, 0) for head 1 and (5, 5) for head 2. It is in the
    // buffer too, so the wait below covers it.
    line(head == 1 ? GalvoCommand::moveWhole(0, 0) : GalvoCommand::moveWhole(5, 5));

    bool empty = false;
    const ov::Deadline deadline(kDirectionWaitMs);
    // After a refused line there is no wait at all, and the switch-off below follows at once.
    while (ok && !empty && !deadline.expired()) {
        const CardReply::BufferState state =
            CardReply::bufferState(mcc->sendCardCommand(CardCommand::galvoBufferState(head)));
        // A reply that cannot be read does not count as empty; polling goes on until the deadline.
        empty = state.countValid && state.count == 0;
        if (!empty)
            ov::sleepMs(kDirectionPollMs);
    }
    // Every exit switches the head's laser off and closes its buffer.
    mcc->sendLine(laserOff);
    mcc->sendCommand(LaserCommand::fibreMode(head, false));
    mcc->sendCommand(LaserCommand::fibreEmission(head, false));
    mcc->sendCommand(GalvoCommand::closeBuffer(head));
    if (!ok || !empty) {
        qInfo().noquote() << QStringLiteral("方向测试失败,退出等待。");
        return false;
    }
    qInfo().noquote() << QStringLiteral("振镜方向测试结束");
    return true;
}

// Adds a rotated and shifted copy of each selected entity to the drawing. Only the last entity of
// the last piece from getChangeData is copied, and only if it is a polyline; other selections are
// passed over. The originals stay as they are.
void KGalvoCali::testcalc()
{
    KDrawingDocument* doc = KDrawingDocument::ins();
    const QList<KEntityHandle> selected = doc->selectedOrderedEntities();
    QList<KEntityHandle> added;
    int order = doc->count();
    for (const KEntityHandle& ent : selected) {
        QList<QVector<KEntityHandle>> pieces;
        double length = 0;
        KMarkAction::ins()->getChangeData(ent, pieces, length);
        // Both levels are checked because last() must not be called on an empty list.
        if (pieces.isEmpty() || pieces.last().isEmpty())
            continue;
        const auto* last = dynamic_cast<const KEntityPolyline*>(pieces.last().last().data());
        if (!last)
            continue;
        KEntityHandle copy(new KEntityPolyline(last->vertices()));
        // Rotation about the origin comes before the shift. With a half turn and an X offset of 5,
        // the point (10, 0) goes to (-10, 0) and then (-5, 0); shifted first it would end at (-15,
        // 0).
        copy = copy->rotated(QPointF(0, 0), m_testrotateAngle)->translated(m_testxOffset, m_testyOffset);
        copy->setFlag(KEntity::Selected, true);
        copy->setLayer(1);
        // Numbers go on from the document's count: with 8 entities the first copy gets 9. Entities
        // passed over use up no number.
        copy->setOrderIndex(++order);
        added << copy;
    }
    if (!added.isEmpty()) {
        // All copies go into one command, and with nothing to add no command is pushed and the
        // parameters are not saved.
        KActionDispatch::ins()->push(new KModifyEntityCommand({}, added, tr("测试变换")));
        KMarkDocument::ins()->savePara();
        emit KDrawingView::ins()->notifyDrawInfo(tr("完成"));
    }
    qInfo().noquote() << QStringLiteral("选中图形：") << selected.size();
}
