#pragma once
// What the marking controller needs of the mark locator and of the drilling parameters. Both
// live in folders above this one and install their side at start-up; without it the
// controller skips their part.

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

class MarkLocatorPort {
public:
    virtual ~MarkLocatorPort() = default;
    // The locator's reset for another document.
    virtual void openFileReset() = 0;
    // The theory positions of the marks, in the order they were added.
    virtual QList<QPointF> coorVec() const = 0;
    // Replaced with its change signal; the caller compares.
    virtual void setCoorVec(const QList<QPointF>& marks) = 0;
    // Nine names, one per mark.
    virtual QStringList templateList() const = 0;
    virtual void setTemplateList(const QStringList& names) = 0;
    // Mark record i: the theory position.
    virtual QPointF recordTheory(int i) const = 0;
    virtual void setRecord(int i, const QPointF& theory, const QPointF& measured) = 0;
    // A row of the mark location table (roles Index, Theory, Actual, formwork).
    virtual void setRow(int row, const QString& text, int role) = 0;
};

class DrillParamsPort {
public:
    virtual ~DrillParamsPort() = default;
    // The working copy refreshed from the stored parameters (with its change signal).
    virtual void loadParams() = 0;
    // A field of the head record (layer 0-63, head 0-3) by its name; "penOn" is the layer's flag.
    virtual QVariant field(int layer, int head, const QString& name) const = 0;
    virtual void setField(int layer, int head, const QString& name, const QVariant& value) = 0;
    // The working copy becomes the stored parameters and is written to its file.
    virtual void saveParam() = 0;
    virtual void notifyChanged() = 0;
};
