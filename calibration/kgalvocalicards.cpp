// The corrections of the sets on the cards: the SGCP line, the head's motors and the
// correction table, and the active sets sent at start-up.
#include "base/ovclock.h"
#include "calibration/kgalvocali.h"
#include "motion/cardcommand.h"
#include "motion/galvocommand.h"
#include "motion/motorcommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/kmarksetting.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

bool validGalvo(int galvo) { return galvo >= 0 && galvo < KGalvoCali::kGalvoCount; }

// One line to the card; false (logged with the galvo and the step) when it did not go through.
bool send(const MccHandle& mcc, int galvo, const QString& step, const QString& line)
{
    // A missing card handle counts as a failed send, so callers pass on what channel() gives them
    // without a null check of their own.
    if (mcc && mcc->sendCommand(line))
        return true;
    qWarning().noquote() << QStringLiteral("振镜%1 %2失败: %3").arg(galvo + 1).arg(step, line);
    return false;
}

} // namespace

MccHandle KGalvoCali::currentGalvo(int selectGalvoNumber) const
{
    return UserCardControlManager::ins()->getMccByGalvo(selectGalvoNumber);
}

// Applies one galvo's correction in three stages: the SGCP line, the axis mapping, then the table
// file and its download. The number chooses only the card and the head; the values come from the
// members, so the galvo's own set must be loaded before the call. The first stage that fails ends
// the method, and what went to the card before it stays there.
bool KGalvoCali::setGalvoCaliParameter(int nGalvoNo)
{
    if (!validGalvo(nGalvoNo)) {
        qWarning().noquote() << QStringLiteral("振镜号超出范围:") + QString::number(nGalvoNo);
        return false;
    }
    ProgramCommand::Correction c;
    c.swt = m_galvoCaliSwt ? 1 : 0;
    c.rvx = m_galvoCaliRvx ? 1 : 0;
    c.rvy = m_galvoCaliRvy ? 1 : 0;
    // One range serves both axes; the reversal flags and the distortion values stay separate for X
    // and Y.
    c.bsx = c.bsy = m_galvoCaliRange;
    c.lf = m_galvoCaliLf;
    c.knx = m_galvoCaliKnx;
    c.kpx = m_galvoCaliKpx;
    c.dnx = m_galvoCaliDnx;
    c.dpx = m_galvoCaliDpx;
    c.tnx = m_galvoCaliTnx;
    c.tpx = m_galvoCaliTpx;
    c.kny = m_galvoCaliKny;
    c.kpy = m_galvoCaliKpy;
    c.dny = m_galvoCaliDny;
    c.dpy = m_galvoCaliDpy;
    c.tny = m_galvoCaliTny;
    c.tpy = m_galvoCaliTpy;
    // Galvo 0 takes the plain form, the others name their head on the card.
    const int sgcpHead = nGalvoNo == 0 ? 0 : headOf(nGalvoNo);
    const MccHandle mcc = UserCardControlManager::ins()->channel(cardIndexOf(nGalvoNo));
    if (!send(mcc, nGalvoNo, QStringLiteral("校正参数"), ProgramCommand::correction(sgcpHead, c)))
        return false;
    if (!setAxisMapping(nGalvoNo))
        return false;
    if (!writeMarkGalvoFile(nGalvoNo))
        return false;
    qInfo().noquote() << QStringLiteral("数据应用完成");
    return true;
}

// Ties the two mirror axes of the galvo's head to a coordinate system of its card, with the scales
// of the loaded set. Lines go out in list order and the first refused one ends the method, so
// after a false the mapping may be half done and has to be sent again as a whole.
bool KGalvoCali::setAxisMapping(int galvo)
{
    if (!validGalvo(galvo))
        return false;
    const int head = headOf(galvo);
    // Head 2 takes axes 11 and 12 in coordinate system 3, the other head axes 9 and 10 in system
    // 2, so two heads on one card never share an axis.
    const int x = head == 2 ? 11 : 9;
    const int y = x + 1;
    const QStringList lines{
        CardCommand::closeBuffer(head),
        CardCommand::coordinateSystem(head == 2 ? 3 : 2),
        MotorCommand::axisDefine(x, m_cali2ScaleX, "X"),
        VariableCommand::setMotorParamLowerInt(x, 0, 0),
        VariableCommand::setMotorParamLowerInt(x, 2, 4),
        MotorCommand::axisDefine(y, m_cali2ScaleY, "Y"),
        VariableCommand::setMotorParamLowerInt(y, 0, 0),
        VariableCommand::setMotorParamLowerInt(y, 2, 5),
        VariableCommand::setMotorParamLowerInt(x, 5, 0),
        VariableCommand::setMotorParamLowerInt(y, 5, 0),
    };
    const MccHandle mcc = UserCardControlManager::ins()->channel(cardIndexOf(galvo));
    for (const QString& line : lines)
        if (!send(mcc, galvo, QStringLiteral("轴映射"), line))
            return false;
    return true;
}

// Builds the table from the set's saved grid, writes it to the data directory, downloads it and
// has the card save it. The grid is loaded from m_currentCaliFile here, so a change made in memory
// has to be saved first, as onClickedSaveResult does. A false can come from any of these stages;
// the file may already be written by then.
bool KGalvoCali::writeMarkGalvoFile(int n)
{
    const QString step = QStringLiteral("校正表");
    if (!validGalvo(n)) {
        qWarning().noquote() << QStringLiteral("振镜号超出范围:") + QString::number(n);
        return false;
    }
    m_curData.load(m_currentCaliFile);
    loadDate();
    const int rows = m_curData.m_nRows;
    const int cols = m_curData.m_nCols;
    // The loops below index the nodes by r * cols + c, so the count has to match the grid exactly.
    // A range of 0 would give a table without extent.
    if (m_galvoCaliRange == 0 || m_curData.m_nodes.isEmpty() || m_curData.m_nodes.size() != rows * cols) {
        qWarning().noquote() << QStringLiteral("振镜%1 %2无效: 范围 %3, 网格 %4x%5, 点数 %6")
                                    .arg(n + 1)
                                    .arg(step)
                                    .arg(m_galvoCaliRange)
                                    .arg(rows)
                                    .arg(cols)
                                    .arg(m_curData.m_nodes.size());
        return false;
    }
    ArrayFloat zTable;
    getZTable(zTable);

    const double sx = m_cali2ScaleX;
    const double sy = m_cali2ScaleY;
    QStringList out;
    // The table starts at minus half the range on both axes and spans the full range, each times
    // the axis scale. A range of 100 with both scales at 50 gives -2500, -2500, 5000 and 5000;
    // int() cuts off fractions.
    out << ProgramCommand::correctionTableHeader(headOf(n), rows, cols, int(-m_galvoCaliRange / 2 * sx),
                                                 int(-m_galvoCaliRange / 2 * sy), int(m_galvoCaliRange * sx),
                                                 int(m_galvoCaliRange * sy));
    for (int axis = 0; axis < 2; ++axis) {
        out << (axis == 0 ? QStringLiteral("[X]") : QStringLiteral("[Y]"));
        // X and Y rows are written from the last grid row to the first: a 3x3 grid gives nodes 6
        // to 8, then 3 to 5, then 0 to 2. The Z rows further down keep the order of getZTable.
        for (int r = rows - 1; r >= 0; --r) {
            QStringList values;
            for (int c = 0; c < cols; ++c) {
                const CorGridNode& node = m_curData.m_nodes[r * cols + c];
                // Each entry is the shift that brings the measured point back to its theory:
                // theory 10, measured 10.2 and scale 50 give -10.
                const double v = axis == 0 ? (node.theoryX - node.actualX) * sx : (node.theoryY - node.actualY) * sy;
                values << QString::asprintf("%g", v);
            }
            out << values.join(QLatin1Char(','));
        }
    }
    out << QStringLiteral("[Z]");
    for (const QVector<double>& row : zTable) {
        QStringList values;
        for (double v : row)
            values << QString::asprintf("%.3f", v);
        out << values.join(QLatin1Char(','));
    }

    // Relative to the data directory, which is the current directory; the link opens it so.
    const QString name = QStringLiteral("MarkGalvo%1.txt").arg(n + 1);
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a failed
    // write leaves the previous table whole. The download has to come after the commit, when the
    // new content is found under the name.
    QSaveFile file(QDir::current().filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote()
            << QStringLiteral("振镜%1 %2写入失败: %3 %4").arg(n + 1).arg(step, name, file.errorString());
        return false;
    }
    const QByteArray bytes = (out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning().noquote()
            << QStringLiteral("振镜%1 %2写入失败: %3 %4").arg(n + 1).arg(step, name, file.errorString());
        return false;
    }
    qInfo().noquote() << QStringLiteral("写入Mark%1.txt文件结束").arg(n + 1);

    const MccHandle mcc = UserCardControlManager::ins()->channel(cardIndexOf(n));
    if (!mcc || !mcc->isOpen() || !mcc->fileDownload(QFile::encodeName(name).constData())) {
        qWarning().noquote() << QStringLiteral("振镜%1 %2下载失败: %3").arg(n + 1).arg(step, name);
        return false;
    }
    return send(mcc, n, QStringLiteral("校正表保存"), CardCommand::save());
}

// Start-up pass: makes sure the four active sets exist, sends each one to its galvo, then leaves
// the members holding the set of the selected galvo. Without the folder nothing is created or
// sent.
void KGalvoCali::loadActiveSets()
{
    const QString folder = galvoFolder();
    const QDir dir(folder);
    if (!dir.exists())
        return;
    QSet<QString> sets;
    // Cuts off the four characters of the extension: "Z1.ovm" becomes "Z1".
    for (const QString& file : dir.entryList({QStringLiteral("*.ovm")}, QDir::Files))
        sets.insert(file.left(file.size() - 4));
    // The position in this list is the galvo number: Z1 belongs to galvo 0. The loop below reads
    // an entry for each galvo, so the list may not be shorter than kGalvoCount.
    const QStringList active{QStringLiteral("Z1"), QStringLiteral("Z2"), QStringLiteral("Z3"), QStringLiteral("Z4")};
    setGalvoCaliList(active);
    for (const QString& name : active) {
        if (sets.contains(name))
            continue;
        // The reset comes first so that a new set does not take over values loaded for another
        // one.
        resetParameters();
        createSetFiles(name);
    }
    for (int i = 0; i < kGalvoCount; ++i) {
        // Each set starts from the defaults: a file that lacks a key must not inherit the
        // previous galvo's value.
        resetParameters();
        loadSetFiles(active[i]);
        KMarkSetting::ins()->setGalvoCaliName(active[i]);
        // Sends what loadSetFiles has just put into the members, so it has to stay last in the
        // loop. Its result is not used: a galvo whose card does not answer does not keep the next
        // ones from getting their sets.
        setGalvoCaliParameter(i);
    }
    // The properties belong to the galvo the interface shows.
    resetParameters();
    loadSetFiles(active[m_selectGalvoNumber]);
    KMarkSetting::ins()->setGalvoCaliName(active[m_selectGalvoNumber]);
}

void KGalvoCali::backToCenter()
{
    const int galvo = m_selectGalvoNumber;
    if (!validGalvo(galvo))
        return;
    const int head = headOf(galvo);
    const MccHandle mcc = currentGalvo(galvo);
    const QString step = QStringLiteral("回中心");
    // The chain stops at the first refused line, so the buffer is not run without its speed and
    // its move.
    bool ok = send(mcc, galvo, step, GalvoCommand::openBuffer(head))
        && send(mcc, galvo, step, GalvoCommand::speedWhole(10000))
        && send(mcc, galvo, step, GalvoCommand::moveWhole(0, 0)) && send(mcc, galvo, step, GalvoCommand::run());
    if (ok)
        ov::sleepMs(1000);
    // The buffer is closed on every path.
    send(mcc, galvo, step, GalvoCommand::closeBuffer(head));
}
