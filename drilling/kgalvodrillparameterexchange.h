/*
 * Declares a QObject whose slots reach single fields of a table by layer and head index. One macro
 * list describes the accessor pairs; it is expanded here for the declarations and in the source
 * file for the definitions, so both stay in step. Whole-table traffic runs through loadParams and
 * saveParam, and jobs read through the copies from table() or snapshot(). Three further values sit
 * beside the table with plain getters and setters.
 */
#pragma once
// The editing copy of the drilling table ("galvoDrillParams" in QML). The parameter dialog
// and the document side file edit it; saveParam makes it the stored table and writes the
// file, loadParams puts the stored table back. Indexes outside layers 0-63 and heads 0-3 are
// refused with a log line (getters then give the default value).

#include "drilling/galvodrillparam.h"

#include <QObject>
#include <QString>

// Accessor pairs in slot order: type, getter, setter, member of GalvoDrillParam.
#define OV_GALVO_DRILL_ACCESSORS(X)                                                                                    \
    X(int, workMode, setWorkMode, workMode)                                                                            \
    X(int, repeatCnt, setRepeatCnt, repeatCnt)                                                                         \
    X(double, markSpeed, setMarkSpeed, markSpeed)                                                                      \
    X(double, powerRatio, setPowerRatio, powerRatio)                                                                   \
    X(double, freq, setFreq, freq)                                                                                     \
    X(int, qPulseWidth, setQPulseWidth, qPulseWidth)                                                                   \
    X(int, laserOnDelay, setLaserOnDelay, laserOnDelay)                                                                \
    X(int, laserOffDelay, setLaserOffDelay, laserOffDelay)                                                             \
    X(int, polyDelay, setPolyDelay, polyDelay)                                                                         \
    X(bool, useVarPolyDelay, setUseVarPolyDelay, useVarPolyDelay)                                                      \
    X(int, markDelay, setMarkDelay, markDelay)                                                                         \
    X(double, jumpSpeed, setJumpSpeed, jumpSpeed)                                                                      \
    X(int, minJumpDelay, setMinJumpDelay, minJumpDelay)                                                                \
    X(int, maxJumpDelay, setMaxJumpDelay, maxJumpDelay)                                                                \
    X(double, jumpLengthLimit, setJumpLengthLimit, jumpLengthLimit)                                                    \
    X(double, zStartPos, setZStartPos, ZStartPos)                                                                      \
    X(int, zFeedCount, setZFeedCount, ZFeedCount)                                                                      \
    X(double, zFeedStep, setZFeedStep, ZFeedStep)                                                                      \
    X(double, largeFaceSpeed, setLargeFaceSpeed, LargeFaceSpeed)                                                       \
    X(double, largeFaceAcceleration, setLargeFaceAcceleration, LargeFaceAcceleration)                                  \
    X(double, largeFaceLineWidth, setLargeFaceLineWidth, LargeFaceLineWidth)                                           \
    X(bool, useChamfer, setUseChamfer, UseChamfer)                                                                     \
    X(double, chamferDiameter, setChamferDiameter, ChamferDiameter)                                                    \
    X(double, chamferHeight, setChamferHeight, ChamferHeight)                                                          \
    X(double, holeHeight, setCholeHeight, HoleHeight)                                                                  \
    X(double, holeDiameter, setHoleDiameter, HoleDiameter)                                                             \
    X(double, chamferDiameterTop, setChamferDiameterTop, chamferDiameterTop)                                           \
    X(double, chamferHeightTop, setChamferHeightTop, chamferHeightTop)

// Table edits change memory only: they reach the stored table, and with it the file, through
// saveParam. The table accessors lock for one field at a time, so two successive calls may see
// edits from another thread between them; use table() or snapshot() where fields must match each
// other.
class KGalvoDrillParameterExchange : public QObject {
    Q_OBJECT
public:
    // The first call also builds the settings singleton, which reads its file at that point.
    static KGalvoDrillParameterExchange* ins();

    // A full copy of every layer and head; for a single value the indexed getters are cheaper.
    GalvoDrillTable table() const;
    // Both copies under the table lock, for a job to work on.
    static GalvoDrillTables snapshot();

signals:
    // Tells that the whole table was replaced. The single setters do not emit it, so a view
    // showing a value that other code has set must read it again itself.
    void galvoDrillParamsChanged();

public slots:
    // Replaces the working copy as a whole, unsaved edits included, from the stored table in
    // memory. The file is not read again.
    void loadParams();
    // Stores the whole table, not just the changed fields. It returns nothing; a failed write is
    // reported to the operator by the settings object.
    void saveParam();

    // One switch per layer: galvoIdx is accepted so that the call looks like the others, but has
    // no effect. Setting it for head 0 therefore changes it for heads 1-3 too.
    bool penOn(int layerIdx, int galvoIdx) const;
    void setPenOn(int layerIdx, int galvoIdx, bool value);
    QString name(int layerIdx, int galvoIdx) const;
    void setName(int layerIdx, int galvoIdx, const QString& value);

// Slot and member names are separate columns because they can differ: setCholeHeight writes
// HoleHeight, and zStartPos reads ZStartPos. Renaming a slot breaks callers that use it by name,
// such as QML; renaming a member does not.
#define OV_GALVO_DRILL_SLOT(T, get, set, member)                                                                       \
    T get(int layerIdx, int galvoIdx) const;                                                                           \
    void set(int layerIdx, int galvoIdx, T value);
    // A new row in the list adds both the declaration here and the body in the source file; the
    // member must already exist in GalvoDrillParam with a matching type.
    OV_GALVO_DRILL_ACCESSORS(OV_GALVO_DRILL_SLOT)
#undef OV_GALVO_DRILL_SLOT

    double followTime() const;
    // Neither index nor range check: the number is kept as given, and no signal follows.
    void setFollowTime(double value);
    double psoKa() const;
    void setPSOKa(double value);
    double psoKb() const;
    void setPSOKb(double value);

private:
    // Private, so that ins() is the only way to an instance and there is just one working copy.
    KGalvoDrillParameterExchange();
    // True for a valid index; logs the refusal otherwise.
    static bool check(const char* what, int layer, int head);

    // Guarded by the settings' tableLock(), not by a mutex of its own.
    GalvoDrillTable m_table;
    // Lives in memory only: it starts at 0 with each program start, unless something sets it. The
    // two below start at 1.0 in the same way.
    double m_followTime = 0;
    double m_psoKa = 1.0;
    double m_psoKb = 1.0;
};
