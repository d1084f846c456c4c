#pragma once
// Font lists for the interface, the program's own TrueType fonts, and text turned into
// outlines.

#include "settings/ksettingsobject.h"

#include <QFileInfo>
#include <QFont>
#include <QPainterPath>
#include <QStringList>

// The lists are built at run time, never stored.
class KFontOperation : public KSettingsObject {
    Q_OBJECT
    K_SETTING_EX(ov::NotStored, QStringList, DotStringList, setDotStringList, QStringList())
    K_SETTING_EX(ov::NotStored, QStringList, VectorStringList, setVectorStringList, QStringList())
    K_SETTING_EX(ov::NotStored, QStringList, OtherStringList, setOtherStringList, QStringList())
public:
    static KFontOperation* ins();
    // Tests make their own; the program uses ins().
    explicit KFontOperation(QObject* parent = nullptr);

public slots:
    QString getCurExePath();
    void getFontFileByFindSystemPath();
    void getFontFileByFindExePath();
    void transformCurrentFileName(QString& strName, QFileInfo info, QString strsuffix);
    void clearVessel();
    // row true: the lines stacked top to bottom; false: every line read downwards as a column.
    QPainterPath addTextDate(QFont& font, QString& text, bool row);
};
