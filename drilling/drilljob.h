#pragma once
// What a drilling job works on, taken once when it starts: both drilling tables, the drilling
// mode, the dry-run flag and the settings its workers read. The workers share it read-only,
// so an edit or a save during a job takes effect at the next one.

#include "drilling/galvodrillparam.h"

#include <QList>

#include <memory>

struct DrillJob {
    GalvoDrillTables tables;
    int drillMode = 0;
    bool dryRun = false;

    // Marking parameters per layer.
    QList<double> jumpSpeed;
    QList<double> maxJumpDelay;
    QList<double> laserOnDelay;
    QList<double> stratAngle;
    QList<double> stepAngle;
    // Per-step speeds [layer][head index][step].
    QList<QList<QList<double>>> stepSpeed;
    // Z start of platform 1 heads 1-4, then platform 2 heads 1-4.
    double zOrigin[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Station placement [platform - 1][head - 1].
    double stationX[2][4] = {};
    double stationY[2][4] = {};
    double stationAngle[2][4] = {};
    int nCyLineCount = 5;
    int hatchDir = 0;

    // The galvo drilling bodies' values: process steps [layer][head index][step], layer lists
    // and the machine-wide switches.
    struct Galvo {
        QList<int> processIndex;
        QList<QList<QList<double>>> freq, power, pulseWidth, stratHeight, endHeight, zAxisSpeed;
        QList<QList<bool>> returnPointStrat;
        bool useZAxisMark2 = false;
        int marks2 = 1;
        int cncLaserOnNum = 5000;
        QList<double> laserOffDelay, markDelay, fHeightList, fFocusPosList;
        QList<int> nWorkTimesList, repeatCnt;
        QList<double> largeLineAcceleration, largeTurnAcceleration, largeTargetSpeed;
        int nLaserType = 0;
        int mcc = 0;
        double relZeroX = 0;
        double relZeroY = 0;

        // A value of a step list; 0 out of range.
        static double at(const QList<QList<QList<double>>>& list, int layer, int headIndex, int step)
        {
            return list.value(layer).value(headIndex).value(step);
        }
    } galvo;
    static void captureGalvo(DrillJob& job);

    // The record of a layer and head index from the stored table; defaults out of range.
    const GalvoDrillParam& stored(int layer, int headIndex) const;
    // The drilling kind the dialog edits: the layer's head index 0 of the editing table.
    int workMode(int layer) const;
    double listValue(const QList<double>& list, int layer) const { return list.value(layer); }

    static std::shared_ptr<const DrillJob> capture(bool dryRun);
};
using DrillJobHandle = std::shared_ptr<const DrillJob>;
