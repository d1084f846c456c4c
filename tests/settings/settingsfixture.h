/*
 * Declares a settings object for tests whose members cover scalars, flat lists, lists nested up to
 * three deep and the options PerElement, Silent, NotStored and FreeList. Each macro takes a type,
 * a name, a setter and, except for points, a default. Where that default uses ov::filledList, the
 * first argument is the length: 4 for perLayer, 2 by 2 by 2 for cube.
 */
#pragma once
// A small settings object with one member of every kind the base handles.

#include "settings/ksettingsobject.h"

class TSampleSettings : public KSettingsObject {
    Q_OBJECT
    K_SETTING(int, count, setCount, 5)
    K_SETTING(double, speed, setSpeed, 800)
    K_SETTING(bool, enabled, setEnabled, true)
    K_SETTING(QString, label, setLabel, QStringLiteral("abc"))
    K_SETTING(QStringList, names, setNames, QStringList{QStringLiteral("Default")})
    K_SETTING(QList<int>, perLayer, setPerLayer, ov::filledList(4, 0))
    K_SETTING(QList<bool>, flags, setFlags, ov::filledList(3, false))
    K_SETTING_NESTED(QList<QList<double>>, grid, setGrid, ov::filledList(3, ov::filledList(2, 1.0)))
    K_SETTING_NESTED(QList<QList<QList<double>>>, cube, setCube,
                     ov::filledList(2, ov::filledList(2, ov::filledList(2, 7.0))))
    K_SETTING_EX(ov::PerElement, QList<double>, tol, setTol, ov::filledList(4, 0.0))
    K_SETTING_NESTED_EX(ov::Silent, QList<QList<int>>, quiet, setQuiet, ov::filledList(2, ov::filledList(2, 0)))
    K_SETTING_EX(ov::NotStored, int, transient, setTransient, 9)
    K_SETTING_EX(ov::FreeList, QList<double>, points, setPoints)
public:
    using KSettingsObject::KSettingsObject;
};
