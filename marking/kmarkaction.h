#pragma once
// Marking-side controller of the document.

#include <QUndoStack>

class KMarkAction : public QUndoStack {
    Q_OBJECT
    Q_PROPERTY(int curLayerIndex READ curLayerIndex WRITE setCurLayerIndex NOTIFY curLayerIndexChanged)
public:
    static KMarkAction* ins();

    int curLayerIndex() const { return m_curLayerIndex; }
    void setCurLayerIndex(int value);

    // Card 1 is never connected in this build, so nothing is sent.
    void CoorDefinition();

public slots:
    void onNotifyMessage(const QString& text);
    void onNotifyWarning(const QString& text);
    void saveSetup();
    // Asks whether to home the axes; true when homing was started.
    bool jogGoHome();
    void loadSetup();

signals:
    void curLayerIndexChanged();
    void updateList();

private:
    KMarkAction();
    int m_curLayerIndex = 0;
};
