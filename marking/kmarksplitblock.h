#pragma once
// Splitting of the drawing into scan-field blocks ("振镜分块"): the settings of the cut, kept in
// "SplitBlock.json", and the cut itself, one undoable edit that replaces the drawing's
// entities by their pieces cell by cell and shows the cell outlines over the drawing. The
// production run walks the cells of the last cut.
//
// All slots run on the GUI thread. A run reads the cells through cells(), a copy of the list
// taken under a lock; a cut never changes a cell in place, and cut and take-back are refused
// while a run goes on.

#include "base/ovproperty.h"
#include "entity/kentity.h"
#include "entity/kscanfieldsplitter.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>

#include <functional>

class KMarkSplitBlock : public QObject {
    Q_OBJECT
    OV_PROPERTY(double, fWidth, setFWidth, 20)
    OV_PROPERTY(double, fHeight, setFHeight, 20)
    OV_PROPERTY(double, fOverLap, setFOverLap, 0.02)
    OV_PROPERTY(double, fTopMargin, setFTopMargin, 20)
    OV_PROPERTY(double, fBottomMargin, setFBottomMargin, 20)
    OV_PROPERTY(double, fLeftMargin, setFLeftMargin, 20)
    OV_PROPERTY(double, fRightMargin, setFRightMargin, 20)
    OV_PROPERTY(double, fLeftRightCapacity, setFLeftRightCapacity, 4.99)
    OV_PROPERTY(double, fTopBottonCapacity, setFTopBottonCapacity, 4.99)
    OV_PROPERTY(bool, bDataCenter, setBDataCenter, false)
    OV_PROPERTY(int, nCutIndex, setNCutIndex, 0)
    OV_PROPERTY(bool, bPathOptimize, setBPathOptimize, false)
    OV_PROPERTY(bool, bSplitBlockAfterCheckError, setBSplitBlockAfterCheckError, false)
    OV_PROPERTY(bool, bSplitBlockBeforeHeavyLine, setBSplitBlockBeforeHeavyLine, true)
    OV_PROPERTY(bool, bIntelligenceSplitBlock, setBIntelligenceSplitBlock, true)
    OV_PROPERTY(bool, bAvoidJoin, setBAvoidJoin, true)
public:
    // The member of "SplitBlock.json" that holds the settings.
    static const char* const kSection;

    static KMarkSplitBlock* ins();
    // Plugs the settings into the configuration hub; creates nothing.
    static void registerSection();

    // The keys present are applied through the notifying setters; absent keys stay.
    void fromJson(const QJsonObject& o);
    // All sixteen settings under their names.
    QJsonObject toJson() const;
    // The declared defaults (tests and a first start).
    void restoreDefaults();

    // The cells of the last cut, as a run reads them.
    QList<QSharedPointer<KScanFieldCell>> cells() const;
    int rows() const;
    int cols() const;
    bool splitDone() const { return m_splitDone; }
    const QList<KEntityHandle>& sourceEntityList() const { return m_sourceEntityList; }
    const QList<KEntityHandle>& newElementList() const { return m_newElementList; }
    const QList<KEntityHandle>& blockOutlineList() const { return m_blockOutlineList; }

    // Whether the user may cut and take back (the first role); without one nobody may.
    void setEditGate(std::function<bool()> gate) { m_gate = std::move(gate); }
    bool hasEditGate() const { return bool(m_gate); }

public slots:
    // True when a cut is in effect afterwards.
    bool splitBlockByParam();
    // True when a cut was taken back.
    bool repealSplitBlock();
    void popListBack();
    void clearNewElement();
    // The dialog's "exit": the setup is saved and the result shown.
    bool saveSettings();

private:
    KMarkSplitBlock();
    bool allowed(const QString& action) const;
    // Lists, grid and outlines of the last cut forgotten.
    void clearCut();

    mutable QMutex m_gridLock;
    KScanFieldGrid m_blockGrid;
    QList<KEntityHandle> m_sourceEntityList;
    QList<KEntityHandle> m_newElementList;
    QList<KEntityHandle> m_blockOutlineList;
    bool m_splitDone = false;
    // Serial of the undo command of the cut in effect.
    int m_cutSerial = 0;
    std::function<bool()> m_gate;
};
