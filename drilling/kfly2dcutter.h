#pragma once
// The 2-D flying cutter: sixteen flying-scan drivers, one per drawing layer 1-16, the entities
// collected for them, their parameter records, and the flight of a prepared layer.
//
// Threads: the slots run on the GUI thread; a flight started from the interface waits on the
// cutter's own thread (the GUI thread never waits for a driver); drilling workers fly layers
// on their own threads. The entity lists and the segment list are locked; the flown flags and
// the current driver index are atomics.

#include "entity/kentity.h"
#include "flyscan/drill.h"
#include "flyscan/flypara.h"
#include "flyscan/velflyscan2d.h"

#include <QList>
#include <QThread>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CFlyScan2DMgr;

// The drivers' deleter: CFlyScan2DMgr::retire.
struct CFlyScan2DMgrRetire {
    void operator()(CFlyScan2DMgr* driver) const;
};

class KFly2DCutter : public QThread {
    Q_OBJECT
public:
    static constexpr int kFlyLayers = 16;
    static KFly2DCutter* ins();
    ~KFly2DCutter() override;

    // Start-up, once the card channels exist: without an open first card no driver is made.
    void initFlyScanMgrs();
    bool hasDrivers() const { return m_hasDrivers; }
    // Driver 0-15, or nullptr (out of range, or no drivers).
    CFlyScan2DMgr* manager(int index) const;

    // The records of driver `index` from the settings of layer index + 1.
    void fillFlyParams(NS_VEL_VDS2::TFlyScanPara& scan, NS_VEL_VDS2::TLayersPara& layers,
                       NS_VEL_VDS2::TDevicePara& device, int index);

    // Planning: the flying entities of the drawing into the sixteen lists, the hole program,
    // and the drills of every list handed to its driver.
    bool collectFlyEntities(int& count);
    NS_VEL_VDS2::shared_ptr<NS_VEL_VDS2::CDrillCmdList> buildHoleProgram(double size, int figure);
    bool planLayer(int layer);
    // The drill of one entity, by its type; false for a type that cannot be drilled.
    bool appendDrill(NS_VEL_VDS2::CDrill& drill, const KEntityHandle& entity);
    void clearAllDrills();

    QList<KEntityHandle> layerEntities(int index) const;
    void setLayerEntities(int index, const QList<KEntityHandle>& entities);
    int usedLayerCount() const;

    std::vector<NS_VEL_VDS2::CVelFlyScan2D::SegmentInfo> segmentList() const;
    void setSegmentList(const std::vector<NS_VEL_VDS2::CVelFlyScan2D::SegmentInfo>& list);

    int nCurManager() const { return m_curManager; }
    void setNCurManager(int index);

    // Layer flags (index 0-15 for layers 1-16): flown in the current job.
    bool isFlown(int layer) const;
    void setFlown(int layer, bool flown);
    void clearFlownLayers();
    // Sets the flag and says whether this caller set it: one flight per layer and job even
    // when several heads meet the layer at once.
    bool claimLayer(int layer);

    // Flies driver i and waits for its end (or the run control's stop). Not on the GUI thread.
    bool startLayer(int index);
    // The power of the flight in percent, clamped to 0-100, as the analogue outputs 3 and 4.
    void setPowerVoltage(double percent);
    // Moves stage axes 1-3 of the first card to (x, y, z) and, with wait, waits (bounded) for
    // all three to be in position; false when a move was refused or an axis did not arrive.
    // Nothing calls it.
    bool moveXYZ(double x, double y, double z, bool wait);
    // Layer 1's records again, and the driver initialised with them; nothing calls it.
    bool reinitManager(int index);
    // A driver initialised with layer 1's records.
    bool initDriver(CFlyScan2DMgr& d);

    // The calibration scale the records carry; the calibration installs its source.
    static void setCalibrationScaleSource(std::function<int()> source);
    static bool hasCalibrationScaleSource();

public slots:
    // Flies a prepared driver off the GUI thread; the end comes as flightFinished.
    void fly2dCut(int nMgr);
    void testStartFly();
    void flyStop();
    void initIsCut();

signals:
    void flightFinished(int index, bool ok);

protected:
    // Flies driver nCurManager when it is prepared.
    void run() override;

private:
    KFly2DCutter();
    void sendPower(double percent);

    // Let go through CFlyScan2DMgr::retire: a driver whose thread does not stop stays alive.
    std::array<std::unique_ptr<CFlyScan2DMgr, CFlyScan2DMgrRetire>, kFlyLayers> m_managers;
    std::atomic<bool> m_hasDrivers{false};
    mutable std::mutex m_listMutex;
    std::array<QList<KEntityHandle>, kFlyLayers> m_layerEntities;
    std::vector<NS_VEL_VDS2::CVelFlyScan2D::SegmentInfo> m_segmentList;
    std::array<std::atomic<bool>, kFlyLayers> m_flown{};
    std::atomic<int> m_curManager{0};
};
